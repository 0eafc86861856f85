#pragma once
// PinCheck: the card's PIN, drawn anew each time the PIN panel scales in, and the check of the
// digits the player typed against it. A plain object of the game scene's container.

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
    bool CheckPin(const std::vector<char16_t>& typedPin) const;

    void Reflect(Fields& f);

private:
    Random& random_;
    std::vector<char16_t> pinCode;
    PinStageUI* displayer = nullptr;
};

}  // namespace teller
