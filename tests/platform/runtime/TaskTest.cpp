/*
 * Checks how coroutine tasks run on the frame scheduler: when they start and resume, and where
 * their values, errors and cancellations end up. Small coroutines wait for frames or a delay and
 * report through references to locals of the test, which must outlive them. The test then steps
 * the engine by hand and compares those locals and the log. An error that nobody awaits must
 * appear in the log, while a cancellation leaves no line there.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/runtime/Awaiters.h"
#include "platform/runtime/EngineFixture.h"
#include "platform/runtime/Task.h"
#include "platform/runtime/WhenAll.h"

namespace teller {
namespace {

class TaskTest : public fixture::EngineFixture {
protected:
    Scheduler& scheduler() { return engine.scheduler(); }
    // Adds each match as 0 or 1, so a test can demand exactly one report and catch an error that
    // is logged twice.
    std::size_t UnobservedLines() const {
        std::size_t n = 0;
        for (const auto& l : log->Lines())
            n += l.find("Unobserved task error") != std::string::npos;
        return n;
    }
};

Task<> Steps(Scheduler& s, std::vector<std::string>& out) {
    out.push_back("begin");
    co_await NextFrame(s);
    out.push_back("after one frame");
    co_await NextFrame(s);
    out.push_back("after two frames");
}

TEST_F(TaskTest, StartsEagerlyAndResumesOncePerFrame) {
    std::vector<std::string> out;
    // The handle is kept, not forgotten, so that IsDone can be asked between frames.
    Task<> task = Steps(scheduler(), out);
    EXPECT_EQ(out, (std::vector<std::string>{"begin"})) << "runs to its first wait at the call";
    EXPECT_FALSE(task.IsDone());
    engine.Frame(fixture::kFrame);
    EXPECT_EQ(out.size(), 2u);
    engine.Frame(fixture::kFrame);
    EXPECT_EQ(out.size(), 3u);
    EXPECT_TRUE(task.IsDone());
}

Task<int> Answer(Scheduler& s, bool fail) {
    co_await NextFrame(s);
    if (fail)
        throw std::runtime_error("no answer");
    co_return 42;
}

// The catch keeps the child's error inside this task, so forgetting the task leaves nothing to
// log.
Task<> AwaitAnswer(Scheduler& s, bool fail, int& value, std::string& error) {
    try {
        value = co_await Answer(s, fail);
    } catch (const std::exception& e) {
        error = e.what();
    }
}

TEST_F(TaskTest, AnAwaitedTaskGivesItsValueOrItsErrorToTheAwaiter) {
    int value = 0;
    std::string error;
    AwaitAnswer(scheduler(), false, value, error).Forget();
    // Shares both outputs with the call before it: the failing await throws before the assignment,
    // so value keeps the other task's 42.
    AwaitAnswer(scheduler(), true, value, error).Forget();
    engine.Frame(fixture::kFrame);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(error, "no answer");
    EXPECT_EQ(UnobservedLines(), 0u) << "an observed error is not unobserved";
}

// With frames at 0 the loop never waits and the throw happens during the call itself. The message
// is taken by value because the coroutine still needs it after the caller's statement has ended.
Task<> FailAfter(Scheduler& s, int frames, std::string message) {
    for (int i = 0; i < frames; ++i)
        co_await NextFrame(s);
    throw std::runtime_error(message);
}

TEST_F(TaskTest, AForgottenTasksErrorIsLoggedOnceWithItsMessage) {
    struct Case {
        const char* name;
        int frames;   // 0: fails before its first wait
        bool forget;  // or just drop the Task object
    };
    const Case cases[] = {{"forgotten, fails later", 2, true},
                          {"forgotten, fails at once", 0, true},
                          {"dropped, fails later", 1, false},
                          {"dropped, fails at once", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is shared by the cases, so without this the count of one would fail from the
        // second case on.
        log->Clear();
        if (c.forget)
            FailAfter(scheduler(), c.frames, c.name).Forget();
        else
            (void)FailAfter(scheduler(), c.frames, c.name);
        // The slowest case fails in frame 2; the frames after it would show a second report.
        Frames(4);
        EXPECT_EQ(UnobservedLines(), 1u);
        EXPECT_TRUE(log->Contains(c.name));
    }
}

Task<> WaitCancelled(Scheduler& s, CancellationToken token, bool& reached) {
    // Ten seconds are 600 frames at 60 a second, far more than these tests run, so only a
    // cancellation can end this wait.
    co_await Delay(s, 10, token);
    reached = true;
}

TEST_F(TaskTest, ACancelledForgottenTaskEndsSilently) {
    CancellationSource source;
    bool reached = false;
    WaitCancelled(scheduler(), source.Token(), reached).Forget();
    engine.Frame(fixture::kFrame);
    source.Cancel();
    engine.Frame(fixture::kFrame);
    EXPECT_FALSE(reached);
    // The cancelled delay has left the scheduler instead of staying there for the rest of its 10
    // s.
    EXPECT_EQ(scheduler().waitingCount(), 0u);
    EXPECT_TRUE(log->Lines().empty());
}

Task<> WaitFrames(Scheduler& s, int frames, std::vector<int>& done, int id) {
    for (int i = 0; i < frames; ++i)
        co_await NextFrame(s);
    done.push_back(id);
}

// Owns the vector by value, so the tasks stay alive in this coroutine until it hands them on.
Task<> AllThenMark(std::vector<Task<>> tasks, bool& all) {
    co_await WhenAll(std::move(tasks));
    all = true;
}

TEST_F(TaskTest, WhenAllEndsWhenTheSlowestEnds) {
    std::vector<int> done;
    bool all = false;
    std::vector<Task<>> tasks;
    tasks.push_back(WaitFrames(scheduler(), 3, done, 1));
    tasks.push_back(WaitFrames(scheduler(), 1, done, 2));
    tasks.push_back(WaitFrames(scheduler(), 0, done, 3));
    AllThenMark(std::move(tasks), all).Forget();
    Frames(2);
    // Id 3 has no wait and finishes inside its call, id 2 finishes in frame 1, and id 1 needs
    // frame 3.
    EXPECT_EQ(done, (std::vector<int>{3, 2}));
    EXPECT_FALSE(all);
    engine.Frame(fixture::kFrame);
    EXPECT_TRUE(all);
}

Task<> CatchAll(std::vector<Task<>> tasks, std::string& error) {
    try {
        co_await WhenAll(std::move(tasks));
    } catch (const OperationCanceled&) {
        error = "cancelled";
    } catch (const std::exception& e) {
        error = e.what();
    }
}

TEST_F(TaskTest, WhenAllRethrowsTheFirstErrorAndLogsTheOthers) {
    std::string error;
    CancellationSource source;
    bool reached = false;
    std::vector<Task<>> tasks;
    // The cancelled task stands first in the list, and "third" fails in frame 1, before "second"
    // in frame 2. Neither list position alone nor time alone would therefore give the expected
    // error.
    tasks.push_back(WaitCancelled(scheduler(), source.Token(), reached));
    tasks.push_back(FailAfter(scheduler(), 2, "second"));
    tasks.push_back(FailAfter(scheduler(), 1, "third"));
    CatchAll(std::move(tasks), error).Forget();
    source.Cancel();
    Frames(3);
    EXPECT_EQ(error, "second") << "an error beats a cancellation; list order beats time";
    EXPECT_EQ(UnobservedLines(), 1u);
    EXPECT_TRUE(log->Contains("third"));
}

TEST_F(TaskTest, AnEngineShuttingDownCancelsItsWaitsSilently) {
    auto sink = std::make_shared<MemoryLogSink>();
    bool reached = false;
    {
        // The inner scope destroys this engine while the delay is still pending. The sink is
        // shared and the flag lives outside, so both can be read afterwards.
        Engine other;
        other.log().SetStderr(false);
        other.log().AddSink(sink);
        WaitCancelled(other.scheduler(), {}, reached).Forget();
        other.Frame(fixture::kFrame);
    }
    EXPECT_FALSE(reached);
    EXPECT_TRUE(sink->Lines().empty());
}

TEST_F(TaskTest, ASecondEngineComingAndGoingLeavesTheFirstOneLogging) {
    {
        // Would expose a second engine that takes over the route for task errors and leaves it
        // empty when it is destroyed.
        Engine other;
        other.log().SetStderr(false);
    }
    FailAfter(scheduler(), 1, "still heard").Forget();
    Frames(2);
    EXPECT_TRUE(log->Contains("still heard"));
}

}  // namespace
}  // namespace teller
