/*
 * Draws a PIN, keeps it as separate characters and compares typed digits with it position by
 * position. CreatePin has to run before CheckPin can succeed, since an empty PIN gives no matches.
 */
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
    f("typedPin", typedPin);
}

namespace {
// The PIN's characters are decimal digits, one byte each.
std::string Digits(const std::vector<char16_t>& chars) {
    std::string out;
    for (const char16_t c : chars)
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}
}  // namespace

std::string PinCheck::pin() const {
    return Digits(pinCode);
}

std::string PinCheck::lastTypedPin() const {
    return Digits(typedPin);
}

std::string PinCheck::CreatePin() {
    // The upper bound is exclusive, so 9999 itself is not drawn; starting at 1000 keeps the text
    // at four digits.
    const std::string pin = std::to_string(random_.Range(1000, 9999));
    pinCode.assign(pin.begin(), pin.end());
    return pin;
}

bool PinCheck::CheckPin(const std::vector<char16_t>& typed) {
    // Stored before the length test, so an entry that is too short can still be shown afterwards.
    typedPin = typed;
    // This also keeps typed[i] in range below. Digits past the PIN's length are ignored: for 1234,
    // typing 12345 passes and 123 fails.
    if (typed.size() < 4 || pinCode.size() > typed.size())
        return false;
    int matches = 0;
    for (std::size_t i = 0; i < pinCode.size(); ++i)
        if (pinCode[i] == typed[i])
            ++matches;
    return matches == 4;
}

}  // namespace teller
