#pragma once
// SdlDevice: a resizable portrait window with an OpenGL ES 3.0 context, through SDL2.
//
// Each frame: push the window's events into the InputSystem (the mouse as one finger while its
// button is held, touch events as real fingers, typed characters and Return, Backspace and
// Escape as keys) and note the window's close; set the engine's screen to the drawable
// size in pixels, run Engine::Frame with the real time since the last frame (or the fixed
// delta of the options), and show the frame. With vsync the loop runs at the display's rate;
// where vsync is not to be had, it waits out each refresh unless told not to.
//
// Attach also gives the engine's Audio system (when it has one) SDL's audio device as output.
//
// On desktops the screen's dpi is that of a phone showing the window: the interface keeps its
// proportions at any window size. On phones it is the display's own.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/device/Device.h"

struct SDL_Window;
union SDL_Event;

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

    // Sees each window event before the game does; returning true keeps it from the game (a
    // developer overlay that has the mouse). One hook; an empty one removes it.
    using EventHook = std::function<bool(const SDL_Event&)>;
    void SetEventHook(EventHook hook) { hook_ = std::move(hook); }
    SDL_Window* window() const { return window_; }
    void* glContext() const { return context_; }

private:
    void Pump(Engine& engine);
    void UpdateScreen(Engine& engine);
    DeviceOptions options_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool vsync_ = false;
    int samples_ = 0;
    // Touch fingers by the ids the input system knows them by.
    int TouchPointerId(std::int64_t finger, bool release);

    bool mouseDown_ = false;
    Vec2 mousePosition_{0};
    std::vector<std::pair<std::int64_t, int>> fingers_;
    std::uint64_t lastCounter_ = 0;
    double refreshSeconds_ = 1.0 / 60.0;
    EventHook hook_;
};

}  // namespace teller
