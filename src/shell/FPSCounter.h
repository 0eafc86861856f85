#pragma once
// Frame-rate counters.
//
// Utils::FPSCounter keeps the rates of the last `frameRange` frames (real time, whatever the
// time scale) and reads out their minimum, average and maximum. Entries not yet written count
// as 0, so the minimum reads 0 until the buffer has gone round once.
//
// FPSCounter (outside Utils) is the simpler one: the number of frames in the last whole second
// of game time, shown in the text on its object as "FPS: 58".

#include <vector>

#include "platform/base/Object.h"
#include "platform/scene/Component.h"
#include "platform/ui/Text.h"

namespace teller {

namespace Utils {

class FPSCounter : public Component {
public:
    static constexpr std::string_view kTypeName = "Utils::FPSCounter";
    std::string_view TypeName() const override { return kTypeName; }
    void Reflect(Fields& f) override;

    int MinimalFPS = 0;
    int AverageFPS = 0;
    int MaximalFPS = 0;
    int frameRange = 60;

    // One frame of `realDeltaTime` seconds (Update passes the engine's unscaled delta).
    void Count(float realDeltaTime);

protected:
    void Update() override;

private:
    std::vector<int> fpsBuffer;
    int fpsBufferIndex = 0;
};

}  // namespace Utils

class FPSCounter : public Component {
public:
    TELLER_COMPONENT(FPSCounter)
    void Reflect(Fields& f) override;

    // One frame of `deltaTime` seconds of game time (Update passes the engine's).
    void Count(float deltaTime);

protected:
    void OnStart() override;
    void Update() override;

private:
    int _accumulator = 0;
    int _counter = 0;
    float _timer = 0;
    Ref<Text> _text;
};

}  // namespace teller
