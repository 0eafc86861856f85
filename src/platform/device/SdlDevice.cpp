/*
 * Opens a GLES window through SDL and drives the engine from it. The constructor makes the window
 * and context, Attach adds the input system, sound output and renderer to the engine, and
 * RunFrames then loops: Pump turns SDL events into input, UpdateScreen copies the drawable size,
 * the engine runs one frame and Present shows it. The size and dpi in the engine's screen are
 * refreshed before each frame, while the mouse state, finger ids and last counter value carry over
 * from one RunFrames call to the next.
 */
#include "platform/device/SdlDevice.h"

#include <SDL.h>

#include <algorithm>
#include <exception>
#include <future>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/device/ScreenCoordinates.h"
#include "platform/device/SdlAudio.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Font.h"
#include "platform/render/GlesRenderer.h"

namespace teller {

namespace {

// A phone's screen: the interface's reference height at a phone's density.
constexpr float kPhoneHeightPixels = 1920;
constexpr float kPhoneDpi = 400;

bool OnPhone() {
    const std::string platform = SDL_GetPlatform();
    return platform == "Android" || platform == "iOS";
}

}  // namespace

SdlDevice::SdlDevice(const DeviceOptions& options) : options_(options) {
    // Without these hints SDL can report one press both as a mouse and as a touch event, and the
    // game would see two pointers.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw std::runtime_error(std::string("SDL video: ") + SDL_GetError());

    if (options_.width <= 0 || options_.height <= 0) {
        // If SDL cannot tell the usable bounds, this rectangle stands: min(60, 60, 120, 120) steps
        // give a 540 x 960 window.
        SDL_Rect usable{0, 0, 540, 960};
        SDL_GetDisplayUsableBounds(0, &usable);
        const glm::ivec2 size = PhoneWindowSize({usable.w, usable.h});
        options_.width = size.x;
        options_.height = size.y;
    }
    // On success both window_ and context_ are set; on failure window_ is null again, so nothing
    // is left over from the attempt.
    auto tryOpen = [&](int samples) {
        // The attributes must be set before SDL_CreateWindow, because the window's pixel format is
        // chosen from them.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        // The renderer draws the 3D view into frames of its own, with their own depth.
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (options_.hidden)
            flags |= SDL_WINDOW_HIDDEN;
        window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, options_.width, options_.height, flags);
        if (!window_)
            return false;
        context_ = SDL_GL_CreateContext(window_);
        if (context_)
            return true;
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return false;
    };
    // The renderer multisamples into its own frame and resolves into this one.
    if (!tryOpen(0)) {
        // The text is copied before the quit call, which may change SDL's error. The quit is done
        // here because a constructor that throws never reaches its destructor.
        const std::string error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw std::runtime_error("no GLES 3 window: " + error);
    }
    SDL_GL_MakeCurrent(window_, context_);
    // Reads back the sample count the window's own framebuffer really has; options_.msaaSamples
    // goes to the renderer instead, in Attach.
    SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &samples_);
    // True only when vsync was asked for and the driver accepted it; RunFrames relies on this to
    // decide whether it must wait by itself.
    vsync_ = options_.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!options_.vsync)
        SDL_GL_SetSwapInterval(0);
    SDL_DisplayMode mode;
    // SDL reports a rate of 0 when it is unknown; refreshSeconds_ then keeps its default of 1/60
    // s.
    if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0)
        refreshSeconds_ = 1.0 / mode.refresh_rate;
}

