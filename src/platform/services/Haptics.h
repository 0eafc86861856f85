#pragma once
// Haptics: short vibration pulses. Every pulse is recorded (tests and scripts read the record);
// a device that can vibrate also plays it.

#include <functional>
#include <string_view>
#include <vector>

#include "platform/reflect/Fields.h"

namespace teller {

enum class HapticPulse { Light, Medium, Success, Failure };

std::string_view ToString(HapticPulse pulse);

class Haptics {
public:
    void Play(HapticPulse pulse);
    void Light() { Play(HapticPulse::Light); }
    void Medium() { Play(HapticPulse::Medium); }
    void Success() { Play(HapticPulse::Success); }
    void Failure() { Play(HapticPulse::Failure); }

    const std::vector<HapticPulse>& played() const { return played_; }
    // The device backend plugs in what actually vibrates.
    void SetPlayer(std::function<void(HapticPulse)> player) { player_ = std::move(player); }

private:
    std::vector<HapticPulse> played_;
    std::function<void(HapticPulse)> player_;
};

}  // namespace teller

TELLER_ENUM(teller::HapticPulse, "Light", "Medium", "Success", "Failure");
