/*
 * Drives an Animator frame by frame through a real Engine and checks the states it picks, the
 * poses it writes and the event calls it makes. A test typically gives the fixture a controller as
 * JSON, sets parameters, runs some frames and then looks at the animator, at the names the
 * Receiver collected or at the lines in the log sink. Many steps are 0.125 s, which binary floats
 * hold exactly, so a clip lands on an event or exit time without rounding. Within a frame,
 * transitions are tested before the clip moves on, and several frame counts here depend on that
 * order.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/anim/AnimationEvents.h"
#include "platform/anim/AnimationFiles.h"
#include "platform/anim/Animator.h"
#include "platform/base/SourcePaths.h"
#include "platform/runtime/Engine.h"

namespace teller {
namespace {

// Records the names of the events it receives, in call order. Boom throws on purpose, to show what
// one failing operation does to the ones after it.
struct Receiver : Component {
    TELLER_COMPONENT(Receiver)
    std::vector<std::string> calls;
    void ReflectAnimationEvents(AnimationEvents& e) override {
        // name is captured by value: it points to a string literal, which outlives the loop, while
        // a reference to the loop variable would dangle by the time the event is called.
        for (const char* name : {"Hit", "Late", "OnStep", "OnWaved"})
            e(name, [this, name] { calls.emplace_back(name); });
        e("Boom", [] { throw std::runtime_error("the boom broke"); });
    }
    long Count(std::string_view name) const { return std::count(calls.begin(), calls.end(), name); }
};

// A figure with one animated part, and a receiver of its events.
class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.log().SetStderr(false);
        engine.log().AddSink(sink);
    }

    void Use(const char* json) {
        auto c = std::make_shared<AnimatorController>(
            AnimatorController::FromJson(nlohmann::json::parse(json), "test.animator.json"));
        animator.SetController(Asset<AnimatorController>::Of(std::move(c), "test.animator.json"));
    }
    // A controller whose one state plays `clip`.
    void UseClip(const std::string& clip) {
        // The names c and A are fixed here; the test of unregistered events expects c in its log
        // line.
        Use(("{\"clips\": {\"c\": " + clip +
             "}, \"defaultState\": \"A\", \"states\": {\"A\": {\"clip\": \"c\"}}}")
                .c_str());
    }
    void Run(int frames, float dt) {
        for (int i = 0; i < frames; ++i)
            engine.Frame(dt);
    }
    long LinesWith(std::string_view fragment) const {
        const auto lines = sink->Lines();
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find(fragment) != std::string::npos;
        });
    }
    // The arm turns about x only; read from the quaternion, which stays exact near 90 degrees.
    float ArmPitch() const {
        Quat q = arm.transform().localRotation();
        // q and -q are the same rotation, and taking the one with w at least 0 keeps the angle
        // within -180 to 180 degrees. For a 45 degree turn x is sin 22.5 and w is cos 22.5, so
        // atan2 gives 22.5 and doubling it gives 45.
        if (q.w < 0)
            q = -q;
        return glm::degrees(2 * std::atan2(q.x, q.w));
    }

    // The references below come from the engine and the scene, so those must be built first; C++
    // initialises members in the order of their declaration.
    Engine engine;
    Scene& scene = engine.NewScene("Test");
    std::shared_ptr<MemoryLogSink> sink = std::make_shared<MemoryLogSink>();
    GameObject& figure = scene.CreateObject("Figure");
    GameObject& arm = scene.CreateObject("Arm", &figure);
    Receiver& receiver = figure.AddComponent<Receiver>();
    Animator& animator = figure.AddComponent<Animator>();
};

TEST_F(AnimatorTest, AControllerWithNoStatesPlaysNothing) {
    auto empty = std::make_shared<AnimatorController>();
    animator.SetController(Asset<AnimatorController>::Of(std::move(empty), "empty"));
    Run(5, 1 / 60.0f);
    EXPECT_FALSE(animator.GetBool("IsWalking"));
}

TEST_F(AnimatorTest, EventFiresOnceAtItsTimeAndNeverWhileTimeIsFrozen) {
    UseClip(R"({"length": 1, "events": [{"time": 0.5, "call": "Hit"}]})");
    // Three frames stop short of the event, and the next one to play, after time runs again, lands
    // on 0.5 exactly.
    Run(3, 0.125f);
    EXPECT_EQ(receiver.Count("Hit"), 0) << "0.375 s played";

    engine.time().SetTimeScale(0);
    Run(100, 0.125f);
    EXPECT_EQ(receiver.Count("Hit"), 0);
    EXPECT_FLOAT_EQ(animator.normalizedTime(), 0.375f) << "the clip stood still";

    engine.time().SetTimeScale(1);
    Run(1, 0.125f);
    EXPECT_EQ(receiver.Count("Hit"), 1) << "fires in the frame that reaches its time";
    Run(20, 0.125f);
    EXPECT_EQ(receiver.Count("Hit"), 1) << "a clip that does not loop plays once";
}

TEST_F(AnimatorTest, LoopingClipFiresOncePerLoopWhateverTheFrameStep) {
    // The expected hits are the loops in three seconds: 3 / 0.5 is 6 at either frame step, and 3 /
    // 0.1 is 30, which at 0.3 s a frame means three calls per frame.
    struct Case {
        const char* clip;
        float dt;
        int frames;
        long hits;
    };
    // Three seconds of play each.
    const Case cases[] = {
        {R"({"length": 0.5, "loop": true, "events": [{"time": 0.25, "call": "Hit"}]})", 1 / 64.0f,
         192, 6},
        {R"({"length": 0.5, "loop": true, "events": [{"time": 0.25, "call": "Hit"}]})", 0.3f, 10,
         6},
        // Several loops in one frame.
        {R"({"length": 0.1, "loop": true, "events": [{"time": 0.05, "call": "Hit"}]})", 0.3f, 10,
         30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clip << " dt " << c.dt);
        receiver.calls.clear();
        UseClip(c.clip);
        Run(c.frames, c.dt);
        EXPECT_EQ(receiver.Count("Hit"), c.hits);
    }
}

TEST_F(AnimatorTest, LongFramePastTwoEventsCallsBothOnceInTimeOrder) {
    // The later event is listed first, so calls in file order would give Late before Hit.
    UseClip(
        R"({"length": 1, "events": [{"time": 0.2, "call": "Late"}, {"time": 0.1, "call": "Hit"}]})");
    Run(1, 0.3f);
    EXPECT_EQ(receiver.calls, (std::vector<std::string>{"Hit", "Late"}));
    Run(10, 0.3f);
    EXPECT_EQ(receiver.calls.size(), 2u);
}

// Several tests depend on the details here. Idle lists Walk before Talk, so Walk wins when both
// conditions hold. Idle to Walk fades over 0.5 s, while the other transitions name no duration and
// switch at once. The clips idle and walk hold single keys, which give a constant pose; walk also
// moves the figure itself, the part "", which idle does not key.
constexpr const char* kCharacter = R"({
  "parameters": {"IsWalking": "bool", "Talk": "trigger"},
  "clips": {
    "idle": {"length": 1, "loop": true, "parts": {"Arm": {"rotation": [[0, 0, 0, 0]]}}},
    "walk": {"length": 1, "loop": true,
             "parts": {"Arm": {"rotation": [[0, 90, 0, 0]]}, "": {"position": [[0, 0, 1, 0]]}}},
    "talk": {"length": 1, "events": [{"time": 0.25, "call": "Hit"}]}
  },
  "defaultState": "Idle",
  "states": {
    "Idle": {"clip": "idle", "transitions": [
      {"to": "Walk", "when": ["IsWalking"], "duration": 0.5},
      {"to": "Talk", "when": ["Talk"]}]},
    "Walk": {"clip": "walk", "transitions": [{"to": "Idle", "when": ["!IsWalking"]}]},
    "Talk": {"clip": "talk", "transitions": [{"to": "Idle", "exitTime": 1}]}
  }
})";

TEST_F(AnimatorTest, BoolsChooseStatesAndATriggerWaitsUntilATransitionConsumesIt) {
    Use(kCharacter);
    animator.SetBool("IsWalking", true);
    animator.SetTrigger("Talk");
    Run(1, 0.125f);
    EXPECT_EQ(animator.stateName(), "Walk") << "transitions are tried in order";
    Run(4, 0.125f);
    EXPECT_TRUE(animator.GetTrigger("Talk")) << "no transition out of Walk tests it";

    // One transition a frame: the first frame goes from Walk back to Idle, and the next finds the
    // trigger still set and goes on to Talk.
    animator.SetBool("IsWalking", false);
    Run(1, 0.125f);
    EXPECT_EQ(animator.stateName(), "Idle");
    Run(1, 0.125f);
    EXPECT_EQ(animator.stateName(), "Talk");
    EXPECT_FALSE(animator.GetTrigger("Talk")) << "consumed by the transition it fired";

    // The frame that entered Talk already played 0.125 s, so seven more bring the clip to 1.0 and
    // the eighth sees the exit time reached. The event at 0.25 has been called once by then.
    Run(8, 0.125f);
    ASSERT_EQ(animator.stateName(), "Idle");
    animator.SetTrigger("Talk");
    animator.ResetTrigger("Talk");
    Run(4, 0.125f);
    EXPECT_EQ(animator.stateName(), "Idle") << "a reset trigger fires nothing";

    animator.SetTrigger("Talk");
    Run(8, 0.125f);
    EXPECT_EQ(receiver.Count("Hit"), 2) << "each play of the clip calls its event";
}

TEST_F(AnimatorTest, ExitTimeHoldsATransitionUntilTheClipHasPlayedThatFar) {
    Use(R"({
      "parameters": {"Go": "bool"},
      "clips": {"a": {"length": 1}, "b": {"length": 1, "loop": true}},
      "defaultState": "A",
      "states": {
        "A": {"clip": "a", "transitions": [{"to": "B", "exitTime": 0.5, "when": ["Go"]}]},
        "B": {"clip": "b", "transitions": [{"to": "A", "exitTime": 2.5}]}
      }
    })");
    animator.SetBool("Go", true);
    // After four frames the clip is at 0.5, but the last test of the transition saw 0.375. The
    // fifth frame sees 0.5 and goes to B, which plays its first 0.125 s in that same frame.
    Run(4, 0.125f);
    EXPECT_EQ(animator.stateName(), "A") << "at 0.5 exactly, tested before the clip moves on";
    Run(1, 0.125f);
    EXPECT_EQ(animator.stateName(), "B");

    // Together with the entering frame these make 20 * 0.125 = 2.5, and the last test saw 2.375.
    Run(19, 0.125f);
    EXPECT_EQ(animator.stateName(), "B") << "2.5 counts loops of a looping clip";
    EXPECT_FLOAT_EQ(animator.normalizedTime(), 2.5f);
    Run(1, 0.125f);
    EXPECT_EQ(animator.stateName(), "A");
}

TEST_F(AnimatorTest, CrossFadeBlendsPosesAndEndsExactlyOnTheNewClip) {
    Use(kCharacter);
    Run(1, 0.125f);
    EXPECT_NEAR(ArmPitch(), 0, 1e-3);
    const Vec3 rest = figure.transform().localPosition();

    animator.SetBool("IsWalking", true);
    // The fade starts in the frame that takes the transition, so two frames make 0.25 s of its 0.5
    // s.
    Run(2, 0.125f);
    EXPECT_TRUE(animator.isInTransition());
    EXPECT_NEAR(ArmPitch(), 45, 0.01) << "half way through a 0.5 s fade";
    EXPECT_NEAR(figure.transform().localPosition().y, rest.y + 0.5f, 1e-4)
        << "a channel only the new clip keys blends from the rest pose";

    Run(2, 0.125f);
    EXPECT_FALSE(animator.isInTransition());
    EXPECT_NEAR(ArmPitch(), 90, 1e-3);
    EXPECT_FLOAT_EQ(figure.transform().localPosition().y, 1);

    animator.SetBool("IsWalking", false);
    Run(1, 0.125f);
    EXPECT_NEAR(ArmPitch(), 0, 1e-3);
    EXPECT_EQ(figure.transform().localPosition(), rest)
        << "a clip that does not key a channel puts the part back to its rest pose";
}

TEST_F(AnimatorTest, ClipFadedOutFinishesItsLoopsEventsButStartsNoNewLoop) {
    Use(R"({
      "parameters": {"Go": "bool"},
      "clips": {
        "a": {"length": 0.5, "loop": true,
              "events": [{"time": 0.1, "call": "Hit"}, {"time": 0.4, "call": "Late"}]},
        "b": {"length": 1, "loop": true}
      },
      "defaultState": "A",
      "states": {
        "A": {"clip": "a", "transitions": [{"to": "B", "when": ["Go"], "duration": 1.5}]},
        "B": {"clip": "b"}
      }
    })");
    Run(2, 0.125f);
    ASSERT_EQ(receiver.calls, (std::vector<std::string>{"Hit"}));
    animator.SetBool("Go", true);
    // The fade takes 12 of these 16 frames and carries the old clip from 0.25 to 1.75 s. Late at
    // 0.4 s belongs to the loop in progress and is called; the events at 0.6, 0.9, 1.1, 1.4 and
    // 1.6 s belong to later loops and are not.
    Run(16, 0.125f);
    EXPECT_FALSE(animator.isInTransition());
    EXPECT_EQ(receiver.calls, (std::vector<std::string>{"Hit", "Late"}))
        << "the fade played the old clip through three more loops";
}

TEST_F(AnimatorTest, TimeScaleStopsTransitionsAndFades) {
    Use(kCharacter);
    Run(1, 0.125f);
    engine.time().SetTimeScale(0);
    animator.SetBool("IsWalking", true);
    Run(10, 0.125f);
    EXPECT_EQ(animator.stateName(), "Idle");
    EXPECT_NEAR(ArmPitch(), 0, 1e-3);
}

TEST_F(AnimatorTest, EventThatNoComponentRegistersIsLoggedOnceWithClipAndTime) {
    UseClip(R"({"length": 0.5, "loop": true, "events": [{"time": 0.25, "call": "Nobody"}]})");
    // These 2.5 s pass the event five times, in five loops, yet one line is expected.
    Run(20, 0.125f);
    EXPECT_EQ(LinesWith("\"Nobody\""), 1);
    EXPECT_TRUE(sink->Contains("clip \"c\" at 0.25 s calls \"Nobody\""));
}

TEST_F(AnimatorTest, FailingOperationIsLoggedAndLaterEventsStillRun) {
    UseClip(
        R"({"length": 1, "events": [{"time": 0.1, "call": "Boom"}, {"time": 0.2, "call": "Hit"}]})");
    // Both events fall in this one frame, so the exception from Boom must be caught around the
    // single call and not around the whole frame.
    Run(1, 0.3f);
    EXPECT_TRUE(sink->Contains("the boom broke"));
    EXPECT_EQ(receiver.Count("Hit"), 1);
}

TEST_F(AnimatorTest, UndeclaredParameterKeepsItsValueAndIsReportedOnce) {
    animator.SetBool("Loose", true);
    EXPECT_TRUE(animator.GetBool("Loose")) << "no controller: values are simply kept";
    EXPECT_TRUE(sink->Lines().empty());

    Use(kCharacter);
    EXPECT_TRUE(animator.GetBool("Loose"));
    // The misspelling is intended: a name the controller does not declare is reported at its first
    // use and not again.
    animator.SetBool("IsWalkng", true);
    animator.SetBool("IsWalkng", false);
    EXPECT_EQ(LinesWith("\"IsWalkng\""), 1);
    animator.SetBool("Talk", true);
    EXPECT_TRUE(sink->Contains("\"Talk\" is a trigger, not a bool"));
    EXPECT_FALSE(animator.GetTrigger("Talk"));
}

TEST_F(AnimatorTest, PartMissingFromTheFigureIsReported) {
    UseClip(R"({"length": 1, "parts": {"Body/Head": {"scale": [[0, 2, 2, 2]]}}})");
    Run(2, 0.125f);
    EXPECT_TRUE(sink->Contains("has no part \"Body/Head\""));
}

TEST_F(AnimatorTest, ExampleControllerPlaysOnAFigureWithItsParts) {
    // Parents come before their children, since Find has to return a parent that was already made.
    for (const char* path : {"Body", "Body/Head", "Body/ArmL", "Body/ArmR", "LegL", "LegR"}) {
        std::string_view p(path);
        const auto slash = p.rfind('/');
        GameObject* parent = slash == std::string_view::npos
                                 ? &figure
                                 : &figure.transform().Find(p.substr(0, slash))->gameObject();
        // Without a slash rfind gives npos, and npos + 1 wraps to 0, so substr takes the whole
        // name: "LegL" stays as it is, while "Body/Head" gives "Head".
        scene.CreateObject(std::string(p.substr(slash + 1)), parent);
    }
    auto controller =
        LoadAnimatorController(TELLER_SOURCE_ASSETS, "animation/example.animator.json");
    animator.SetController(
        Asset<AnimatorController>::Of(controller, "animation/example.animator.json"));

    animator.SetTrigger("Wave");
    Run(120, 1 / 60.0f);
    EXPECT_EQ(receiver.Count("OnWaved"), 1);
    EXPECT_EQ(animator.stateName(), "Idle") << "back after the wave's exit time";

    animator.SetBool("IsWalking", true);
    Run(60, 1 / 60.0f);
    EXPECT_EQ(animator.stateName(), "Walk");
    EXPECT_GE(receiver.Count("OnStep"), 2);

    animator.SetFloat("Fear", 1);
    Run(30, 1 / 60.0f);
    EXPECT_EQ(animator.stateName(), "Cower") << "from any state";
    // The empty log also shows that the example's parts, parameters and events were found, as
    // misses of these kinds are logged.
    EXPECT_THAT(sink->Lines(), testing::IsEmpty());
}

}  // namespace
}  // namespace teller
