#pragma once
// State and StateMachine: a reusable base for states that run as routines across frames.
//
// SetState stops the current state (without waiting), waits until it reports inactive, then
// starts the new one. A machine that has no state yet starts the new state at once.
//
// A SetState called while an earlier change still waits for its state to stop only retargets
// that change: the leaving state is stopped once, and when it is done the latest state asked
// for starts (states asked for in between never start). The later call ends with the change.

#include <memory>

#include "platform/runtime/SequenceComponent.h"
#include "platform/runtime/Task.h"

namespace teller {

class StageSwitcher;

class State {
public:
    explicit State(StageSwitcher& stateSwitcher) : stateSwitcher(stateSwitcher) {}
    virtual ~State() = default;

    virtual Task<> StartState() = 0;
    // Winds the state down; clears isStateActive when done.
    virtual Task<> StopState() = 0;
    virtual Task<> RestartState() { co_return; }

    bool isStateActive = false;

protected:
    StageSwitcher& stateSwitcher;
};

class StateMachine : public SequenceComponent {
public:
    Task<> SetState(std::shared_ptr<State> newState);
    const std::shared_ptr<State>& current() const { return state; }

protected:
    std::shared_ptr<State> state;

private:
    bool changing_ = false;            // a change waits for its leaving state to stop
    std::shared_ptr<State> arriving_;  // the state that change will start
};

}  // namespace teller
