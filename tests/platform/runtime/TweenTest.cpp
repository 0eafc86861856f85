/*
 * Checks tweens by stepping an engine in fixed frames of a sixtieth of a second and comparing the
 * target with values worked out by hand. A tween made through the system takes its settings by
 * chained calls, advances late in each frame, and ends either completed or killed. Awaiters learn
 * of that end in the continuation phase of the next frame, or at once if the tween had already
 * ended. Killing can come from the handle, the system, a destroyed target or a scene change. The
 * shake tests at the end check bounds and repeatability, since the single swings are random.
 */
#include <gtest/gtest.h>
#include "platform/base/ExpectNear.h"

#include <stdexcept>

#include "platform/runtime/TweenFixture.h"

namespace teller {
namespace {

using fixture::kFrame;
using fixture::Tint;

class TweenTest : public fixture::TweenFixture {};

TEST_F(TweenTest, MovesByTheDefaultEaseAndLandsExactlyOnTime) {
    Transform& t = Object().transform();
    t.SetLocalPosition({0, 1, 0});
    Tween tween = tweens.MoveLocal(t, {4, 1, 8}, 1.0f);
    Frames(30);
    ExpectNear(t.localPosition(), {3, 1, 6});  // out quad is 0.75 at half time
    // Frame 59 of 60: the tween must still be playing one frame before its 1 s is up.
    Frames(29);
    EXPECT_TRUE(tween.IsPlaying());
    engine.Frame(kFrame);
    EXPECT_TRUE(tween.IsComplete());
    // Compared with == because rounding in the summed frame times must not show in the final
    // value.
    EXPECT_EQ(t.localPosition(), Vec3(4, 1, 8)) << "the end value exactly";
    EXPECT_EQ(tweens.runningCount(), 0u);
}

// Starts a tween from Update and notes where the target stood at the end of that frame.
struct StartsATween : Component {
    TELLER_COMPONENT(StartsATween)
    bool done = false;
    // Update runs every frame, so without the flag each frame would start another tween on the
    // same axis.
    void Update() override {
        if (done)
            return;
        done = true;
        engine().GetSystem<TweenSystem>()->MoveLocalX(transform(), 1, 0.1f).SetEase(Ease::Linear);
    }
};

TEST_F(TweenTest, BeginsInTheFrameAfterItWasMade) {
    GameObject& o = Object();
    o.AddComponent<StartsATween>();
    engine.Frame(kFrame);
    // Tweens advance after Update, yet one made in this frame's Update must not take a step until
    // the next frame.
    EXPECT_EQ(o.transform().localPosition().x, 0);
    engine.Frame(kFrame);
    // 0.1 s is six frames, so one linear step covers a sixth of the way.
    EXPECT_NEAR(o.transform().localPosition().x, 1 / 6.0f, 1e-5f);
}

TEST_F(TweenTest, SingleAxesLeaveTheOtherAxesToOthers) {
    GameObject& parent = Object("parent");
    parent.transform().SetLocalEulerAngles({0, 90, 0});
    parent.transform().SetLocalPosition({10, 0, 0});
    Transform& t = Object("t", &parent).transform();
    // Under a parent turned right, local z lies along world x: three independent axes.
    tweens.MoveLocalX(t, 2, 0.5f);
    tweens.MoveLocalY(t, 3, 0.25f);
    // World x is the parent's 10 plus the local z, so reaching -4 needs a local z of -14. Local x
    // and y stay free for the other two tweens.
    tweens.MoveX(t, -4, 0.5f);
    // 15 frames are 0.25 s: the y tween is done while the other two are half way.
    Frames(15);
    EXPECT_NEAR(t.localPosition().y, 3, 1e-4f);
    Frames(15);
    ExpectNear(t.localPosition(), {2, 3, -14});
    EXPECT_NEAR(t.position().x, -4, 1e-4f);
}

TEST_F(TweenTest, WorldMovesReachTheWorldTargetUnderAParent) {
    GameObject& parent = Object("parent");
    parent.transform().SetLocalEulerAngles({0, 45, 0});
    // With the parent both turned and scaled, a world target written straight into the local
    // position would land turned by 45 degrees and twice as far out.
    parent.transform().SetLocalScale(Vec3(2));
    Transform& t = Object("t", &parent).transform();
    tweens.Move(t, {1, 2, 3}, 0.2f);
    Frames(12);
    ExpectNear(t.position(), {1, 2, 3});
}

TEST_F(TweenTest, RotatesTheShortestWayInTheWorldOrLocally) {
    struct Case {
        const char* name;
        bool local;
        Vec3 from, to;
        // Tells the short way from the long one: from 350 to 10 the short way passes 0 at half
        // time, the long way 180.
        float headingAtHalf;
    };
    const Case cases[] = {{"across north", false, {0, 350, 0}, {0, 10, 0}, 0},
                          {"across south", false, {0, 170, 0}, {0, -170, 0}, 180},
                          {"locally, across north", true, {0, 340, 0}, {0, 20, 0}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& parent = Object("parent");
        // The turned parent sets local and world headings 30 degrees apart, so a tween working in
        // the wrong space misses its value.
        parent.transform().SetLocalEulerAngles({0, 30, 0});
        Transform& t = Object("t", &parent).transform();
        if (c.local)
            t.SetLocalEulerAngles(c.from);
        else
            t.SetEulerAngles(c.from);
        Tween tween = c.local ? tweens.RotateLocal(t, c.to, 1) : tweens.Rotate(t, c.to, 1);
        tween.SetEase(Ease::Linear);
        Frames(30);
        const float heading = math::Heading(c.local ? t.localRotation() : t.rotation());
        // Takes the difference as an angle, so a heading of 359.999 counts as close to 0.
        EXPECT_NEAR(math::DeltaAngle(heading, c.headingAtHalf), 0, 0.01f);
        Frames(30);
        const Quat target = math::FromEuler(c.to);
        // Compares whole rotations, since one rotation can be written as several sets of Euler
        // angles.
        EXPECT_LT(math::Angle(c.local ? t.localRotation() : t.rotation(), target), 0.01f);
    }
}

TEST_F(TweenTest, ACurveThatOvershootsCarriesTheValuePastItsTarget) {
    Transform& t = Object().transform();
    // Half way along the cubic the end value 1 adds 0.5 and the start slope 6 adds 6 * 0.125 =
    // 0.75, together 1.25.
    const AnimationCurve overshoot({{0, 0, 0, 6}, {1, 1, 0, 0}});  // peaks at 1.25 halfway
    tweens.Scale(t, Vec3(3), 1).SetEase(overshoot);  // from 1 to 3: peaks at 1 + 2 * 1.25
    float peak = 0;
    // Frame 30 falls exactly on the half-way point, so sampling once a frame does catch the peak.
    for (int i = 0; i < 60; ++i) {
        engine.Frame(kFrame);
        peak = std::max(peak, t.localScale().x);
    }
    EXPECT_NEAR(peak, 3.5f, 0.01f);
    EXPECT_EQ(t.localScale(), Vec3(3));
}

TEST_F(TweenTest, EasesCanBeNamedAndTheDefaultCanBeChanged) {
    Transform& t = Object().transform();
    tweens.MoveLocalX(t, 1, 1).SetEase("InQuad");
    Frames(30);
    // Half time squared is 0.25, where the default ease would already stand at 0.75.
    EXPECT_NEAR(t.localPosition().x, 0.25f, 1e-4f);
    EXPECT_THROW(tweens.MoveLocalX(t, 1, 1).SetEase("Wobbly"), std::invalid_argument);
    // The InQuad tween is only half done, and the line that threw had made its tween before
    // SetEase ran. Left alive, they would go on writing x during the linear part.
    tweens.KillAll();
    tweens.SetDefaultEase(Ease::Linear);
    t.SetLocalPosition(Vec3(0));
    tweens.MoveLocalX(t, 1, 1);
    Frames(30);
    EXPECT_NEAR(t.localPosition().x, 0.5f, 1e-4f);
}

TEST_F(TweenTest, StandsStillWhileTheTimeScaleIsZero) {
    Transform& t = Object().transform();
    Tween tween = tweens.MoveLocalX(t, 1, 0.5f).SetEase(Ease::Linear);
    Frames(15);
    const float x = t.localPosition().x;
    engine.time().SetTimeScale(0);
    // Two seconds of frames, four times the duration, must add nothing to the tween's clock.
    Frames(120);
    EXPECT_EQ(t.localPosition().x, x);
    EXPECT_TRUE(tween.IsPlaying());
    engine.time().SetTimeScale(1);
    // 15 frames before the pause and 15 after it make up the 0.5 s.
    Frames(15);
    EXPECT_TRUE(tween.IsComplete());
}

TEST_F(TweenTest, LoopsRestartFromTheStartValue) {
    Transform& t = Object().transform();
    int completions = 0;
    // A loop count of -1 repeats without end, so the tween never completes and its callback never
    // runs.
    Tween endless = tweens.MoveLocalX(t, 1, 1).SetEase(Ease::Linear).SetLoops(-1);
    endless.OnComplete([&] { ++completions; });
    Frames(90);
    EXPECT_NEAR(t.localPosition().x, 0.5f, 1e-3f) << "half way through the second play";
    Frames(600);
    EXPECT_TRUE(endless.IsPlaying());
    EXPECT_EQ(completions, 0);

    Transform& u = Object("u").transform();
    Tween thrice = tweens.MoveLocalY(u, 2, 0.5f).SetEase(Ease::Linear).SetLoops(3);
    thrice.OnComplete([&] { ++completions; });
    Frames(75);  // 1.25 s: a quarter into the third play
    // Two plays take 1 s, so 0.25 s of the third 0.5 s play has passed: half of 2 is 1.
    EXPECT_NEAR(u.localPosition().y, 1, 1e-3f);
    Frames(15);
    EXPECT_TRUE(thrice.IsComplete());
    EXPECT_EQ(u.localPosition().y, 2);
    // The callback runs once after the last loop, not once a loop; the endless tween shares this
    // counter and has added nothing.
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, OnCompleteRunsOnceAndKillStopsWithoutIt) {
    struct Case {
        const char* name;
        // The lambdas in the table capture nothing, so they convert to a plain function pointer.
        void (*act)(Tween&);
        int completions;
        float x;  // after the act, before any further frame
    };
    const Case cases[] = {
        {"runs out", [](Tween&) {}, 1, 1},
        {"killed half way", [](Tween& t) { t.Kill(); }, 0, 0.5f},
        {"completed half way", [](Tween& t) { t.Complete(); }, 1, 1},
        {"killed, then completed",
         [](Tween& t) {
             t.Kill();
             // Completing a killed tween neither moves the target to its end nor runs the
             // callback: x stays at 0.5.
             t.Complete();
         },
         0, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Transform& t = Object().transform();
        int completions = 0;
        Tween tween =
            tweens.MoveLocalX(t, 1, 1).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
        Frames(30);
        // This case has no act and needs the second half of its 1 s instead. The name is wrapped
        // in a string because == on two char pointers would compare addresses.
        if (std::string(c.name) == "runs out")
            Frames(30);
        else
            c.act(tween);
        // No frame has run since the act, so Complete must write the end value within its own
        // call.
        EXPECT_NEAR(t.localPosition().x, c.x, 1e-4f);
        // Another full second, in which a tween that was still alive would move the target or call
        // back again.
        Frames(60);
        EXPECT_NEAR(t.localPosition().x, c.x, 1e-4f) << "nothing moves it afterwards";
        EXPECT_EQ(completions, c.completions);
    }
}

TEST_F(TweenTest, ErrorsInsideATweenAreLoggedAndTheFrameGoesOn) {
    Transform& t = Object().transform();
    tweens.MoveLocalX(t, 1, 0.1f).OnComplete([] { throw std::runtime_error("bad callback"); });
    // The setter throws when the tween first writes a value. That kills this tween alone, and the
    // error goes to the log.
    Tween badSetter = tweens.To([] { return 0.0f; },
                                [](float) { throw std::runtime_error("bad setter"); }, 1, 0.1f);
    // Made after the two failing tweens and on another axis, so it completes only if their errors
    // do not cut the system's step short.
    Tween other = tweens.MoveLocalY(t, 1, 0.1f);
    EXPECT_NO_THROW(Frames(6));
    EXPECT_TRUE(other.IsComplete());
    EXPECT_TRUE(badSetter.IsKilled());
    EXPECT_TRUE(log->Contains("bad callback"));
    EXPECT_TRUE(log->Contains("bad setter"));
}

TEST_F(TweenTest, ADelayComesFirstAndTheStartValueIsTakenAfterIt) {
    Transform& t = Object().transform();
    tweens.MoveLocalX(t, 2, 0.5f).SetDelay(0.5f).SetEase(Ease::Linear);
    Frames(15);
    EXPECT_EQ(t.localPosition().x, 0);
    t.SetLocalPosition({1, 0, 0});  // moved by someone else during the delay
    Frames(30);
    // 45 frames are the 30 of the delay plus half of the 0.5 s move. From the new start 1 to 2
    // that is 1.5; a start taken at creation would give 1.
    EXPECT_NEAR(t.localPosition().x, 1.5f, 1e-3f);
}

TEST_F(TweenTest, FadesAnAlphaTargetAndTweensAnyFloat) {
    GameObject& o = Object();
    Tint& tint = o.AddComponent<Tint>();
    tint.value = 0.5f;
    tweens.Fade(tint, 0, 0.5f).SetEase(Ease::Linear);
    float volume = 2;
    // The getter supplies the start value 2 and the setter receives each step, so the variable
    // must outlive the tween.
    tweens.To([&] { return volume; }, [&](float v) { volume = v; }, 4, 0.5f).SetEase(Ease::Linear);
    Frames(15);
    EXPECT_NEAR(tint.value, 0.25f, 1e-4f);
    EXPECT_NEAR(volume, 3, 1e-4f);
    Frames(15);
    EXPECT_EQ(tint.value, 0);
    EXPECT_EQ(volume, 4);
}

TEST_F(TweenTest, AwaitingResumesInTheUpdatePhaseAfterCompletion) {
    Transform& t = Object().transform();
    Tween tween = tweens.MoveLocalX(t, 1, 0.5f);
    std::string outcome;
    std::int64_t frame = 0;
    fixture::AwaitTween(tween, engine, outcome, frame).Forget();
    Frames(30);
    EXPECT_TRUE(tween.IsComplete());
    EXPECT_EQ(outcome, "") << "the tweens advance after the continuations of the frame";
    engine.Frame(kFrame);
    EXPECT_EQ(outcome, "completed");
    // The tween ends late in frame 30, after that frame's continuations, so the awaiter gets its
    // turn in frame 31.
    EXPECT_EQ(frame, 31);

    // The argument also clears the old outcome, so the next check can pass only through this
    // second call, with no frame in between.
    fixture::AwaitTween(tween, engine, outcome = "", frame).Forget();
    EXPECT_EQ(outcome, "completed") << "a completed tween is no wait at all";
}

TEST_F(TweenTest, AwaitersOfAKilledTweenSeeACancellation) {
    Transform& t = Object().transform();
    Tween tween = tweens.MoveLocalX(t, 1, 0.5f);
    std::string outcome, early;
    std::int64_t frame = 0;
    fixture::AwaitTween(tween, engine, outcome, frame).Forget();
    Frames(3);
    // Killed between two frames: the waiting coroutine hears of it when the next frame runs its
    // continuations.
    tween.Kill();
    engine.Frame(kFrame);
    EXPECT_EQ(outcome, "cancelled");
    fixture::AwaitTween(tween, engine, early, frame).Forget();
    EXPECT_EQ(early, "cancelled") << "at once, for a tween already killed";
    EXPECT_TRUE(log->Lines().empty());
}

TEST_F(TweenTest, ATweenWhoseTargetIsDestroyedIsKilled) {
    GameObject& parent = Object("parent");
    GameObject& child = Object("child", &parent);
    Tint& tint = child.AddComponent<Tint>();
    int completions = 0;
    Tween move = tweens.Move(child.transform(), {5, 0, 0}, 0.5f).OnComplete([&] { ++completions; });
    Tween fade = tweens.Fade(tint, 0, 0.5f).OnComplete([&] { ++completions; });
    std::string outcome;
    std::int64_t frame = 0;
    fixture::AwaitTween(move, engine, outcome, frame).Forget();
    Frames(5);
    // Only the parent is named, but the child goes with it, and with the child the transform and
    // the component that the two tweens write to.
    scene.Destroy(parent);
    engine.Frame(kFrame);  // the tree goes at the end of this frame
    EXPECT_TRUE(move.IsKilled());
    EXPECT_TRUE(fade.IsKilled());
    engine.Frame(kFrame);
    EXPECT_EQ(outcome, "cancelled");
    // Five frames, a sixth that destroys the tree at its end, and a seventh in which the awaiter
    // resumes.
    EXPECT_EQ(frame, 7);
    EXPECT_EQ(tweens.runningCount(), 0u);
    EXPECT_EQ(completions, 0);
}

TEST_F(TweenTest, ATargetDestroyedByItsOwnOnCompleteEndsTheWaitNormally) {
    GameObject& o = Object();
    Tween tween = tweens.MoveLocalX(o.transform(), 1, 0.1f);
    // The tween completes in frame 6 and its object goes at the end of that frame, before the
    // awaiter resumes in frame 7. The destruction must not turn the completed tween into a
    // cancelled one.
    tween.OnComplete([&] { scene.Destroy(o); });
    std::string outcome;
    std::int64_t frame = 0;
    fixture::AwaitTween(tween, engine, outcome, frame).Forget();
    Frames(8);
    EXPECT_EQ(outcome, "completed");
}

TEST_F(TweenTest, AFloatTweenLinkedToAnObjectDiesWithIt) {
    GameObject& o = Object();
    float v = 0;
    // A float tween knows only its two functions; the link is what ties its life to the object.
    Tween tween = tweens.To([&] { return v; }, [&](float x) { v = x; }, 1, 1).SetLink(o);
    Frames(2);
    scene.Destroy(o);
    Frames(2);
    EXPECT_TRUE(tween.IsKilled());
}

TEST_F(TweenTest, AnAwaiterTokenEndsTheWaitButNotTheTween) {
    Transform& t = Object().transform();
    Tween tween = tweens.MoveLocalX(t, 1, 0.5f);
    CancellationSource source;
    std::string outcome;
    std::int64_t frame = 0;
    fixture::AwaitTween(tween, engine, outcome, frame, source.Token()).Forget();
    source.Cancel();
    engine.Frame(kFrame);
    EXPECT_EQ(outcome, "cancelled");
    // The token belongs to the wait alone, so other holders of the tween are not affected.
    EXPECT_TRUE(tween.IsPlaying());
}

TEST_F(TweenTest, KillTweensOfAndSceneChangesKillWhatTheyOwn) {
    GameObject& a = Object("a");
    GameObject& b = Object("b");
    Tween a1 = tweens.MoveLocalX(a.transform(), 1, 1);
    Tween a2 = tweens.Scale(a.transform(), Vec3(2), 1);
    Tween b1 = tweens.MoveLocalX(b.transform(), 1, 1);
    // Returns how many tweens it killed, whichever property they drive, and leaves those of other
    // objects running.
    EXPECT_EQ(tweens.KillTweensOf(a), 2u);
    EXPECT_TRUE(a1.IsKilled() && a2.IsKilled());
    EXPECT_TRUE(b1.IsPlaying());
    std::string outcome;
    std::int64_t frame = 0;
    fixture::AwaitTween(b1, engine, outcome, frame).Forget();
    // Kills the tween within the call, while its awaiter still has to wait for the next frame.
    // From here on only the handle is used, not the old scene's objects.
    engine.NewScene("Next");
    EXPECT_TRUE(b1.IsKilled());
    engine.Frame(kFrame);
    EXPECT_EQ(outcome, "cancelled");
}

TEST_F(TweenTest, AnEmptyHandleDoesNothingButCannotBeAwaited) {
    Tween none;
    none.SetEase(Ease::InQuad).SetLoops(2).OnComplete([] {});
    none.Kill();
    none.Complete();
    EXPECT_FALSE(none.IsPlaying());
    EXPECT_FALSE(none.IsComplete());
    // There is no tween whose end could be waited for, so the call itself throws, before any
    // co_await.
    EXPECT_THROW((void)none.Await(), std::logic_error);
}

class ShakeTest : public fixture::TweenFixture {};

TEST_F(ShakeTest, ShakesAroundTheStartScaleAndEndsExactlyOnIt) {
    for (bool fadeOut : {true, false}) {
        SCOPED_TRACE(fadeOut ? "fading out" : "steady");
        Transform& t = Object().transform();
        const Vec3 start{1.5f, 0.75f, 2};
        t.SetLocalScale(start);
        Tween shake = tweens.ShakeScale(t, 1, 0.5f, 10, 90, fadeOut);
        float early = 0, late = 0;
        for (int i = 1; i <= 60; ++i) {
            engine.Frame(kFrame);
            const Vec3 d = t.localScale() - start;
            // The strength 0.5 bounds each axis by itself, so the length measured below may be
            // larger, up to about 0.87. The assert stops at the first frame that breaks the bound.
            ASSERT_LE(std::max({std::abs(d.x), std::abs(d.y), std::abs(d.z)}), 0.5f + 1e-4f);
            // The largest swing of the first 20 frames is set against that of the last 20; one
            // frame alone could fall near a zero crossing.
            if (i <= 20)
                early = std::max(early, glm::length(d));
            if (i > 40)
                late = std::max(late, glm::length(d));
        }
        EXPECT_TRUE(shake.IsComplete());
        EXPECT_EQ(t.localScale(), start);
        EXPECT_GT(early, 0.2f) << "it does shake";
        if (fadeOut) {
            EXPECT_LT(late, early) << "the swings shrink";
        }
    }
}

TEST_F(ShakeTest, TheSameSeedShakesTheSameWay) {
    auto path = [](std::uint64_t seed) {
        // Each run builds its own engine from the seed, so no random numbers used by an earlier
        // run can shift the path.
        Engine e(EngineOptions{.seed = seed, .seeded = true});
        e.log().SetStderr(false);
        Scene& s = e.NewScene("S");
        TweenSystem& tw = e.EmplaceSystem<TweenSystem>(e);
        Transform& t = s.CreateObject("o").transform();
        tw.ShakeScale(t, 0.5f, Vec3(0.3f, 0.2f, 0.1f), 10, 1, true);
        std::vector<Vec3> out;
        for (int i = 0; i < 30; ++i) {
            e.Frame(kFrame);
            out.push_back(t.localScale());
        }
        return out;
    };
    EXPECT_EQ(path(5), path(5));
    // Both paths end on the start scale, so the difference has to lie in the frames before the
    // last.
    EXPECT_NE(path(5), path(6));
}

TEST_F(ShakeTest, AnEndlessShakeComesBackToTheStartEveryLoop) {
    Transform& t = Object().transform();
    tweens.ShakeScale(t, 0.25f, 0.4f).SetLoops(-1);
    // A loop of 0.25 s has 15 frames, so frame 7 lies inside the first one.
    Frames(7);
    EXPECT_NE(t.localScale(), Vec3(1));
    // A loop boundary lands on a frame: the start scale, as at the end of a single shake.
    Frames(113);  // 2 s: eight loops exactly
    ExpectNear(t.localScale(), Vec3(1), 1e-3f);
}

}  // namespace
}  // namespace teller
