/*
 * Copies the counter's three figures into three texts after each update, choosing a label and a
 * colour for each. The labels are built once in the constructor, so showing a rate needs no number
 * formatting during play.
 */
#include "shell/FPSDisplay.h"

#include <fmt/format.h>

#include "platform/di/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "shell/FPSCounter.h"

namespace teller {

TELLER_REGISTER_COMPONENT(Utils::FPSDisplay);

namespace Utils {

FPSDisplay::FPSDisplay() {
    for (int i = 0; i < kNumbers; ++i)
        stringNumbers[static_cast<std::size_t>(i)] = fmt::format("{:03}", i);
}

void FPSDisplay::Reflect(Fields& f) {
    f("minimalText", minimalText);
    f("averageText", averageText);
    f("maximalText", maximalText);
    f("fpsColors", fpsColors);
}

void FPSDisplay::OnCreate() {
    // Inside this namespace the name means Utils::FPSCounter, not the simpler counter outside it.
    // The lookup happens once, on creation.
    fpsCounter = Ref<FPSCounter>(gameObject().GetComponent<FPSCounter>());
}

// Returns a reference into this object, valid only as long as the display lives. Negative rates
// read "000".
const std::string& FPSDisplay::Label(int fps) const {
    if (fps < 0)
        return stringNumbers[0];
    return fps < kNumbers ? stringNumbers[static_cast<std::size_t>(fps)] : beyondNumbers_;
}

::teller::Color FPSDisplay::ColorFor(const std::vector<FPSColor>& bands, int fps,
                                     ::teller::Color current) {
    // The first match wins: with bands at 50, 30 and 0, a rate of 42 takes the second.
    for (const FPSColor& band : bands)
        if (fps >= band.MinFPS)
            return band.Color;
    return current;
}

void FPSDisplay::Show(const Ref<Text>& text, int fps) const {
    if (Text* t = text.Get()) {
        t->text = Label(fps);
        t->color = ColorFor(fpsColors, fps, t->color);
    }
}

void FPSDisplay::LateUpdate() {
    const FPSCounter* counter = fpsCounter.Get();
    if (!counter)
        return;
    Show(minimalText, counter->MinimalFPS);
    Show(averageText, counter->AverageFPS);
    Show(maximalText, counter->MaximalFPS);
}

}  // namespace Utils
}  // namespace teller
