#include <gtest/gtest.h>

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
    std::vector<std::string>& journal;
};

class StateMachines : public ::testing::Test {
protected:
    std::shared_ptr<TestState> Make(const char* name, int stopFrames) {
        return std::make_shared<TestState>(switcher, f.engine.scheduler(), name, stopFrames,
                                           journal);
    }
    testing::GameFixture f;
    GameObject switcherObject{"StageSwitcher"};
    StageSwitcher& switcher = switcherObject.AddComponent<StageSwitcher>();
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

}  // namespace
}  // namespace teller
