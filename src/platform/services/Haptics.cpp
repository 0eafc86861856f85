/*
 * Names pulses, records them and passes them to the player if one is set.
 */
#include "platform/services/Haptics.h"

namespace teller {

std::string_view ToString(HapticPulse pulse) {
    switch (pulse) {
        case HapticPulse::Light:
            return "light";
        case HapticPulse::Medium:
            return "medium";
        case HapticPulse::Success:
            return "success";
        case HapticPulse::Failure:
            return "failure";
    }
    return "unknown";
}

void Haptics::Play(HapticPulse pulse) {
    // Recorded first, so the pulse is kept even if the player throws.
    played_.push_back(pulse);
    if (player_)
        player_(pulse);
}

}  // namespace teller
