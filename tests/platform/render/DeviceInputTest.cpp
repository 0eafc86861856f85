#include <gtest/gtest.h>

#include <string>

#include "platform/device/DeviceInput.h"
#include "platform/device/HeadlessDevice.h"

namespace teller {
namespace {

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
    EXPECT_EQ(TouchPointToScreen({0.25f, 0.25f}, {1080, 1920}), Vec2(270, 1440));
}

TEST(DeviceInputTest, QueuedEventsArriveInTheNextFramesInputPhase) {
    Engine engine;
    engine.NewScene("Test");
    HeadlessDevice device;
    device.Attach(engine);
    DeviceInput& input = engine.RequireSystem<DeviceInput>();
    std::u32string typed;
    input.keyTyped.Add([&](char32_t c) {
        typed.push_back(c);
        if (c == U'\n')
            input.QueueKey(U'!');  // typed during a raise: next frame
    });
    input.QueuePointer({PointerPhase::Down, DeviceInput::kMousePointer, {10, 20}});
    input.QueuePointer({PointerPhase::Move, DeviceInput::kMousePointer, {15, 25}});
    input.QueueKey(U'A');
    input.QueueKey(U'\n');
    EXPECT_TRUE(input.pointerEvents().empty());
    device.RunFrames(engine, 1);
    ASSERT_EQ(input.pointerEvents().size(), 2u);
    EXPECT_EQ(input.pointerEvents()[1].phase, PointerPhase::Move);
    EXPECT_EQ(input.lastPointerPosition(), Vec2(15, 25));
    EXPECT_EQ(typed, U"A\n");
    device.RunFrames(engine, 1);
    EXPECT_TRUE(input.pointerEvents().empty()) << "events last one frame";
    EXPECT_EQ(typed, U"A\n!");
}

TEST(DeviceInputTest, HeadlessDeviceStepsSixtiethsAndStopsOnQuit) {
    Engine engine;
    engine.NewScene("Test");
    HeadlessDevice device;
    Renderer& renderer = device.Attach(engine);
    EXPECT_FALSE(renderer.drawsPixels());
    EXPECT_EQ(device.RunFrames(engine, 30), 30);
    EXPECT_NEAR(engine.time().time(), 0.5f, 1e-4);
    EXPECT_EQ(renderer.framesRendered(), 30);
    device.RequestQuit();
    EXPECT_EQ(device.RunFrames(engine, 5), 0);
    EXPECT_EQ(engine.screen().width, 1080) << "headless keeps the reference size";
}

}  // namespace
}  // namespace teller
