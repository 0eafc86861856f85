/*
 * Checks how pushed pointer and key events turn into state that can be read frame by frame. Events
 * wait in a queue until the next engine frame, which updates each pointer and its flags for that
 * frame. Scripted gestures feed the same system, so taps and timed drags are tested through the
 * state they leave behind. Frames are a fixed 1/60 of a second, which lets the tests work out
 * where a drag should be.
 */
#include <gtest/gtest.h>

#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedPointer.h"
#include "platform/runtime/Engine.h"

namespace teller {
namespace {

class PointerInput : public ::testing::Test {
protected:
    // Declared first because the input system and the scene below are obtained from it.
    Engine engine{EngineOptions{3, true}};
    InputSystem& input = engine.EmplaceSystem<InputSystem>();
    Scene& scene = engine.NewScene("InputTest");

    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i)
            engine.Frame(1 / 60.0f);
    }
};

TEST_F(PointerInput, StateFollowsAPointerFromPressToRelease) {
    input.Push({kMousePointerId, PointerPhase::Down, {10, 20}});
    EXPECT_EQ(input.FindPointer(kMousePointerId), nullptr) << "handled in the next input phase";
    Frame();
    const PointerState* p = input.FindPointer(kMousePointerId);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->pressed);
    EXPECT_TRUE(p->pressedThisFrame);
    EXPECT_EQ(p->pressPosition, Vec2(10, 20));
    EXPECT_TRUE(input.anyPressed());

    input.Push({kMousePointerId, PointerPhase::Move, {30, 20}});
    input.Push({kMousePointerId, PointerPhase::Move, {50, 40}});
    Frame();
    // Looked up again after each frame, since a pointer's entry goes away once its release has
    // been readable for a frame.
    p = input.FindPointer(kMousePointerId);
    EXPECT_FALSE(p->pressedThisFrame);
    // Both moves fall into one frame: the start of the frame keeps the old place and the position
    // takes the last move, with (30, 20) passed over.
    EXPECT_EQ(p->positionAtFrameStart, Vec2(10, 20));
    EXPECT_EQ(p->position, Vec2(50, 40));
    EXPECT_FALSE(p->overInterface) << "no interface: the scene's";

    input.Push({kMousePointerId, PointerPhase::Up, {55, 45}});
    Frame();
    p = input.FindPointer(kMousePointerId);
    ASSERT_NE(p, nullptr) << "readable in the frame of its release";
    EXPECT_FALSE(p->pressed);
    EXPECT_TRUE(p->releasedThisFrame);
    EXPECT_EQ(p->position, Vec2(55, 45));
    Frame();
    EXPECT_EQ(input.FindPointer(kMousePointerId), nullptr);
    EXPECT_FALSE(input.anyPressed());
}

TEST_F(PointerInput, StrayEventsAreIgnoredAndARepeatedPressMoves) {
    // Neither pointer was ever pressed, so its move or release has nothing to act on and creates
    // no entry.
    input.Push({kFirstTouchPointerId, PointerPhase::Move, {5, 5}});
    input.Push({kFirstTouchPointerId + 1, PointerPhase::Up, {5, 5}});
    Frame();
    EXPECT_TRUE(input.pointers().empty());

    input.Push({kFirstTouchPointerId, PointerPhase::Down, {1, 1}});
    input.Push({kFirstTouchPointerId, PointerPhase::Down, {9, 9}});
    Frame();
    const PointerState* p = input.FindPointer(kFirstTouchPointerId);
    ASSERT_NE(p, nullptr);
    // The second Down does not start a new press: the press stays at (1, 1) and only the position
    // goes on to (9, 9).
    EXPECT_EQ(p->pressPosition, Vec2(1, 1));
    EXPECT_EQ(p->position, Vec2(9, 9));
}

TEST_F(PointerInput, DevicesAndScriptsShareOneQueueInOrder) {
    ScriptedPointer finger(input);
    input.Push({kFirstTouchPointerId, PointerPhase::Down, {100, 100}});
    finger.PressAt({200, 200});
    // The release is pushed after the scripted press, yet all three events are handled in one
    // frame. The released touch still counts as an entry in that frame, hence two pointers.
    input.Push({kFirstTouchPointerId, PointerPhase::Up, {100, 100}});
    Frame();
    ASSERT_EQ(input.pointers().size(), 2u);
    EXPECT_TRUE(finger.pressed());
    EXPECT_NE(finger.id(), kFirstTouchPointerId);
    EXPECT_TRUE(input.FindPointer(kFirstTouchPointerId)->releasedThisFrame);
}

