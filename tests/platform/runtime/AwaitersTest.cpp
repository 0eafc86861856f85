/*
 * Covers what a coroutine sees when it waits for a condition, a delay or the next frame, and how
 * such a wait ends early. Small coroutines do the waiting and report through references to the
 * test's locals, while the test steps the engine frame by frame and checks in which frame the
 * report changes. Cancellation reaches a waiter as an OperationCanceled exception, and a throwing
 * condition reaches the waiter that owns it.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/runtime/Awaiters.h"
#include "platform/runtime/EngineFixture.h"
#include "platform/runtime/SequenceComponent.h"
#include "platform/runtime/Task.h"

namespace teller {
namespace {

class Awaiters : public fixture::EngineFixture {
protected:
    Scheduler& scheduler() { return engine.scheduler(); }
    // Frames run until `done`, at most `limit`; the count it took.
    template <class F>
    int FramesUntil(F done, int limit = 1000, float dt = fixture::kFrame) {
        // The frame runs before the check, so the smallest result is 1, and -1 means the limit ran
        // out.
        for (int i = 1; i <= limit; ++i) {
            engine.Frame(dt);
            if (done())
                return i;
        }
        return -1;
    }
};

// The condition is moved into the coroutine and lives as long as it does, but done is a reference,
// so the caller's flag must outlast the wait.
Task<> Until(Scheduler& s, std::function<bool()> condition, bool& done) {
    co_await WaitUntil(s, std::move(condition));
    done = true;
}

TEST_F(Awaiters, WaitUntilThatHoldsAtTheCallGoesOnAtOnce) {
    bool done = false;
    Until(
        scheduler(), [] { return true; }, done)
        .Forget();
    EXPECT_TRUE(done) << "no frame needed";
}

TEST_F(Awaiters, WaitUntilTestsOncePerUpdatePhase) {
    int tests = 0;
    bool open = false;
    bool done = false;
    Until(
        scheduler(),
        [&] {
            ++tests;
            return open;
        },
        done)
        .Forget();
    // One test is made at the call itself. Three frames bring the count to 4, the frame after
    // opening makes it 5, and then it must stay there.
    EXPECT_EQ(tests, 1);
    Frames(3);
    EXPECT_EQ(tests, 4);
    open = true;
    engine.Frame(fixture::kFrame);
    EXPECT_TRUE(done);
    Frames(2);
    EXPECT_EQ(tests, 5) << "not tested after it went on";
}

Task<> DelayThen(Scheduler& s, float seconds, bool& done, CancellationToken token = {}) {
    co_await Delay(s, seconds, token);
    done = true;
}

TEST_F(Awaiters, DelayCountsGameTime) {
    struct Case {
        const char* name;
        float seconds;
        float timeScale;
        float dt;
        int frames;
    };
    // Frame counts follow from scaled, clamped time: 0.5 s at half speed needs 60 frames of 1/60
    // s. In the third case each 2 s frame counts as only 1/3 s, so 1 s takes 3 frames.
    const Case cases[] = {
        {"half a second at 60 fps", 0.5f, 1, fixture::kFrame, 30},
        {"at half speed it takes twice the frames", 0.5f, 0.5f, fixture::kFrame, 60},
        {"a long frame counts at most a third of a second", 1.0f, 1, 2.0f, 3},
        {"zero seconds still waits a frame", 0, 1, fixture::kFrame, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The engine is shared by the cases, so each sets its own scale instead of inheriting the
        // last one.
        engine.time().SetTimeScale(c.timeScale);
        bool done = false;
        DelayThen(scheduler(), c.seconds, done).Forget();
        EXPECT_EQ(FramesUntil([&] { return done; }, 1000, c.dt), c.frames);
    }
}

TEST_F(Awaiters, DelayStandsStillWhileTheTimeScaleIsZero) {
    bool done = false;
    DelayThen(scheduler(), 0.1f, done).Forget();
    // The delay of 0.1 s is six frames long. Three pass here, the 600 frozen ones add nothing, and
    // the last three finish it.
    Frames(3);
    engine.time().SetTimeScale(0);
    Frames(600);
    EXPECT_FALSE(done);
    EXPECT_EQ(engine.time().deltaTime(), 0);
    EXPECT_GT(engine.time().unscaledDeltaTime(), 0);
    engine.time().SetTimeScale(1);
    EXPECT_EQ(FramesUntil([&] { return done; }), 3);
}

// Waits in three ways, one after another, with the component's own waits (its destroy token).
struct Waiter : SequenceComponent {
    TELLER_COMPONENT(Waiter)
    std::vector<std::string>* reached = nullptr;
    // Both pointers refer to the test's locals and are used without a null check, so they must be
    // set before frames run.
    int* polls = nullptr;
    void OnStart() override { Run().Forget(); }
    Task<> Run() {
        co_await NextFrame();
        reached->push_back("next frame");
        co_await Delay(0.05f);
        reached->push_back("delay");
        // The condition never holds, so only the destruction of the owner can end this wait, and
        // the poll count shows whether it is still being tested.
        co_await WaitUntil([this] {
            ++*polls;
            return false;
        });
        reached->push_back("never");
    }
};

TEST_F(Awaiters, DestroyingAnObjectEndsItsWaitsSilently) {
    // The counts catch the sequence at different stages. By 6 frames the one-frame wait and the
    // three-frame delay are over and the condition is being polled.
    for (int framesBeforeDestroy : {1, 2, 6}) {
        SCOPED_TRACE(framesBeforeDestroy);
        GameObject& o = scene.CreateObject("waiter");
        int polls = 0;
        std::vector<std::string> reached;
        Waiter& w = o.AddComponent<Waiter>();
        w.polls = &polls;
        w.reached = &reached;
        Frames(framesBeforeDestroy);
        scene.Destroy(o);
        engine.Frame(fixture::kFrame);  // the object goes at the end of this one
        // Taken after the destroying frame, because the sequence may still move on during it; what
        // counts is that nothing changes from here on.
        const std::size_t reachedAtDestroy = reached.size();
        const int pollsAtDestroy = polls;
        Frames(3);
        EXPECT_EQ(scheduler().waitingCount(), 0u);
        EXPECT_EQ(reached.size(), reachedAtDestroy);
        EXPECT_EQ(polls, pollsAtDestroy) << "no test after the owner is gone";
        EXPECT_TRUE(log->Lines().empty());
    }
}

// The outcome stays empty while the wait is pending, so the tests can tell waiting, resumed and
// cancelled apart.
Task<> Record(Scheduler& s, CancellationToken token, std::string& outcome) {
    try {
        co_await NextFrame(s, token);
        outcome = "resumed";
    } catch (const OperationCanceled&) {
        outcome = "cancelled";
    }
}

TEST_F(Awaiters, ATokenCancelledBeforeTheWaitThrowsAtTheCall) {
    CancellationSource source;
    source.Cancel();
    std::string outcome;
    Record(scheduler(), source.Token(), outcome).Forget();
    EXPECT_EQ(outcome, "cancelled");
    EXPECT_EQ(scheduler().waitingCount(), 0u);
}

TEST_F(Awaiters, ATokenCancelledDuringTheWaitEndsItInTheNextUpdatePhase) {
    CancellationSource source;
    std::string outcome;
    Record(scheduler(), source.Token(), outcome).Forget();
    // Cancelling does not resume the waiter on the spot: the outcome is still empty right after
    // it, and the exception arrives during the next frame.
    source.Cancel();
    EXPECT_EQ(outcome, "");
    engine.Frame(fixture::kFrame);
    EXPECT_EQ(outcome, "cancelled");
}

Task<> UntilOrError(Scheduler& s, std::function<bool()> condition, std::string& outcome) {
    try {
        co_await WaitUntil(s, std::move(condition));
        outcome = "went on";
    } catch (const std::exception& e) {
        outcome = e.what();
    }
}

TEST_F(Awaiters, AConditionThatThrowsFailsItsOwnWaitOnly) {
    int calls = 0;
    std::string failing, before, after;
    bool open = false;
    UntilOrError(
        scheduler(), [&] { return open; }, before)
        .Forget();
    UntilOrError(
        scheduler(),
        [&] {
            // The first call is the test made when the wait begins and must pass quietly; the
            // second comes in the frame below and throws. The failing wait is registered between
            // two others, so that neighbours on both sides are checked.
            if (++calls > 1)
                throw std::runtime_error("condition broke");
            return false;
        },
        failing)
        .Forget();
    UntilOrError(
        scheduler(), [&] { return open; }, after)
        .Forget();
    open = true;
    EXPECT_NO_THROW(engine.Frame(fixture::kFrame));
    EXPECT_EQ(failing, "condition broke");
    EXPECT_EQ(before, "went on");
    EXPECT_EQ(after, "went on") << "the waits tested after the failing one go on too";
}

}  // namespace
}  // namespace teller
