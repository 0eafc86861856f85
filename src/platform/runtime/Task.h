#pragma once
// Task<T>: an eagerly started coroutine.
//
// Calling a coroutine that returns Task<T> runs it up to its first suspension. The caller then
// either awaits it (`co_await task`, which yields its value or rethrows its error) or lets it run
// on its own with `.Forget()`. A task that is neither awaited nor forgotten behaves as forgotten
// when its Task object goes away. When a task that nobody awaits ends with an error, the error is
// reported once to the unobserved-error handler; an OperationCanceled ends it silently.
//
// g++ 12 miscompiles some coroutines: keep to the rules in docs/architecture.md.

#include <coroutine>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "platform/base/Cancellation.h"

namespace teller {

// Where errors of tasks that nobody awaits go. Each engine adds a handler to its log under its
// own address and removes it when it goes; the latest one still present hears the errors, and
// the handler set with SetUnobservedErrorHandler hears them when there is none.
using UnobservedErrorHandler = std::function<void(const std::string& message)>;
void SetUnobservedErrorHandler(UnobservedErrorHandler handler);
void AddUnobservedErrorHandler(const void* owner, UnobservedErrorHandler handler);
void RemoveUnobservedErrorHandler(const void* owner);
void ReportUnobservedError(std::exception_ptr error);

template <class T = void>
class Task;

namespace detail {

struct PromiseBase {
    std::coroutine_handle<> continuation;
    std::exception_ptr error;
    bool detached = false;  // no Task object is left to await it
    bool done = false;

    std::suspend_never initial_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { error = std::current_exception(); }

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
            PromiseBase& p = h.promise();
            p.done = true;
            if (p.continuation)
                return p.continuation;
            if (p.detached) {
                if (p.error)
                    ReportUnobservedError(p.error);
                h.destroy();
            }
            return std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
};

template <class T>
struct Promise : PromiseBase {
    std::optional<T> value;
    Task<T> get_return_object() noexcept;
    template <class U>
    void return_value(U&& v) {
        value.emplace(std::forward<U>(v));
    }
};

template <>
struct Promise<void> : PromiseBase {
    Task<void> get_return_object() noexcept;
    void return_void() noexcept {}
};

}  // namespace detail

template <class T>
class [[nodiscard]] Task {
public:
    using promise_type = detail::Promise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : handle_(h) {}
    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            Release();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { Release(); }

    bool IsDone() const { return !handle_ || handle_.promise().done; }
    bool IsValid() const { return static_cast<bool>(handle_); }

    // Lets the task run on its own; its errors go to the unobserved-error handler.
    void Forget() { Release(); }

    bool await_ready() const noexcept { return IsDone(); }
    void await_suspend(std::coroutine_handle<> awaiting) noexcept {
        handle_.promise().continuation = awaiting;
    }
    T await_resume() {
        Handle h = std::exchange(handle_, {});
        struct Destroy {
            Handle h;
            ~Destroy() {
                if (h)
                    h.destroy();
            }
        } guard{h};
        if (!h)
            throw std::logic_error("awaiting an empty Task");
        if (h.promise().error)
            std::rethrow_exception(h.promise().error);
        if constexpr (!std::is_void_v<T>)
            return std::move(*h.promise().value);
    }

private:
    void Release() {
        if (!handle_)
            return;
        Handle h = std::exchange(handle_, {});
        if (h.promise().done) {
            if (h.promise().error)
                ReportUnobservedError(h.promise().error);
            h.destroy();
        } else {
            h.promise().detached = true;
        }
    }

    Handle handle_;
};

namespace detail {
template <class T>
Task<T> Promise<T>::get_return_object() noexcept {
    return Task<T>(std::coroutine_handle<Promise<T>>::from_promise(*this));
}
inline Task<void> Promise<void>::get_return_object() noexcept {
    return Task<void>(std::coroutine_handle<Promise<void>>::from_promise(*this));
}
}  // namespace detail

// A task that has already ended, for functions that have nothing to wait for.
inline Task<> CompletedTask() {
    co_return;
}

}  // namespace teller
