/*
 * Checks a floating joystick by dragging scripted fingers over its area and reading the two axes.
 * SetUp builds the area, background and knob and runs a frame, so each test starts from a joystick
 * that is laid out and hidden. Drags are given in screen pixels, while the radius is in canvas
 * units, so the canvas scale factor links the two. Frames must run after a drag is queued before
 * its values can be read.
 */
#include <gtest/gtest.h>

#include "platform/ui/FloatingJoystick.h"
#include "platform/ui/UiFixture.h"

namespace teller {
namespace {

using fixture::UiFixture;

// A joystick whose area is the lower half of the canvas, radius 100 units.
class Joystick : public UiFixture {
protected:
    FloatingJoystick* stick = nullptr;
    RectTransform* background = nullptr;
    RectTransform* knob = nullptr;

    // Anchors from (0, 0) to (1, 0.5) with no extra size make the area exactly the lower half of
    // the canvas. The background is 200 units wide, twice the radius, so a knob at full deflection
    // has its centre on the edge.
    void SetUp() override {
        RectTransform& area = Element("Joystick", nullptr, {0, 0});
        area.SetAnchors({0, 0}, {1, 0.5f});
        area.SetSizeDelta({0, 0});
        area.SetAnchoredPosition({0, 0});
        background = Panel("Background", &area.gameObject(), {0, 0}, {200, 200})
                         .gameObject()
                         .GetComponent<RectTransform>();
        knob = Panel("Knob", &background->gameObject(), {0, 0}, {80, 80})
                   .gameObject()
                   .GetComponent<RectTransform>();
        stick = &area.gameObject().AddComponent<FloatingJoystick>();
        stick->radius = 100;
        stick->background = background;
        stick->knob = knob;
        Frame();
    }
    Vec2 Read() const { return {stick->Horizontal(), stick->Vertical()}; }
};

TEST_F(Joystick, StartsHidden) {
    EXPECT_FALSE(background->gameObject().activeSelf());
    EXPECT_EQ(Read(), Vec2(0));
}

TEST_F(Joystick, AScriptedDragGivesTheValuesItShould) {
    struct Case {
        const char* name;
        Vec2 drag;  // canvas units from the press
        Vec2 expected;
    };
    // Offsets are divided by the radius of 100 and limited to length 1 with their direction kept.
    // {-30, -40} is 50 long and gives (-0.3, -0.4); {300, -300} is about 424 long and is cut to
    // 0.70711 on each axis.
    const Case cases[] = {
        {"half radius right", {50, 0}, {0.5f, 0}},
        {"full radius up", {0, 100}, {0, 1}},
        {"beyond the radius left", {-300, 0}, {-1, 0}},
        {"beyond, diagonally", {300, -300}, {0.70711f, -0.70711f}},
        {"a little down-left", {-30, -40}, {-0.3f, -0.4f}},
    };
    const Vec2 press = Centre({100, -500});
    for (const Case& c : cases) {
        // The false keeps the finger down after the drag ends, so the joystick is still held when
        // it is read, until the Release below.
        const int id = input.Drag(press, press + c.drag * canvas.scaleFactor(), 0.2f, false);
        Frame(20);
        EXPECT_TRUE(stick->isHeld()) << c.name;
        EXPECT_NEAR(stick->Horizontal(), c.expected.x, 1e-4f) << c.name;
        EXPECT_NEAR(stick->Vertical(), c.expected.y, 1e-4f) << c.name;
        // The background sits where the finger went down; the knob stays within the radius.
        const Vec2 bg = background->ScreenCenter();
        EXPECT_NEAR(glm::distance(bg, press), 0, 0.01f) << c.name;
        // Back from pixels to canvas units, so the offset can be compared with the expected value
        // times the radius: a drag of -300 leaves the knob at -100.
        const Vec2 knobOffset = (knob->ScreenCenter() - bg) / canvas.scaleFactor();
        EXPECT_NEAR(knobOffset.x, c.expected.x * 100, 0.01f) << c.name;
        EXPECT_NEAR(knobOffset.y, c.expected.y * 100, 0.01f) << c.name;

        input.Release(id);
        Frame();
        EXPECT_EQ(Read(), Vec2(0)) << c.name << ": released";
        EXPECT_FALSE(background->gameObject().activeSelf()) << c.name;
    }
}

TEST_F(Joystick, ScalesWithTheScreen) {
    SetScreen(540, 960);
    Frame();
    const Vec2 press = Centre({0, -400});
    input.Drag(press, press + Vec2(25, 0), 0.1f, false);  // 25 px = 50 units = half the radius
    Frame(10);
    EXPECT_NEAR(stick->Horizontal(), 0.5f, 1e-4f);
}

TEST_F(Joystick, IgnoresAPressOutsideItsArea) {
    const Vec2 press = Centre({0, 300});  // upper half
    const int id = input.Drag(press, press + Vec2(80, 0), 0.1f, false);
    Frame(10);
    EXPECT_FALSE(stick->isHeld());
    EXPECT_EQ(Read(), Vec2(0));
    EXPECT_FALSE(background->gameObject().activeSelf());
    // The joystick does not claim presses outside its area, so they stay free for whatever lies
    // behind the interface.
    EXPECT_FALSE(input.FindPointer(id)->overInterface);
}

TEST_F(Joystick, InsideTheDeadZoneReadsZero) {
    // A drag of 15 gives 0.15, below 0.2, and reads as zero. Beyond the dead zone the value is not
    // rescaled: 60 reads as 0.6, not as (0.6 - 0.2) / 0.8 = 0.5.
    stick->deadZone = 0.2f;
    const Vec2 press = Centre({0, -500});
    const int id = input.Drag(press, press + Vec2(15, 0), 0.1f, false);
    Frame(10);
    EXPECT_EQ(Read(), Vec2(0));
    input.DragTo(id, press + Vec2(60, 0), 0.1f);
    Frame(10);
    EXPECT_NEAR(stick->Horizontal(), 0.6f, 1e-4f);
}

TEST_F(Joystick, FollowsOneFingerAtATime) {
    const Vec2 press = Centre({-200, -500});
    const int first = input.Drag(press, press + Vec2(50, 0), 0.1f, false);
    Frame(10);
    // This finger goes straight up by 200, so if the joystick followed it, Vertical would read 1
    // and Horizontal 0. Releasing it must not end the hold of the first finger either.
    const int second = input.Drag(Centre({200, -500}), Centre({200, -300}), 0.1f, false);
    Frame(10);
    EXPECT_NEAR(stick->Horizontal(), 0.5f, 1e-4f);
    EXPECT_EQ(stick->Vertical(), 0);
    input.Release(second);
    Frame();
    EXPECT_TRUE(stick->isHeld());
    input.Release(first);
    Frame();
    EXPECT_FALSE(stick->isHeld());
}

TEST_F(Joystick, SwitchedOffWhileHeldReadsZero) {
    const Vec2 press = Centre({0, -500});
    const int id = input.Drag(press, press + Vec2(100, 0), 0.1f, false);
    Frame(10);
    EXPECT_EQ(stick->Horizontal(), 1);
    stick->gameObject().SetActive(false);
    // Read with no frame in between: switching off must clear the values at once, not at the next
    // update.
    EXPECT_EQ(Read(), Vec2(0));
    stick->gameObject().SetActive(true);
    // The finger is still down and moves a full radius up, which would read as (0, 1) if the
    // joystick had kept hold of it.
    input.MoveTo(id, press + Vec2(0, 100));
    Frame();
    EXPECT_EQ(Read(), Vec2(0)) << "the old finger no longer steers it";
}

}  // namespace
}  // namespace teller
