#pragma once
// HeadlessDevice: no window and no pixels; each frame steps 1/60 s of game time, as fast as the
// machine runs. The screen keeps the interface's reference size. Input comes from scripts.

#include "platform/device/Device.h"

namespace teller {

class HeadlessDevice : public Device {
public:
    static constexpr float kFrameTime = 1.0f / 60.0f;

    Renderer& Attach(Engine& engine) override;
    int RunFrames(Engine& engine, int frames) override;
    bool hasWindow() const override { return false; }
};

}  // namespace teller
