/*
 * Drives a state machine through single, repeated and overlapping state changes and checks the
 * order in which states stop and start. The test states write their steps to one journal owned by
 * the fixture and take a chosen number of frames to stop, so a test can ask for a new state while
 * the old one is still winding down. Tests call SetState, run the engine frame by frame, then
 * compare the journal and the machine's current state. Clearing the journal after the setup leaves
 * just the steps under test.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/GameFixture.h"
#include "core/StageSwitcher.h"
#include "core/StateMachine.h"
#include "platform/runtime/Awaiters.h"

namespace teller {
namespace {

class TestMachine : public StateMachine {
public:
    TELLER_COMPONENT(TestMachine)
};

// A state that needs `stopFrames` frames to wind down.
class TestState : public State {
public:
    TestState(StageSwitcher& s, Scheduler& scheduler, std::string name, int stopFrames,
              std::vector<std::string>& journal)
        : State(s),
          scheduler(scheduler),
          name(std::move(name)),
          stopFrames(stopFrames),
          journal(journal) {}
    Task<> StartState() override {
        journal.push_back(name + ".Start");
        isStateActive = true;
        co_return;
    }
    // The state counts as active until the waits are over. With stopFrames 0 the body never
    // suspends, so the stop is complete when the call returns.
    Task<> StopState() override {
        journal.push_back(name + ".Stop");
        for (int i = 0; i < stopFrames; ++i)
            co_await NextFrame(scheduler);
        isStateActive = false;
        journal.push_back(name + ".Stopped");
    }
    Scheduler& scheduler;
    std::string name;
    int stopFrames;
    // Borrowed from the fixture, so the entries of different states form one sequence.
    std::vector<std::string>& journal;
};

class StateMachines : public ::testing::Test {
protected:
    std::shared_ptr<TestState> Make(const char* name, int stopFrames) {
        return std::make_shared<TestState>(switcher, f.engine.scheduler(), name, stopFrames,
                                           journal);
    }
    fixture::GameFixture f;
    GameObject switcherObject{"StageSwitcher"};
    StageSwitcher& switcher = switcherObject.AddComponent<StageSwitcher>();
    // Built from f, so f has to stay declared above it; switcher depends on switcherObject in the
    // same way.
    TestMachine& machine =
        f.engine.activeScene()->CreateObject("Machine").AddComponent<TestMachine>();
    std::vector<std::string> journal;
};

TEST_F(StateMachines, TheNewStateStartsOnlyAfterTheOldOneReportsInactive) {
    auto a = Make("A", 0), b = Make("B", 4);
    machine.SetState(a).Forget();
    EXPECT_EQ(machine.current(), a) << "a machine with no state starts the first one at once";
    machine.SetState(b).Forget();
    EXPECT_EQ(machine.current(), b) << "A stops at once, so B follows without a frame";

    journal.clear();
    machine.SetState(a).Forget();
    // Three frames are fewer than the four B needs to stop; the six in all are more.
    f.Frames(3);
    EXPECT_EQ(machine.current(), b) << "B is still winding down";
    f.Frames(3);
    EXPECT_EQ(machine.current(), a);
    const std::vector<std::string> expected = {"B.Stop", "B.Stopped", "A.Start"};
    EXPECT_EQ(journal, expected);
}

TEST_F(StateMachines, SettingTheCurrentStateDoesNothing) {
    auto a = Make("A", 0);
    machine.SetState(a).Forget();
    // Drops A.Start, so an entry found later can come from the second call alone.
    journal.clear();
    machine.SetState(a).Forget();
    f.Frames(3);
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(a->isStateActive);
}

TEST_F(StateMachines, RestartDoesNothingUnlessOverridden) {
    auto a = Make("A", 0);
    Task<> restart = a->RestartState();
    EXPECT_TRUE(restart.IsDone());
}

// Changes asked for while the leaving state still winds down: whatever their order, the leaving
// state stops once, only the last state asked for starts, and every call ends with the change.
TEST_F(StateMachines, OverlappingChangesStopOnceAndStartTheLastAskedFor) {
    struct Case {
        const char* name;
        std::vector<const char*> asked;  // states asked for, one a frame, while A stops
        std::vector<std::string> expected;
        const char* finalState;
    };
    // Asking for A again does not cancel its stop: it runs to the end and A then starts afresh. B,
    // overtaken by C in the first case, never starts.
    const std::vector<Case> cases = {
        {"a second target", {"B", "C"}, {"A.Stop", "A.Stopped", "C.Start"}, "C"},
        {"three targets", {"B", "C", "B"}, {"A.Stop", "A.Stopped", "B.Start"}, "B"},
        {"back to the leaving state", {"B", "A"}, {"A.Stop", "A.Stopped", "A.Start"}, "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, std::shared_ptr<TestState>> states;
        for (const char* name : {"A", "B", "C"})
            states[name] = Make(name, 5);
        machine.SetState(states["A"]).Forget();
        journal.clear();
        // The tasks are kept, not forgotten, to check that overtaken calls end as well.
        std::vector<Task<>> calls;
        for (const char* name : c.asked) {
            calls.push_back(machine.SetState(states[name]));
            f.Frames(1);
        }
        f.Frames(10);
        EXPECT_EQ(journal, c.expected);
        EXPECT_EQ(machine.current(), states[c.finalState]);
        for (const Task<>& call : calls)
            EXPECT_TRUE(call.IsDone());
        // Leave the machine at rest for the next case.
        machine.SetState(nullptr).Forget();
        // Ten frames outlast the five a state needs to stop; the entries this writes are cleared
        // early in the next case.
        f.Frames(10);
    }
}

TEST_F(StateMachines, AStateHeldOnlyByTheMachineOutlivesOverlappingChanges) {
    // The temporary pointer leaves the test holding no reference to A, unlike b and c, which are
    // also held here.
    machine.SetState(Make("A", 3)).Forget();
    auto b = Make("B", 0), c = Make("C", 0);
    machine.SetState(b).Forget();
    machine.SetState(c).Forget();  // would read A after `state` let it go
    // Twice the three frames A needs. B was overtaken before A had stopped, so the journal has no
    // entry for it.
    f.Frames(6);
    EXPECT_EQ(machine.current(), c);
    EXPECT_EQ(journal, (std::vector<std::string>{"A.Start", "A.Stop", "A.Stopped", "C.Start"}));
}

}  // namespace
}  // namespace teller
