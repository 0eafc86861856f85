/*
 * Checks how mouse, touch, keyboard and window events reach the engine, from plain coordinate
 * arithmetic up to SDL's own event queue. The first three tests need no display: two call
 * conversion functions and one steps a headless device. The others open a real window, push
 * handmade events, run a frame so that the device takes them in, and then look at the input
 * system, a focus subscription or the quit flag. They skip themselves where no virtual display is
 * available. A pushed event has no effect until RunFrames is called, so the checks come after it.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/device/HeadlessDevice.h"
#include "platform/device/ScreenCoordinates.h"
#include "platform/device/SdlDevice.h"
#include "platform/input/InputSystem.h"

#include "VirtualDisplay.h"
#include "WindowTest.h"

namespace teller {
namespace {

// Window points count from the top left in window units, and the result counts from the bottom
// left in drawable pixels. In the high-density case both axes scale by 2, so 100 becomes 200 and
// 200 becomes 1920 - 400 = 1520. A window of zero size gives the origin instead of dividing by
// zero.
TEST(DeviceInputTest, DeviceCoordinatesBecomeScreenPixelsFromTheBottomLeft) {
    struct Case {
        Vec2 window, windowSize, drawable, expected;
    };
    const Case cases[] = {
        {{0, 0}, {540, 960}, {540, 960}, {0, 960}},
        {{540, 960}, {540, 960}, {540, 960}, {540, 0}},
        {{100, 200}, {540, 960}, {1080, 1920}, {200, 1520}},  // a high-density display
        {{10, 10}, {0, 0}, {100, 100}, {0, 0}},
    };
    for (const Case& c : cases) {
        const Vec2 p = WindowPointToScreen(c.window, c.windowSize, c.drawable);
        EXPECT_EQ(p, c.expected) << c.window.x << "," << c.window.y;
    }
    // Touches come as fractions of the screen: 0.25 * 1080 = 270 across, and 1920 - 0.25 * 1920 =
    // 1440 up.
    EXPECT_EQ(TouchPointToScreen({0.25f, 0.25f}, {1080, 1920}), Vec2(270, 1440));
}

// The expected sizes are whole multiples of 9 x 16. For 1920 x 1040 the height allows 65 units,
// giving 585 x 1040; for 600 x 2400 the width allows 66, giving 594 x 1056. The results stay
// between 10 units (90 x 160) and 120 (1080 x 1920).
TEST(DeviceInputTest, TheWindowIsTheLargestPhoneShapeThatFits) {
    const struct {
        glm::ivec2 usable, expected;
    } cases[] = {
        {{1080, 1920}, {1080, 1920}},  // the reference size, exactly
        {{3840, 2160}, {1080, 1920}},  // never larger than that
        {{1920, 1040}, {585, 1040}},   // a desktop's height, less its panel
        {{600, 2400}, {594, 1056}},    // a narrow display: the width decides
        {{50, 50}, {90, 160}},         // no display to speak of: still a window
    };
    for (const auto& c : cases) {
        const glm::ivec2 size = PhoneWindowSize(c.usable);
        EXPECT_EQ(size, c.expected) << c.usable.x << " x " << c.usable.y;
        // Cross-multiplied to stay in whole numbers, so the ratio is checked without rounding.
        EXPECT_EQ(size.x * 16, size.y * 9) << "9:16";
    }
}

TEST(DeviceInputTest, HeadlessDeviceStepsSixtiethsAndStopsOnQuit) {
    Engine engine;
    engine.NewScene("Test");
    HeadlessDevice device;
    Renderer& renderer = device.Attach(engine);
    EXPECT_FALSE(renderer.drawsPixels());
    EXPECT_NE(engine.GetSystem<InputSystem>(), nullptr);
    EXPECT_EQ(&device.Attach(engine), &renderer) << "attaching again adds nothing";
    // RunFrames returns the number of frames it ran. Thirty steps of a sixtieth bring the engine's
    // clock to 0.5 seconds, however long they really took.
    EXPECT_EQ(device.RunFrames(engine, 30), 30);
    EXPECT_NEAR(engine.time().time(), 0.5f, 1e-4);
    EXPECT_EQ(renderer.framesRendered(), 30);
    device.RequestQuit();
    EXPECT_EQ(device.RunFrames(engine, 5), 0);
    EXPECT_EQ(engine.screen().width, 1080) << "headless keeps the reference size";
}

// Events as SDL delivers them, through a real window.
class SdlDeviceInput : public ::testing::Test {
protected:
    // A skip here keeps the test body from running, but TearDown still runs, with the pointers
    // below null.
    void SetUp() override {
        if (!display_.available())
            GTEST_SKIP() << display_.reason();
        device_ = std::make_unique<SdlDevice>(fixture::TestWindowOptions());
        engine_ = std::make_unique<Engine>();
        engine_->NewScene("Test");
        device_->Attach(*engine_);
        input_ = &engine_->RequireSystem<InputSystem>();
        device_->RunFrames(*engine_, 1);  // let the window settle
        // Drops whatever opening the window left in the queue, so that the tests see just the
        // events they push.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        // The device's window is the one with the current GL context. Its id goes into the pushed
        // mouse, key, text and window events.
        window_ = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    }
    // The engine goes before the device it was attached to, the same order the members' own
    // destruction would follow. Resetting a null pointer after a skip does nothing.
    void TearDown() override {
        engine_.reset();
        device_.reset();
    }
    // SDL_Event is a union: motion and button events keep their position in different members, so
    // the type decides which one is filled. The coordinates are window units, y down.
    void Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = window_;
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.windowID = window_;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    }
    // Takes x and y as fractions of the window, y down. All fingers share one touch device, so the
    // finger id alone tells them apart.
    void Finger(Uint32 type, SDL_FingerID finger, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 5;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    }

    // Declared first so that it is destroyed last, after the device whose window is on it.
    fixture::VirtualDisplay display_;
    std::unique_ptr<SdlDevice> device_;
    std::unique_ptr<Engine> engine_;
    // Not owned: it points into the engine and is valid only as long as that lives.
    InputSystem* input_ = nullptr;
    Uint32 window_ = 0;
};

TEST_F(SdlDeviceInput, TheMouseIsOneFingerWhileItsButtonIsHeld) {
    Mouse(SDL_MOUSEMOTION, 10, 10);  // hovering is no gesture
    device_->RunFrames(*engine_, 1);
    EXPECT_TRUE(input_->pointers().empty());

    const float h = static_cast<float>(engine_->screen().height);
    Mouse(SDL_MOUSEBUTTONDOWN, 100, 200);
    // Press and move arrive in the same frame: pressPosition must keep the first point while
    // position takes the last. Both are flipped to count from the bottom, hence h - 200 and h -
    // 260.
    Mouse(SDL_MOUSEMOTION, 120, 260);
    device_->RunFrames(*engine_, 1);
    const PointerState* mouse = input_->FindPointer(kMousePointerId);
    ASSERT_NE(mouse, nullptr);
    EXPECT_TRUE(mouse->pressed);
    EXPECT_EQ(mouse->pressPosition, Vec2(100, h - 200));
    EXPECT_EQ(mouse->position, Vec2(120, h - 260));
    Mouse(SDL_MOUSEBUTTONUP, 120, 260);
    device_->RunFrames(*engine_, 1);
    // A released pointer is still listed during the frame of its release, so game code can react
    // to it. It is looked up afresh rather than through the pointer from the frame before.
    ASSERT_NE(input_->FindPointer(kMousePointerId), nullptr);
    EXPECT_TRUE(input_->FindPointer(kMousePointerId)->releasedThisFrame);
}

// SDL's finger ids are arbitrary numbers; the input system hands out consecutive ids in the order
// the fingers come down, so 9001 gets the first and 42 the next.
TEST_F(SdlDeviceInput, TouchFingersAreSeparatePointers) {
    Finger(SDL_FINGERDOWN, 9001, 0.25f, 0.5f);
    Finger(SDL_FINGERDOWN, 42, 0.75f, 0.25f);
    device_->RunFrames(*engine_, 1);
    const Vec2 screen = engine_->screen().size();
    ASSERT_EQ(input_->pointers().size(), 2u);
    const PointerState* first = input_->FindPointer(kFirstTouchPointerId);
    const PointerState* second = input_->FindPointer(kFirstTouchPointerId + 1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->position, Vec2(0.25f * screen.x, 0.5f * screen.y));
    EXPECT_EQ(second->position, Vec2(0.75f * screen.x, 0.75f * screen.y));

    Finger(SDL_FINGERUP, 9001, 0.25f, 0.5f);
    // Gives the lifted finger time to be reported and dropped, so its id is free for the next one.
    device_->RunFrames(*engine_, 2);
    Finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f);  // takes the freed id
    Finger(SDL_FINGERMOTION, 42, 0.5f, 0.1f);
    device_->RunFrames(*engine_, 1);
    ASSERT_NE(input_->FindPointer(kFirstTouchPointerId), nullptr);
    EXPECT_EQ(input_->FindPointer(kFirstTouchPointerId)->position, screen * 0.5f);
    // The finger that stayed down keeps its id although the one before it was lifted. Its y of 0.1
    // from the top becomes 0.9 from the bottom.
    EXPECT_EQ(input_->FindPointer(kFirstTouchPointerId + 1)->position,
              Vec2(0.5f * screen.x, 0.9f * screen.y));
}

TEST_F(SdlDeviceInput, TypedCharactersAndEditingKeysBecomeKeyEvents) {
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = window_;
    // Three bytes but two characters, as the second takes two bytes in UTF-8; the text must be
    // split by character, not by byte.
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "J\xC3\xA9");
    SDL_PushEvent(&text);
    for (SDL_Keycode code : {SDLK_BACKSPACE, SDLK_RETURN, SDLK_KP_ENTER, SDLK_LSHIFT}) {
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.windowID = window_;
        key.key.keysym.sym = code;
        SDL_PushEvent(&key);
    }
    device_->RunFrames(*engine_, 1);
    std::vector<std::string> keys;
    for (const KeyEvent& k : input_->keysThisFrame())
        keys.push_back(k.key);
    // Four key presses add three events: both Enter keys give the same name, and Shift alone gives
    // none. The order is that of the queue.
    EXPECT_EQ(keys, (std::vector<std::string>{"J", "\xC3\xA9", "Backspace", "Return", "Return"}));
}

// The window losing the player and getting them back, in each of SDL's words for it.
TEST_F(SdlDeviceInput, FocusMinimisingAndTheBackgroundAreReportedAsFocusEvents) {
    std::vector<bool> seen;
    const Subscription watch =
        engine_->ApplicationFocusEvent.Add([&seen](bool has) { seen.push_back(has); });
    const struct {
        Uint32 type;
        Uint8 windowEvent;
        bool has;
    } cases[] = {
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST, false},
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED, true},
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED, false},
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED, true},
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_HIDDEN, false},
        {SDL_APP_WILLENTERBACKGROUND, 0, false},
        {SDL_APP_DIDENTERBACKGROUND, 0, false},
        {SDL_APP_DIDENTERFOREGROUND, 0, true},
    };
    // Each event must produce exactly one report. Hiding and the two background events are three
    // losses in a row, and each is still reported, so a listener has to cope with repeats.
    for (const auto& c : cases) {
        // Clears events the window system sent by itself, which could add reports of their own.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        seen.clear();
        SDL_Event e{};
        e.type = c.type;
        if (c.type == SDL_WINDOWEVENT) {
            e.window.windowID = window_;
            e.window.event = c.windowEvent;
        }
        SDL_PushEvent(&e);
        device_->RunFrames(*engine_, 1);
        EXPECT_EQ(seen, std::vector<bool>{c.has}) << c.type << " " << int{c.windowEvent};
    }
}

// Sends the same focus loss that the fixture's test sees reported, to a device built with
// reportFocus off, and expects silence.
TEST(SdlDeviceFocus, ARunThatDoesNotReportFocusHearsNone) {
    fixture::VirtualDisplay display;
    if (!display.available())
        GTEST_SKIP() << display.reason();
    DeviceOptions options;
    options.vsync = false;
    options.limitFrameRate = false;
    options.reportFocus = false;
    SdlDevice device(options);
    Engine engine;
    engine.NewScene("Test");
    device.Attach(engine);
    int heard = 0;
    const Subscription watch = engine.ApplicationFocusEvent.Add([&heard](bool) { ++heard; });
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
    device.RunFrames(engine, 2);
    EXPECT_EQ(heard, 0);
}

TEST_F(SdlDeviceInput, ClosingTheWindowEndsTheRun) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // The quit is taken from the queue before the first of the ten frames, so none is run.
    EXPECT_EQ(device_->RunFrames(*engine_, 10), 0);
    EXPECT_TRUE(device_->quitRequested());
}

}  // namespace
}  // namespace teller
