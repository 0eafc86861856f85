/*
 * Measures frame rate in two independent ways. The Utils class turns each frame's duration into a
 * rate, writes it to a ring buffer and recomputes the statistics over the whole buffer. The other
 * class counts frames until a second of game time has built up, then publishes the count.
 */
#include "shell/FPSCounter.h"

#include <algorithm>
#include <climits>
#include <numeric>
#include <string>

#include "platform/di/ComponentRegistry.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/GameObject.h"

namespace teller {

TELLER_REGISTER_COMPONENT(Utils::FPSCounter);
TELLER_REGISTER_COMPONENT(FPSCounter);

namespace Utils {

void FPSCounter::Reflect(Fields& f) {
    f("MinimalFPS", MinimalFPS);
    f("AverageFPS", AverageFPS);
    f("MaximalFPS", MaximalFPS);
    f("frameRange", frameRange);
}

void FPSCounter::Update() {
    Count(engine().time().unscaledDeltaTime());
}

void FPSCounter::Count(float realDeltaTime) {
    // Runs on the first frame and whenever frameRange has changed. The old rates are dropped and
    // the index restarts, so it stays inside the new buffer.
    if (frameRange <= 0 || fpsBuffer.size() != static_cast<std::size_t>(frameRange)) {
        if (frameRange <= 0)
            frameRange = 1;
        fpsBuffer.assign(static_cast<std::size_t>(frameRange), 0);
        fpsBufferIndex = 0;
    }
    // A frame that took no time has no rate to speak of; it counts as the largest one.
    const float rate = realDeltaTime > 0 ? 1.0f / realDeltaTime : static_cast<float>(INT_MAX);
    // The comparison precedes the cast because converting a float beyond the int range is
    // undefined.
    fpsBuffer[static_cast<std::size_t>(fpsBufferIndex)] =
        rate >= static_cast<float>(INT_MAX) ? INT_MAX : static_cast<int>(rate);
    if (++fpsBufferIndex >= frameRange)
        fpsBufferIndex = 0;

    // A 64-bit sum is needed, as two INT_MAX entries would already overflow an int.
    long long sum = 0;
    for (const int fps : fpsBuffer)
        sum += fps;
    AverageFPS = static_cast<int>(sum / frameRange);
    const auto [lowest, highest] = std::minmax_element(fpsBuffer.begin(), fpsBuffer.end());
    MinimalFPS = *lowest;
    MaximalFPS = *highest;
}

}  // namespace Utils

void FPSCounter::Reflect(Fields& f) {
    f("_accumulator", _accumulator);
    f("_counter", _counter);
    f("_timer", _timer);
}

void FPSCounter::OnStart() {
    _text = Ref<Text>(gameObject().GetComponent<Text>());
}

void FPSCounter::Update() {
    Count(engine().time().deltaTime());
}

void FPSCounter::Count(float deltaTime) {
    ++_accumulator;
    _timer += deltaTime;
    if (_timer >= 1) {
        // With frames of 0.25 s the fourth brings the timer to 1, so 4 is published. Until the
        // first second is over the text shows the initial count.
        _counter = _accumulator;
        _accumulator = 0;
        _timer = 0;
    }
    if (Text* t = _text.Get())
        t->text = "FPS: " + std::to_string(_counter);
}

}  // namespace teller
