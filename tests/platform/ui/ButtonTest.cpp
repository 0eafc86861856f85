/*
 * Drives buttons with scripted fingers and keys and counts the clicks that come out. Input is
 * queued first and takes effect in the next Frame, so each step of a gesture is followed by one
 * before anything is checked. The first group covers when a press becomes a click, the second
 * which button a key reaches, and the last how a TransitionButton's scale follows the press.
 * Counters are captured by reference and live in the test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/ScriptedTaps.h"
#include "platform/ui/TransitionButton.h"
#include "platform/ui/UiFixture.h"

namespace teller {
namespace {

using fixture::UiFixture;

class ButtonClick : public UiFixture {};

// Two buttons side by side; a finger goes down at one point, visits others, and goes up.
TEST_F(ButtonClick, OnlyWhenReleasedOverTheButtonItWentDownOn) {
    struct Case {
        const char* name;
        std::vector<Vec2> path;  // down at the first point, moves, up at the last
        int clicksA;
        int clicksB;
    };
    const Vec2 a{-200, 0}, b{200, 0}, outside{0, 600};
    const Case cases[] = {
        {"down and up on A", {a, a}, 1, 0},
        {"down on A, up on B", {a, b}, 0, 0},
        {"down on A, off to B and back", {a, b, a}, 1, 0},
        {"down on A, up outside", {a, outside}, 0, 0},
        {"down outside, up on A", {outside, a}, 0, 0},
        {"down on B, up on A", {b, a}, 0, 0},
    };
    for (const Case& c : cases) {
        int clicksA = 0, clicksB = 0;
        Button& buttonA = MakeButton("A", a, clicksA);
        Button& buttonB = MakeButton("B", b, clicksB);
        ScriptedPointer finger(input);
        finger.PressAt(Centre(c.path.front()));
        Frame();
        // The first point was the press, so the moves start at index 1. For {a, b, a} the finger
        // goes to b and back to a, with a frame at each, so the button sees it leave and return.
        for (std::size_t i = 1; i < c.path.size(); ++i) {
            finger.MoveTo(Centre(c.path[i]));
            Frame();
        }
        finger.Release();
        Frame();
        EXPECT_EQ(clicksA, c.clicksA) << c.name;
        EXPECT_EQ(clicksB, c.clicksB) << c.name;
        // The counters last for one pass of the loop, so their buttons go with them, before the
        // next pair is made at the same places.
        scene.Destroy(buttonA.gameObject());
        scene.Destroy(buttonB.gameObject());
        Frame();
    }
}

TEST_F(ButtonClick, ACancelledPressDoesNotClick) {
    int clicks = 0;
    Button& button = MakeButton("B", {0, 0}, clicks);
    input.Push({kFirstTouchPointerId, PointerPhase::Down, Centre()});
    Frame();
    // Shows that the press took hold; without this, a press that never arrived would also give
    // zero clicks.
    EXPECT_TRUE(button.isPressed());
    input.Push({kFirstTouchPointerId, PointerPhase::Cancel, Centre()});
    Frame();
    EXPECT_FALSE(button.isPressed());
    EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonClick, NotInteractableTakesThePressButDoesNothing) {
    int clicks = 0;
    Button& button = MakeButton("B", {0, 0}, clicks);
    button.interactable = false;
    const int id = input.PressAt(Centre());
    Frame();
    EXPECT_TRUE(input.FindPointer(id)->overInterface) << "it still blocks what lies under it";
    EXPECT_FALSE(button.isPressed());
    input.Release(id);
    Frame();
    EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonClick, RemovedHandlersAreNotCalledAgain) {
    int clicks = 0;
    Button& button = MakeButton("B", {0, 0}, clicks);
    int other = 0;
    Subscription otherSub = button.onClick.Add([&] { ++other; });
    // A handler that ends itself while the click is being raised.
    int once = 0;
    // Declared before it is assigned, because the handler captures it by reference in order to
    // reset it.
    Subscription onceSub;
    onceSub = button.onClick.Add([&] {
        ++once;
        onceSub.Reset();
    });
    input.TapScreen(Centre());
    Frame();
    otherSub.Reset();
    input.TapScreen(Centre());
    Frame();
    // The first tap reaches all three handlers, and the once handler drops itself during it. The
    // other one is reset before the second tap, which leaves only the button's own counter to go
    // from 1 to 2.
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(other, 1);
    EXPECT_EQ(once, 1);
}

TEST_F(ButtonClick, ATapOnAnElementGoesThroughThePointerPath) {
    int clicks = 0;
    Button& button = MakeButton("B", {300, -500}, clicks);
    EXPECT_TRUE(TapElement(input, button.gameObject()));
    Frame();
    EXPECT_EQ(clicks, 1);
    // Covered by a panel: the tap lands on the panel, as a finger's would.
    Panel("Cover", nullptr, {300, -500}, {400, 400});
    // The result is true although the panel takes the tap, so it does not tell whether the button
    // clicked; the count, still 1, does.
    EXPECT_TRUE(TapElement(input, button.gameObject()));
    Frame();
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonClick, DisabledWhileHeldDoesNotClickOnRelease) {
    int clicks = 0;
    Button& button = MakeButton("B", {0, 0}, clicks);
    const int id = input.PressAt(Centre());
    Frame();
    EXPECT_TRUE(button.isPressed());
    // Switched off before the release is handled, the button has to forget the press. Switching it
    // on again afterwards checks that no held state comes back.
    button.gameObject().SetActive(false);
    input.Release(id);
    Frame();
    button.gameObject().SetActive(true);
    Frame();
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button.isPressed());
}

class KeyBinding : public UiFixture {};

// Four buttons share one key, but the inactive one and the one scaled to almost nothing do not
// count as shown. The binding ignores case: "a" reaches a button bound to "A", while the input
// still lists the key as it was pushed.
TEST_F(KeyBinding, AKeyClicksTheTopmostShownButtonBoundToIt) {
    int lower = 0, upper = 0, hidden = 0, scaledAway = 0;
    MakeButton("Lower", {0, 0}, lower).key = "A";
    MakeButton("Upper", {0, 300}, upper).key = "A";
    Button& h = MakeButton("Hidden", {0, -300}, hidden);
    h.key = "A";
    Button& s = MakeButton("ScaledAway", {0, -600}, scaledAway);
    s.key = "A";
    s.transform().SetLocalScale(Vec3(0.001f));
    h.gameObject().SetActive(false);
    input.PushKey({"a"});
    Frame();
    EXPECT_EQ(upper, 1) << "the later sibling is on top";
    EXPECT_EQ(lower + hidden + scaledAway, 0);
    ASSERT_EQ(input.keysThisFrame().size(), 1u);
    EXPECT_EQ(input.keysThisFrame()[0].key, "a");
    // No button is bound to this key, so the total stays at 1.
    input.PushKey({"Return"});
    Frame();
    EXPECT_EQ(upper + lower, 1);
    // Covered by a panel (a fader over the screen), the key is not for it.
    Panel("Cover", nullptr, {0, 300}, {400, 400});
    // The panel is 400 units high around y = 300, so it spans 100 to 500: it hides Upper's centre
    // and leaves Lower's, at 0, free.
    input.PushKey({"A"});
    Frame();
    EXPECT_EQ(upper, 1);
    EXPECT_EQ(lower, 1) << "the next one that can be reached";
}

class TransitionButtonFeedback : public UiFixture {
protected:
    // The subscription is kept in counting_ so that it outlives this call. The caller's counter
    // must last as long as clicks can come.
    TransitionButton& Make(int& clicks) {
        GameObject& o = Element("T", nullptr, {0, 0}).gameObject();
        o.AddComponent<Image>();
        auto& b = o.AddComponent<TransitionButton>();
        counting_.push_back(b.onClick.Add([&clicks] { ++clicks; }));
        return b;
    }
};

TEST_F(TransitionButtonFeedback, ShrinksWhileHeldAndSpringsBackAfterTheClick) {
    int clicks = 0;
    TransitionButton& b = Make(clicks);
    b.pressedScale = 0.8f;
    b.pressDuration = 0.1f;
    b.releaseDuration = 0.3f;
    const int id = input.PressAt(Centre());
    // The frames run here must outlast the 0.1 second press, because the scale is compared with
    // its final value.
    Frame(12);
    EXPECT_NEAR(b.transform().localScale().x, 0.8f, 1e-4f);
    EXPECT_EQ(clicks, 0);
    input.Release(id);
    // The overshoot is over by the last frame, so the largest scale is gathered frame by frame.
    // The end value is compared exactly: the spring has to finish on 1, not near it.
    float largest = 0;
    for (int i = 0; i < 30; ++i) {
        Frame();
        largest = std::max(largest, b.transform().localScale().x);
    }
    EXPECT_EQ(clicks, 1);
    EXPECT_GT(largest, 1.0f) << "the spring overshoots";
    EXPECT_EQ(b.transform().localScale(), Vec3(1));
}

TEST_F(TransitionButtonFeedback, SlidingOffSpringsBackWithoutAClick) {
    int clicks = 0;
    TransitionButton& b = Make(clicks);
    const int id = input.PressAt(Centre());
    Frame(10);
    EXPECT_LT(b.transform().localScale().x, 1.0f);
    // The finger leaves the button but stays down, so the scale checked below has returned to 1
    // before any release.
    input.MoveTo(id, Centre({0, 500}));
    Frame(40);
    EXPECT_EQ(b.transform().localScale(), Vec3(1));
    input.Release(id);
    Frame();
    EXPECT_EQ(clicks, 0);
}

TEST_F(TransitionButtonFeedback, GivesWayToWhoeverElseScalesIt) {
    int clicks = 0;
    TransitionButton& b = Make(clicks);
    const int id = input.PressAt(Centre());
    // Few enough frames to catch the press while it is still shrinking the button. The scale set
    // from outside must then survive both the rest of the press and the release, with no spring
    // back to 1.
    Frame(3);
    b.transform().SetLocalScale(Vec3(0.001f));  // a panel shrinking its elements
    Frame(30);
    EXPECT_EQ(b.transform().localScale(), Vec3(0.001f));
    input.Release(id);
    Frame(30);
    EXPECT_EQ(b.transform().localScale(), Vec3(0.001f));
    EXPECT_EQ(clicks, 0) << "scaled away, the release is not over it";
}

TEST_F(TransitionButtonFeedback, RunsWhileGameTimeIsFrozen) {
    int clicks = 0;
    TransitionButton& b = Make(clicks);
    // With game time stopped, the scale can reach pressedScale only if the animation runs on time
    // that ignores the time scale.
    engine.time().SetTimeScale(0);
    input.PressAt(Centre());
    Frame(12);
    EXPECT_NEAR(b.transform().localScale().x, b.pressedScale, 1e-4f);
}

}  // namespace
}  // namespace teller
