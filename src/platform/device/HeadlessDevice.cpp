/*
 * Runs the engine without a window, stepping a fixed time per frame.
 */
#include "platform/device/HeadlessDevice.h"

#include "platform/input/InputSystem.h"
#include "platform/render/NullRenderer.h"

namespace teller {

Renderer& HeadlessDevice::Attach(Engine& engine) {
    if (!engine.GetSystem<InputSystem>())
        engine.EmplaceSystem<InputSystem>();
    // A renderer the engine already has is kept, so attaching again adds no second one.
    if (Renderer* existing = engine.GetSystem<Renderer>())
        return *existing;
    return engine.EmplaceSystem<NullRenderer>();
}

int HeadlessDevice::RunFrames(Engine& engine, int frames) {
    int ran = 0;
    // Quit is checked before each frame, so one requested earlier runs none.
    for (; ran < frames && !quitRequested(); ++ran)
        engine.Frame(kFrameTime);
    return ran;
}

}  // namespace teller
