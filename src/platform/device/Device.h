#pragma once
// Device: where frames come from and go to: a window with a GL context and input, or nothing.
//
//     auto device = CreateDevice(options, engine.log());   // SDL window, or headless
//     Renderer& renderer = device->Attach(engine);        // an InputSystem and a renderer
//     device->RunUntilQuit(engine);
//
// Destroy the engine before the device: the renderer needs the device's context to the end.

#include <memory>
#include <string>

#include "platform/render/Renderer.h"
#include "platform/runtime/Engine.h"

namespace teller {

struct DeviceOptions {
    bool headless = false;
    // Window size in window units; 0 x 0: the largest phone shape (9:16) that fits the display,
    // up to 1080 x 1920.
    int width = 0;
    int height = 0;
    std::string title = "Teller";
    bool vsync = true;
    // Without vsync, wait out the rest of each display refresh (off: as fast as it can).
    bool limitFrameRate = true;
    // Samples per pixel of the renderer's own multisampled frame; the window itself has one, as
    // a multisampled window costs far more to clear and show on software GL.
    int msaaSamples = 4;
    // Game time per frame; 0 passes the measured real time (SDL). Headless always steps 1/60 s.
    float fixedDelta = 0;
    bool hidden = false;
    // Raise the engine's ApplicationFocusEvent for the window's focus, minimising and the
    // background events (off: a play script stands for the player and says so itself).
    bool reportFocus = true;
};

class Device {
public:
    virtual ~Device() = default;

    // Adds an InputSystem (when the engine has none; the device pushes its pointers and keys
    // there) and this device's renderer (when it has none); returns the renderer. A device with
    // sound plugs its output into the engine's Audio system, if there is one.
    virtual Renderer& Attach(Engine& engine) = 0;
    // Runs up to `frames` frames; fewer when a quit arrives. Returns how many ran.
    virtual int RunFrames(Engine& engine, int frames) = 0;
    void RunUntilQuit(Engine& engine);
    virtual bool hasWindow() const = 0;

    void RequestQuit() { quit_ = true; }
    bool quitRequested() const { return quit_; }

private:
    bool quit_ = false;
};

// An SDL window when a display is there and not asked for headless; otherwise (and when the
// window cannot be made, with a warning in the log) a headless device.
std::unique_ptr<Device> CreateDevice(const DeviceOptions& options, Log& log);

// Runs `frames` frames (at least one) and writes the last one to a PNG. False, with the reason
// in the engine's log, when the device draws nothing or the file cannot be written.
bool RunFramesAndScreenshot(Device& device, Engine& engine, Renderer& renderer, int frames,
                            const std::string& path);

}  // namespace teller
