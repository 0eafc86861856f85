#pragma once
// SdlDevice: a resizable portrait window with an OpenGL ES 3.0 context, through SDL2.
//
// Each frame: read the window's events into DeviceInput (the mouse as one finger, touch events
// as real fingers, typed keys, the window's close), set the engine's screen to the drawable
// size in pixels, run Engine::Frame with the real time since the last frame (or the fixed
// delta of the options), and show the frame. With vsync the loop runs at the display's rate;
// where vsync is not to be had, it waits out each refresh unless told not to.
//
// On desktops the screen's dpi is that of a phone showing the window: the interface keeps its
// proportions at any window size. On phones it is the display's own.

#include <cstdint>

#include "platform/device/Device.h"

struct SDL_Window;

namespace teller {

class SdlDevice : public Device {
public:
    // Throws std::runtime_error when there is no display or no GLES 3 context to be had.
    explicit SdlDevice(const DeviceOptions& options = {});
    ~SdlDevice() override;
    SdlDevice(const SdlDevice&) = delete;
    SdlDevice& operator=(const SdlDevice&) = delete;

    Renderer& Attach(Engine& engine) override;
    int RunFrames(Engine& engine, int frames) override;
    bool hasWindow() const override { return true; }

    bool vsync() const { return vsync_; }
    int msaaSamples() const { return samples_; }
    // Shows the frame just drawn; RunFrames does this after each frame.
    void Present();

private:
    void Pump(Engine& engine);
    void UpdateScreen(Engine& engine);

    DeviceOptions options_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool vsync_ = false;
    int samples_ = 0;
    bool mouseDown_ = false;
    std::uint64_t lastCounter_ = 0;
    double refreshSeconds_ = 1.0 / 60.0;
};

}  // namespace teller
