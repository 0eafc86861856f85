#pragma once
// Cancellation: a source that cancels once, and the tokens that observe it.
//
// A default token never cancels. Waiting code polls IsCancelled and ends by throwing
// OperationCanceled, which the coroutine runtime treats as a silent end.

#include <memory>
#include <stdexcept>

namespace teller {

class OperationCanceled : public std::runtime_error {
public:
    OperationCanceled() : std::runtime_error("The operation was canceled.") {}
};

class CancellationToken {
public:
    CancellationToken() = default;
    bool IsCancelled() const { return state_ && *state_; }
    bool CanBeCancelled() const { return state_ != nullptr; }
    void ThrowIfCancelled() const {
        if (IsCancelled())
            throw OperationCanceled();
    }
    static CancellationToken None() { return {}; }

private:
    friend class CancellationSource;
    explicit CancellationToken(std::shared_ptr<bool> state) : state_(std::move(state)) {}
    std::shared_ptr<bool> state_;
};

class CancellationSource {
public:
    CancellationSource() : state_(std::make_shared<bool>(false)) {}
    CancellationToken Token() const { return CancellationToken(state_); }
    void Cancel() { *state_ = true; }
    bool IsCancelled() const { return *state_; }

private:
    std::shared_ptr<bool> state_;
};

}  // namespace teller
