#include "typing_reward/PinCheck.h"

#include "platform/base/Random.h"
#include "platform/di/Container.h"
#include "platform/runtime/Engine.h"

namespace teller {

PinCheck::PinCheck(di::Container& container) : random_(container.scene()->engine()->random()) {}

void PinCheck::Construct(PinStageUI& pinDisplayer) {
    displayer = &pinDisplayer;
}

void PinCheck::Reflect(Fields& f) {
    f("pinCode", pinCode);
}

std::string PinCheck::CreatePin() {
    const std::string pin = std::to_string(random_.Range(1000, 9999));
    pinCode.assign(pin.begin(), pin.end());
    return pin;
}

bool PinCheck::CheckPin(const std::vector<char16_t>& typedPin) const {
    if (typedPin.size() < 4 || pinCode.size() > typedPin.size())
        return false;
    int matches = 0;
    for (std::size_t i = 0; i < pinCode.size(); ++i)
        if (pinCode[i] == typedPin[i])
            ++matches;
    return matches == 4;
}

}  // namespace teller
