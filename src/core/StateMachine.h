#pragma once
// State and StateMachine: a reusable base for states that run as routines across frames.
//
// SetState stops the current state (without waiting), waits until it reports inactive, then
// starts the new one. A machine that has no state yet starts the new state at once.

#include <memory>

#include "platform/runtime/Task.h"
#include "platform/scene/Component.h"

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

class StateMachine : public Component {
public:
    Task<> SetState(std::shared_ptr<State> newState);
    const std::shared_ptr<State>& current() const { return state; }

protected:
    std::shared_ptr<State> state;
};

}  // namespace teller
