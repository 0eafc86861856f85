/*
 * Steps a small scene frame by frame to pin down how waits for a click and a panel's scale
 * animations behave. A test starts a task with Forget(), then clicks, cancels or destroys
 * something, runs f.Frames() and looks at the result. Keep carries the end of a wait into an
 * Outcome on the test's stack, while handler counts on the buttons show whether the wait cleaned
 * up after itself. The fixture builds the canvas, the panel and its one animated part anew for
 * each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/AsyncUtils.h"
#include "core/GameFixture.h"
#include "core/UIHandlerBase.h"
#include "platform/di/ComponentRegistry.h"
#include "platform/runtime/TweenSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"

namespace teller {
namespace {

// Opens the base class's scale animations and click waits to the tests, and lets them set from
// code which parts are animated and for how long.
class TestPanel : public UIHandlerBase {
public:
    TELLER_COMPONENT(TestPanel)
    Task<> Emerge() override { co_await EmergeWithScale(); }
    Task<> Disappear() { co_await DisappearWithScale(); }
    Task<Ref<Button>> Wait(std::vector<Ref<Button>> buttons) {
        return WaitForInput(std::move(buttons));
    }
    Task<Ref<TransitionButton>> WaitTransition(std::vector<Ref<TransitionButton>> buttons) {
        return WaitForTransitionInput(std::move(buttons));
    }
    void Setup(std::vector<Ref<RectTransform>> parts, float duration) {
        elements = std::move(parts);
        animationDuration = duration;
    }
};
TELLER_REGISTER_COMPONENT(TestPanel);

// Awaits a wait for a click and keeps what it gave, or the message of its failure.
template <class B>
struct Outcome {
    bool ended = false;
    Ref<B> clicked;
    std::string error;
};
// Turns the end of a wait, good or bad, into plain data that can be checked between frames. The
// coroutine writes through out, so the Outcome must stay alive until ended is set.
template <class B>
Task<> Keep(Task<Ref<B>> wait, Outcome<B>* out) {
    try {
        out->clicked = co_await std::move(wait);
    } catch (const std::exception& e) {
        out->error = e.what();
    }
    // Reached on both paths, so ended with an empty error means a click came. An exception not
    // derived from std::exception would skip this line.
    out->ended = true;
}

class Panels : public ::testing::Test {
protected:
    Panels() {
        f.engine.EmplaceSystem<TweenSystem>(f.engine);
        GameObject& canvasObject = scene.CreateObject("Canvas");
        canvasObject.AddComponent<Canvas>();
        canvas = &canvasObject;
        GameObject& panelObject = scene.CreateObject("Panel", canvas);
        panelObject.AddComponent<RectTransform>();
        panel = &panelObject.AddComponent<TestPanel>();
        GameObject& part = scene.CreateObject("Part", &panelObject);
        element = &part.AddComponent<RectTransform>();
        // The empty second reference makes the animations cope with a missing part. At 60 frames a
        // second, 0.5 s is 30 frames: 15 frames stop halfway, while 35 or 40 go past the end.
        panel->Setup({Ref<RectTransform>(element), Ref<RectTransform>()}, 0.5f);
    }

    template <class B = Button>
    B& MakeButton(const char* name) {
        GameObject& o = scene.CreateObject(name, canvas);
        o.AddComponent<RectTransform>();
        o.AddComponent<Image>();
        return o.AddComponent<B>();
    }

    fixture::GameFixture f;
    // Bound through f, so f must stay declared above it.
    Scene& scene = *f.engine.activeScene();
    GameObject* canvas = nullptr;
    TestPanel* panel = nullptr;
    RectTransform* element = nullptr;
};

TEST_F(Panels, ButtonWaitListensToTheLiveButtonsOnly) {
    Button& live = MakeButton("Live");
    Outcome<Button> out;
    std::vector<Ref<Button>> buttons = {Ref<Button>(), Ref<Button>(&live)};
    Keep(AsyncUtils::WaitForButtonPressedAsync(f.engine, {}, buttons), &out).Forget();
    f.Frames(3);
    EXPECT_FALSE(out.ended) << "an absent entry is not a reason to stop";
    EXPECT_EQ(live.onClick.HandlerCount(), 1u);
    ASSERT_TRUE(live.Click());
    // The click is only noted by the handler; the waiting task picks it up when a frame runs.
    f.Frames(1);
    ASSERT_TRUE(out.ended);
    EXPECT_EQ(out.clicked.Get(), &live);
    EXPECT_EQ(out.error, "");
    EXPECT_EQ(live.onClick.HandlerCount(), 0u) << "clicking again calls no removed handler";
}

TEST_F(Panels, TheLastClickBeforeATestWins) {
    Button& a = MakeButton("A");
    Button& b = MakeButton("B");
    Outcome<Button> out;
    std::vector<Ref<Button>> buttons = {Ref<Button>(&a), Ref<Button>(&b)};
    Keep(AsyncUtils::WaitForButtonPressedAsync(f.engine, {}, buttons), &out).Forget();
    // No frame runs between the two clicks, so the wait sees them together and the later one has
    // replaced the earlier.
    a.Click();
    b.Click();
    f.Frames(1);
    ASSERT_TRUE(out.ended);
    EXPECT_EQ(out.clicked.Get(), &b);
    EXPECT_EQ(a.onClick.HandlerCount() + b.onClick.HandlerCount(), 0u);
}

TEST_F(Panels, ButtonWaitFailsWhenNoButtonIsLeft) {
    const struct {
        const char* name;
        bool destroyLater;
    } cases[] = {{"an empty array fails at once", false},
                 {"destroying the only button fails the wait", true}};
    for (const auto& c : cases) {
        std::vector<Ref<Button>> buttons;
        if (c.destroyLater)
            buttons.push_back(Ref<Button>(&MakeButton("Only")));
        Outcome<Button> out;
        Keep(AsyncUtils::WaitForButtonPressedAsync(f.engine, {}, buttons), &out).Forget();
        // The empty array gets no frame at all: its wait must have failed by the time Forget()
        // returns. The other wait starts normally and fails once its button is gone.
        if (c.destroyLater) {
            EXPECT_FALSE(out.ended) << c.name;
            scene.Destroy(buttons[0]->gameObject());
            f.Frames(2);
        }
        EXPECT_TRUE(out.ended) << c.name;
        EXPECT_EQ(out.error, "There is no button to listen") << c.name;
    }
}

TEST_F(Panels, AForgottenFailingWaitIsLoggedAsUnobserved) {
    // There is no Keep to catch the exception here, so the failure has to reach the log, and
    // without a frame being run.
    AsyncUtils::WaitForButtonPressedAsync(f.engine, {}, {}).Forget();
    EXPECT_TRUE(f.logSink->Contains("There is no button to listen"));
}

TEST_F(Panels, ACancelledWaitRemovesItsHandlers) {
    Button& a = MakeButton("A");
    CancellationSource cancel;
    Outcome<Button> out;
    std::vector<Ref<Button>> buttons = {Ref<Button>(&a)};
    Keep(AsyncUtils::WaitForButtonPressedAsync(f.engine, cancel.Token(), buttons), &out).Forget();
    cancel.Cancel();
    f.Frames(1);
    EXPECT_TRUE(out.ended);
    // The wording is left open; a non-empty text is enough to show that the wait ended by an
    // exception and not by a click.
    EXPECT_NE(out.error, "");
    EXPECT_EQ(a.onClick.HandlerCount(), 0u);
}

TEST_F(Panels, GrowStartsFromMinScaleAndEnablesOnlyAtTheEnd) {
    // Starting from full size makes the snap to 0.001 visible; the check below runs before any
    // frame, so Emerge() must snap as soon as it is called.
    element->transform().SetLocalScale(Vec3(1));
    panel->gameObject().SetActive(false);
    panel->Emerge().Forget();
    EXPECT_EQ(element->transform().localScale(), Vec3(0.001f)) << "snapped before growing";
    EXPECT_TRUE(panel->gameObject().activeSelf());
    f.Frames(15);  // a quarter of a second
    EXPECT_FALSE(panel->isUIEnabled);
    EXPECT_GT(element->transform().localScale().x, 0.001f);
    // 15 + 20 = 35 frames, past the 30 that the animation takes.
    f.Frames(20);
    EXPECT_TRUE(panel->isUIEnabled);
    EXPECT_NEAR(element->transform().localScale().x, 1, 1e-4);

    panel->Disappear().Forget();
    f.Frames(15);
    EXPECT_TRUE(panel->isUIEnabled) << "still shown while shrinking";
    EXPECT_TRUE(panel->gameObject().activeSelf());
    f.Frames(20);
    EXPECT_FALSE(panel->isUIEnabled);
    EXPECT_FALSE(panel->gameObject().activeSelf()) << "switched off after shrinking";
    EXPECT_NEAR(element->transform().localScale().x, 0.001f, 1e-5);
}

TEST_F(Panels, FrozenGameTimeHoldsGrowAndShrink) {
    const struct {
        const char* name;
        bool grow;
    } cases[] = {{"grow", true}, {"shrink", false}};
    for (const auto& c : cases) {
        if (!c.grow) {
            panel->Emerge().Forget();
            f.Frames(40);
            ASSERT_TRUE(panel->isUIEnabled);
        }
        f.engine.time().SetTimeScale(0);
        if (c.grow)
            panel->Emerge().Forget();
        else
            panel->Disappear().Forget();
        // Two seconds of frames, four times the animation's length, so an animation that ignored
        // the time scale would have ended.
        f.Frames(120);
        // While time stands the flag keeps its old value: false for grow, true for shrink. Once
        // time runs again it must turn to c.grow.
        EXPECT_EQ(panel->isUIEnabled, !c.grow) << c.name << " must not end while time stands";
        f.engine.time().SetTimeScale(1);
        f.Frames(40);
        EXPECT_EQ(panel->isUIEnabled, c.grow) << c.name;
    }
}

TEST_F(Panels, WaitForInputShrinksAwayBeforeTellingTheButton) {
    panel->Emerge().Forget();
    f.Frames(40);
    Button& a = MakeButton("A");
    Outcome<Button> out;
    std::vector<Ref<Button>> buttons = {Ref<Button>(&a)};
    Keep(panel->Wait(buttons), &out).Forget();
    a.Click();
    // The click is taken at once but the result is held back: after 15 frames the panel is halfway
    // through shrinking, after 35 it is off and the wait returns the button.
    f.Frames(15);
    EXPECT_FALSE(out.ended) << "the panel is still shrinking";
    f.Frames(20);
    ASSERT_TRUE(out.ended);
    EXPECT_EQ(out.clicked.Get(), &a);
    EXPECT_FALSE(panel->gameObject().activeSelf());
    EXPECT_FALSE(panel->isUIEnabled);
}

TEST_F(Panels, TransitionButtonsAreWaitedForTheSameWay) {
    panel->Emerge().Forget();
    f.Frames(40);
    auto& absent = MakeButton<TransitionButton>("Gone");
    auto& live = MakeButton<TransitionButton>("Live");
    Outcome<TransitionButton> out;
    std::vector<Ref<TransitionButton>> buttons = {Ref<TransitionButton>(&absent),
                                                  Ref<TransitionButton>(&live)};
    // Destroyed after its reference was taken, and given a frame to go, so the wait starts with an
    // entry whose button no longer exists.
    scene.Destroy(absent.gameObject());
    f.Frames(1);
    Keep(panel->WaitTransition(buttons), &out).Forget();
    f.Frames(2);
    live.Click();
    f.Frames(40);
    ASSERT_TRUE(out.ended);
    EXPECT_EQ(out.clicked.Get(), &live);
    EXPECT_EQ(live.onClick.HandlerCount(), 0u);
}

TEST_F(Panels, APanelDestroyedWhileWaitingEndsSilently) {
    Button& a = MakeButton("A");
    std::vector<Ref<Button>> buttons = {Ref<Button>(&a)};
    // Forgotten without Keep, so an exception from the wait would show up in the log, which must
    // stay empty.
    panel->Wait(buttons).Forget();
    f.Frames(2);
    scene.Destroy(panel->gameObject());
    f.Frames(3);
    EXPECT_EQ(a.onClick.HandlerCount(), 0u);
    // The streamed front() is evaluated only when the check fails, which is when the log has a
    // line to show.
    EXPECT_TRUE(f.logSink->Lines().empty()) << f.logSink->Lines().front();
}

}  // namespace
}  // namespace teller
