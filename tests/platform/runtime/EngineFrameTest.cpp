/*
 * Fixes the order of the phases within one engine frame and the arithmetic of its clock. A system,
 * a component, a coroutine and a tween write into one shared journal, so their relative order can
 * be compared as a single list. The other tests watch how frame time is clamped, scaled and cut
 * into fixed steps, and when a waiting sequence resumes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/Awaiters.h"
#include "platform/runtime/EngineFixture.h"
#include "platform/runtime/Task.h"
#include "platform/runtime/TweenSystem.h"

namespace teller {
namespace {

using Calls = std::vector<std::string>;

struct FrameJournal {
    Calls calls;
    void Note(std::string s) { calls.push_back(std::move(s)); }
};

struct RecordingSystem : EngineSystem {
    explicit RecordingSystem(FrameJournal& j) : journal(j) {}
    FrameJournal& journal;
    int order() const override { return 10; }  // after the tween system
    void OnInput(Engine&) override { journal.Note("input"); }
    void OnFixedStep(Engine& e, float dt) override {
        // The step length is the same whatever the frame length or time scale; those change only
        // how many steps run.
        EXPECT_FLOAT_EQ(dt, 0.02f);
        EXPECT_TRUE(e.time().inFixedStep());
        journal.Note("physics step");
    }
    void OnUpdate(Engine&) override { journal.Note("system update"); }
    void OnLateUpdate(Engine&) override { journal.Note("system late update"); }
    void OnEndOfFrame(Engine&) override { journal.Note("end of frame"); }
    void OnRender(Engine&) override { journal.Note("render"); }
};

struct Hooks : Component {
    TELLER_COMPONENT(Hooks)
    explicit Hooks(FrameJournal& j) : journal(j) {}
    FrameJournal& journal;
    void FixedUpdate() override { journal.Note("FixedUpdate"); }
    void Update() override { journal.Note("Update"); }
    void LateUpdate() override { journal.Note("LateUpdate"); }
    void OnDestroy() override { journal.Note("OnDestroy"); }
};

Task<> Continuation(Scheduler& s, FrameJournal& j) {
    co_await NextFrame(s);
    j.Note("continuation");
}

class EngineFrame : public fixture::EngineFixture {};

TEST_F(EngineFrame, RunsThePhasesInTheDocumentedOrder) {
    FrameJournal journal;
    TweenSystem& tweens = engine.EmplaceSystem<TweenSystem>(engine);
    engine.EmplaceSystem<RecordingSystem>(journal);
    GameObject& o = scene.CreateObject("o");
    o.AddComponent<Hooks>(journal);
    engine.Frame(0.01f);  // OnStart, which comes before a component's first FixedUpdate
    // Drops what the first frame noted. Its 0.01 s was too short for a fixed step and stays in the
    // engine, which the step count below relies on.
    journal.calls.clear();
    float value = 0;
    // The tween lasts 10 s, so it is still running in the frame under test, and its setter shows
    // where tweens are applied.
    tweens.To([&] { return value; },
              [&](float v) {
                  value = v;
                  journal.Note("tween");
              },
              1, 10);
    Continuation(engine.scheduler(), journal).Forget();
    // Destroying is asked for before the frame, yet the object still gets its updates in it;
    // OnDestroy comes only after the late updates.
    scene.Destroy(o);

    engine.Frame(0.035f);  // with the 0.01 s carried: two fixed steps
    EXPECT_EQ(journal.calls,
              (Calls{"input", "FixedUpdate", "physics step", "FixedUpdate", "physics step",
                     "Update", "continuation", "tween", "system update", "LateUpdate",
                     "system late update", "OnDestroy", "end of frame", "render"}));
}

TEST_F(EngineFrame, FixedStepsCarryTheRemainderAndFollowTheTimeScale) {
    FrameJournal journal;
    engine.EmplaceSystem<RecordingSystem>(journal);
    // Counts the steps since the previous call, because reading also clears the journal.
    auto steps = [&] {
        const auto n = std::count(journal.calls.begin(), journal.calls.end(), "physics step");
        journal.calls.clear();
        return n;
    };
    // 0.03 s gives one step of 0.02 and leaves 0.01, which the next frame fills up to a second
    // step. Later, one second gives 1 / 0.02 = 50 steps, and 0.02 s at double speed is 0.04 s, so
    // two.
    engine.Frame(0.03f);
    EXPECT_EQ(steps(), 1);
    engine.Frame(0.01f);  // 0.02 carried up
    EXPECT_EQ(steps(), 1);
    Frames(60);  // one second at 60 fps
    EXPECT_EQ(steps(), 50);
    engine.time().SetTimeScale(0);
    Frames(10);
    EXPECT_EQ(steps(), 0);
    engine.time().SetTimeScale(2);
    engine.Frame(0.02f);
    EXPECT_EQ(steps(), 2);
}

TEST_F(EngineFrame, TimeClampsLongFramesAndScalesGameTime) {
    engine.time().SetTimeScale(0.5f);
    // The clamp comes before the scale: 1 s becomes 1/3 s, then half of it, 1/6 s. The other way
    // round, 0.5 s would be clamped to 1/3 s.
    engine.Frame(1.0f);
    EXPECT_FLOAT_EQ(engine.time().unscaledDeltaTime(), 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(engine.time().deltaTime(), 1.0f / 6.0f);
    // A negative scale is stored as 0, so game time cannot run backwards.
    engine.time().SetTimeScale(-1);
    EXPECT_EQ(engine.time().timeScale(), 0);
    EXPECT_EQ(engine.time().frameCount(), 1);
}

// Starts a sequence in Update that waits a frame: it must not resume in the same update phase.
struct StartsInUpdate : Component {
    TELLER_COMPONENT(StartsInUpdate)
    std::vector<std::int64_t> resumedIn;
    // Lets Run start in the first update only, so resumedIn gets a single entry.
    bool started = false;
    void Update() override {
        if (started)
            return;
        started = true;
        Run().Forget();
    }
    Task<> Run() {
        co_await NextFrame(engine().scheduler());
        resumedIn.push_back(engine().time().frameCount());
    }
};

TEST_F(EngineFrame, ASequenceStartedInUpdateResumesInTheNextFramesUpdatePhase) {
    StartsInUpdate& c = scene.CreateObject("o").AddComponent<StartsInUpdate>();
    engine.Frame(fixture::kFrame);
    EXPECT_TRUE(c.resumedIn.empty());
    engine.Frame(fixture::kFrame);
    // The sequence starts in frame 1 and resumes in frame 2, as frameCount already reads 1 during
    // the first frame.
    EXPECT_EQ(c.resumedIn, (std::vector<std::int64_t>{2}));
}

}  // namespace
}  // namespace teller