TEST_F(PointerInput, ATimedDragMovesEvenlyAndReleasesAtItsEnd) {
    const int id = input.Drag({100, 100}, {400, 700}, 0.5f);
    EXPECT_TRUE(input.isScripting());
    Frame();
    const PointerState* p = input.FindPointer(id);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->pressed);
    EXPECT_EQ(p->position, Vec2(100, 100));
    // Half of the 0.5 seconds has passed, so the finger is half way: 100 + 300 / 2 = 250 across
    // and 100 + 600 / 2 = 400 down.
    Frame(15);  // a quarter of a second
    p = input.FindPointer(id);
    EXPECT_NEAR(p->position.x, 250, 0.1f);
    EXPECT_NEAR(p->position.y, 400, 0.1f);
    Frame(15);
    p = input.FindPointer(id);
    ASSERT_NE(p, nullptr);
    // The drag arrives and lets go in the same frame, and the entry is still there to be read.
    EXPECT_FALSE(p->pressed);
    EXPECT_EQ(p->position, Vec2(400, 700));
    EXPECT_FALSE(input.isScripting());
}

TEST_F(PointerInput, AHeldDragStaysDownAndRunsWhileTimeIsFrozen) {
    // With game time stopped, the drag can only advance on the unscaled length of the frame.
    engine.time().SetTimeScale(0);
    ScriptedPointer finger(input);
    finger.PressAt({0, 0});
    // A drag of 0.1 seconds takes six frames, so the ten that follow also show that the finger
    // stays down after arriving.
    finger.DragTo({90, 0}, 0.1f);
    Frame(10);
    ASSERT_TRUE(finger.pressed());
    EXPECT_EQ(finger.state()->position, Vec2(90, 0));
    EXPECT_FALSE(input.isScripting());
    // Releasing in the middle of a drag ends it where the finger is.
    finger.DragTo({0, 0}, 1.0f);
    // Thirty frames are half of the one-second drag from 90 to 0, so the release comes near 45.
    // The tolerance of 1 is less than the 1.5 units the finger covers in a frame.
    Frame(30);
    finger.Release();
    Frame();
    ASSERT_NE(finger.state(), nullptr);
    EXPECT_FALSE(finger.pressed());
    EXPECT_NEAR(finger.state()->position.x, 45, 1.0f);
    // Longer than the 30 frames the drag had left, so a remainder still running would show up
    // here.
    Frame(40);
    EXPECT_EQ(finger.state(), nullptr) << "the rest of the drag is dropped";
}

TEST_F(PointerInput, KeysAreReadableForTheirFrame) {
    input.PushKey({"A"});
    input.PushKey({"Backspace"});
    Frame();
    ASSERT_EQ(input.keysThisFrame().size(), 2u);
    EXPECT_EQ(input.keysThisFrame()[1].key, "Backspace");
    Frame();
    EXPECT_TRUE(input.keysThisFrame().empty());
}

TEST(KeyNames, TypedCharactersNameTheirKeys) {
    struct Case {
        char32_t typed;
        const char* bound;
        bool same;
    };
    // Letters match whatever their case, control characters map to named keys, and line feed and
    // carriage return are two different keys. A character without a name of its own stands for
    // itself.
    const Case cases[] = {
        {U'a', "A", true},           {U'7', "7", true},          {U'\n', "Return", true},
        {U'\r', "Enter", true},      {U'\b', "Backspace", true}, {U' ', "Space", true},
        {U'\x1b', "Escape", true},   {U'b', "A", false},         {U'\n', "Backspace", false},
        {U'\u00e9', "\u00e9", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyEvent::Same(KeyEvent::FromCharacter(c.typed).key, c.bound), c.same) << c.bound;
}

TEST_F(PointerInput, ASceneSwitchForgetsHeldPointers) {
    ScriptedPointer finger(input);
    finger.PressAt({10, 10});
    Frame();
    engine.NewScene("Next");
    EXPECT_TRUE(input.pointers().empty());
    // The finger still holds its old id, but the system has forgotten the press, so these events
    // are strays and create no pointer.
    finger.MoveTo({20, 20});
    finger.Release();
    Frame();
    EXPECT_TRUE(input.pointers().empty()) << "its old gesture counts no more";
}

}  // namespace
}  // namespace teller
