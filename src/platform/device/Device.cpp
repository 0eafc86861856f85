/*
 * Picks a device and drives it. CreateDevice falls back to a headless device when the SDL one
 * throws, and the two run helpers are built on the device's own RunFrames, which may stop early on
 * a quit.
 */
#include "platform/device/Device.h"

#include <algorithm>
#include <climits>
#include <stdexcept>

#include "platform/device/HeadlessDevice.h"
#include "platform/device/SdlDevice.h"

namespace teller {

void Device::RunUntilQuit(Engine& engine) {
    while (!quitRequested())
        RunFrames(engine, INT_MAX);
}

std::unique_ptr<Device> CreateDevice(const DeviceOptions& options, Log& log) {
    if (!options.headless) {
        try {
            return std::make_unique<SdlDevice>(options);
        } catch (const std::exception& e) {
            log.Warning(std::string("no window, running headless: ") + e.what());
        }
    }
    return std::make_unique<HeadlessDevice>();
}

bool RunFramesAndScreenshot(Device& device, Engine& engine, Renderer& renderer, int frames,
                            const std::string& path) {
    frames = std::max(frames, 1);
    if (!renderer.drawsPixels()) {
        // The frames still run, so the game advances as it would with a real renderer.
        engine.log().Error("screenshot " + path + ": this renderer draws no pixels (headless)");
        device.RunFrames(engine, frames);
        return false;
    }
    // Runs all but the last frame; a quit on the way means no capture is requested.
    if (device.RunFrames(engine, frames - 1) < frames - 1)
        return false;
    bool written = false;
    // The callback writes to a local by reference, and `written` stays false unless the callback
    // reports success during the one frame below.
    CaptureNextFrameToPng(engine, renderer, path, [&](bool ok) { written = ok; });
    device.RunFrames(engine, 1);
    return written;
}

}  // namespace teller