SdlDevice::~SdlDevice() {
    // The context is deleted while its window still exists, and the subsystems are released last,
    // matching the constructor's init.
    if (context_)
        SDL_GL_DeleteContext(context_);
    if (window_)
        SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

Renderer& SdlDevice::Attach(Engine& engine) {
    if (!engine.GetSystem<InputSystem>())
        engine.EmplaceSystem<InputSystem>();
    // Done before the renderer is made, so that the engine's screen already holds the real pixel
    // size by then.
    UpdateScreen(engine);
    // Opening the sound device is mostly waiting (for a sound server to answer, or for none to):
    // it runs on a thread of its own while the renderer is made, which calls no SDL function.
    Audio* audio = engine.GetSystem<Audio>();
    std::future<std::pair<std::unique_ptr<AudioOutput>, std::string>> opening;
    if (audio && !audio->hasOutput())
        opening = std::async(std::launch::async, [&mixer = audio->mixer()] {
            std::string problem;
            std::unique_ptr<AudioOutput> output = OpenSdlAudio(mixer, problem);
            return std::pair(std::move(output), std::move(problem));
        });
    Renderer* renderer = engine.GetSystem<Renderer>();
    // A renderer failure is held back until the sound thread has been waited for, so its result
    // still reaches Audio and the log before the exception goes on.
    std::exception_ptr failure;
    if (!renderer) {
        GlesRendererOptions renderOptions;
        renderOptions.msaaSamples = options_.msaaSamples;
        try {
            renderer = &engine.EmplaceSystem<GlesRenderer>(renderOptions);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (opening.valid()) {
        // Blocks until the device is open or has failed; on failure output is null and problem
        // holds the reason.
        auto [output, problem] = opening.get();
        if (!problem.empty())
            engine.log().Warning(problem);
        audio->SetOutput(std::move(output));
    }
    if (failure)
        std::rethrow_exception(failure);
    return *renderer;
}

void SdlDevice::UpdateScreen(Engine& engine) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    Screen& screen = engine.screen();
    screen.width = w;
    screen.height = h;
    float dpi = 0;
    if (OnPhone() &&
        SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window_), &dpi, nullptr, nullptr) == 0 &&
        dpi > 0) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        // The display's dpi counts window units here, so it is scaled to drawable pixels: 200 dpi
        // with a window 960 high and a drawable 1920 high gives 400.
        screen.dpi = wh > 0 ? dpi * static_cast<float>(h) / static_cast<float>(wh) : dpi;
    } else {
        // Dpi follows the window's height, so a drawable 960 pixels high gets 400 * 960 / 1920 =
        // 200.
        screen.dpi = kPhoneDpi * static_cast<float>(h) / kPhoneHeightPixels;
    }
}

// Gives each SDL finger a small id that stays the same until its release, then becomes free. With
// two fingers holding the first and second ids, lifting the first lets the next new finger take
// the first id again.
int SdlDevice::TouchPointerId(std::int64_t finger, bool release) {
    for (auto it = fingers_.begin(); it != fingers_.end(); ++it) {
        if (it->first != finger)
            continue;
        // Copied before the erase, which invalidates the iterator.
        const int id = it->second;
        if (release)
            fingers_.erase(it);
        return id;
    }
    // The smallest id no finger holds now.
    int id = kFirstTouchPointerId;
    while (std::any_of(fingers_.begin(), fingers_.end(),
                       [&](const auto& f) { return f.second == id; }))
        ++id;
    // The release of a finger not on the list is answered with an id but not stored, or that id
    // would stay taken with no later release to free it.
    if (!release)
        fingers_.emplace_back(finger, id);
    return id;
}

