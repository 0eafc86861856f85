#pragma once
// WhenAll: one task that ends when every task of a list has ended.
//
//   co_await WhenAll(std::move(tasks));
//
// Tasks start eagerly, so they already run side by side; WhenAll only waits for each. If some
// fail, the first error in list order is rethrown once all have ended (an error beats a
// cancellation); the other errors go to the unobserved-error log.

#include <exception>
#include <vector>

#include "platform/runtime/Task.h"

namespace teller {

inline Task<> WhenAll(std::vector<Task<>> tasks) {
    std::exception_ptr error;
    std::exception_ptr cancellation;
    for (Task<>& task : tasks) {
        try {
            co_await task;
        } catch (const OperationCanceled&) {
            if (!cancellation)
                cancellation = std::current_exception();
        } catch (...) {
            if (!error)
                error = std::current_exception();
            else
                ReportUnobservedError(std::current_exception());
        }
    }
    if (error)
        std::rethrow_exception(error);
    if (cancellation)
        std::rethrow_exception(cancellation);
}

}  // namespace teller
