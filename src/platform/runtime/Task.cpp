#include "platform/runtime/Task.h"

namespace teller {

namespace {
UnobservedErrorHandler& Handler() {
    static UnobservedErrorHandler handler;
    return handler;
}
}  // namespace

void SetUnobservedErrorHandler(UnobservedErrorHandler handler) { Handler() = std::move(handler); }

void ReportUnobservedError(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const OperationCanceled&) {
        // A cancellation is how a sequence ends when its owner goes away: not an error.
    } catch (const std::exception& e) {
        if (Handler()) Handler()(e.what());
    } catch (...) {
        if (Handler()) Handler()("unknown error");
    }
}

}  // namespace teller