void SdlDevice::Pump(Engine& engine) {
    InputSystem* input = engine.GetSystem<InputSystem>();
    int ww = 0, wh = 0, dw = 0, dh = 0;
    // Both sizes are read once per call, so all events of this batch are converted with the same
    // scale; their ratio is above 1 on high-density displays.
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    const Vec2 windowSize(ww, wh), drawable(dw, dh);
    auto pointer = [&](int id, PointerPhase phase, Vec2 at) {
        if (input)
            input->Push({id, phase, at});
    };
    auto key = [&](char32_t c) {
        if (input)
            input->PushKey(KeyEvent::FromCharacter(c));
    };
    auto focus = [&](bool has) {
        if (options_.reportFocus)
            engine.ApplicationFocusEvent.Raise(has);
    };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // A quit is handled even when the hook claims it, so an overlay cannot keep the window
        // from closing.
        if (hook_ && hook_(e) && e.type != SDL_QUIT)
            continue;
        switch (e.type) {
            case SDL_QUIT:
                RequestQuit();
                break;
            case SDL_MOUSEBUTTONDOWN:
                // Mouse events that SDL derives from touches are dropped, since the same touches
                // arrive as finger events.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                    break;
                mouseDown_ = true;
                mousePosition_ =
                    WindowPointToScreen({e.button.x, e.button.y}, windowSize, drawable);
                pointer(kMousePointerId, PointerPhase::Down, mousePosition_);
                break;
            case SDL_MOUSEMOTION:
                // Motion counts only while the left button is held, so a hovering mouse sends
                // nothing.
                if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_)
                    break;
                mousePosition_ =
                    WindowPointToScreen({e.motion.x, e.motion.y}, windowSize, drawable);
                pointer(kMousePointerId, PointerPhase::Move, mousePosition_);
                break;
            case SDL_MOUSEBUTTONUP:
                // A release without a known press is ignored; after a focus loss has cancelled the
                // press, no Up follows the Cancel.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                    !mouseDown_)
                    break;
                mouseDown_ = false;
                mousePosition_ =
                    WindowPointToScreen({e.button.x, e.button.y}, windowSize, drawable);
                pointer(kMousePointerId, PointerPhase::Up, mousePosition_);
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                if (e.tfinger.touchId == SDL_MOUSE_TOUCHID)
                    break;
                const bool up = e.type == SDL_FINGERUP;
                const PointerPhase phase = e.type == SDL_FINGERDOWN ? PointerPhase::Down
                                           : up                     ? PointerPhase::Up
                                                                    : PointerPhase::Move;
                // Passing `up` frees the finger's id in the same call that returns it, so the Up
                // event still carries the id that its Down had.
                pointer(TouchPointerId(static_cast<std::int64_t>(e.tfinger.fingerId), up), phase,
                        TouchPointToScreen({e.tfinger.x, e.tfinger.y}, drawable));
                break;
            }
            case SDL_TEXTINPUT:
                // One text event may hold several characters in UTF-8; each becomes its own key
                // event, in order.
                for (const char32_t c : DecodeUtf8(e.text.text))
                    key(c);
                break;
            case SDL_KEYDOWN:
                // These keys give no text event, so they are translated here. SDL's repeats for a
                // held key also pass, so holding Backspace keeps deleting. Android's back button
                // arrives as SDLK_AC_BACK and acts as Escape.
                switch (e.key.keysym.sym) {
                    case SDLK_RETURN:
                    case SDLK_KP_ENTER:
                        key(U'\n');
                        break;
                    case SDLK_BACKSPACE:
                        key(U'\b');
                        break;
                    case SDLK_ESCAPE:
                    case SDLK_AC_BACK:
                        key(U'\x1B');
                        break;
                    default:
                        break;
                }
                break;
            case SDL_WINDOWEVENT:
                // A press that the window loses will never see its release.
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && mouseDown_) {
                    mouseDown_ = false;
                    // A focus event has no position, so the cancel uses the last one the mouse
                    // reported.
                    pointer(kMousePointerId, PointerPhase::Cancel, mousePosition_);
                }
                // Repeats are not filtered: a window that loses focus and is also minimized raises
                // false twice, so listeners must accept the same value again.
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        focus(false);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                    case SDL_WINDOWEVENT_RESTORED:
                        focus(true);
                        break;
                    default:
                        break;
                }
                break;
            // A phone sending the game to the background, or bringing it back.
            case SDL_APP_WILLENTERBACKGROUND:
            case SDL_APP_DIDENTERBACKGROUND:
                focus(false);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                focus(true);
                break;
            default:
                break;
        }
    }
}

void SdlDevice::Present() {
    SDL_GL_SwapWindow(window_);
}

// Returns the number of frames completed, which is below `frames` when a quit ends the loop; the
// frame in which the quit is seen is not run or counted.
int SdlDevice::RunFrames(Engine& engine, int frames) {
    int ran = 0;
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    for (; ran < frames; ++ran) {
        Pump(engine);
        if (quitRequested())
            break;
        // Runs after Pump, so a resize that SDL has just processed already applies to this frame.
        UpdateScreen(engine);
        const std::uint64_t now = SDL_GetPerformanceCounter();
        // The very first frame has no earlier counter value to measure from, so it takes one
        // refresh interval.
        const double real =
            lastCounter_ ? static_cast<double>(now - lastCounter_) / frequency : refreshSeconds_;
        // Kept between calls, so time spent outside RunFrames is part of the next frame's real
        // delta.
        lastCounter_ = now;
        engine.Frame(options_.fixedDelta > 0 ? options_.fixedDelta : static_cast<float>(real));
        Renderer* renderer = engine.GetSystem<Renderer>();
        const std::uint64_t shown = SDL_GetPerformanceCounter();
        Present();
        // Stored in milliseconds; with vsync the swap may block until the display is ready, and
        // that wait is included.
        if (renderer && renderer->passTiming())
            renderer->passTimes().present =
                static_cast<double>(SDL_GetPerformanceCounter() - shown) / frequency * 1000.0;
        if (!vsync_ && options_.limitFrameRate) {
            const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / frequency;
            // At 60 Hz with 5 ms spent, 11.67 ms remain and the cast cuts this to 11. The check
            // above keeps a negative number from reaching the unsigned type.
            if (spent < refreshSeconds_)
                SDL_Delay(static_cast<Uint32>((refreshSeconds_ - spent) * 1000.0));
        }
    }
    return ran;
}

}  // namespace teller
