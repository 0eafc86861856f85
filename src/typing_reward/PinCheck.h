#pragma once
// PinCheck: the card's PIN, drawn anew each time the PIN panel scales in, and the check of the
// digits the player typed against it. A plain object of the game scene's container. It keeps
// the digits of the last check, so that a wrong PIN can be shown beside the one asked.

#include <string>
#include <string_view>
#include <vector>

#include "platform/reflect/Fields.h"

namespace teller {

namespace di {
class Container;
}
class PinStageUI;
class Random;

class PinCheck {
public:
    static constexpr std::string_view kTypeName = "PinCheck";

    explicit PinCheck(Random& random) : random_(random) {}
    explicit PinCheck(di::Container& container);
    void Construct(PinStageUI& displayer);

    // Four digits, 1000 to 9998; the first is never 0.
    std::string CreatePin();
    // Right when the first four typed digits are the PIN's, in order.
    bool CheckPin(const std::vector<char16_t>& typedPin);

    // The PIN asked and the digits of the last check, as text.
    std::string pin() const;
    std::string lastTypedPin() const;

    void Reflect(Fields& f);

private:
    Random& random_;
    std::vector<char16_t> pinCode;
    std::vector<char16_t> typedPin;
    PinStageUI* displayer = nullptr;
};

}  // namespace teller
