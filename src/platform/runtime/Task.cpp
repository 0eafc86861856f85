/*
 * Routes errors that no awaiter will receive to one handler, as text. Engines' handlers form a
 * stack searched from its newest entry, with a single fallback beneath it. Reporting rethrows the
 * stored exception to learn its type.
 */
#include "platform/runtime/Task.h"

#include <vector>

namespace teller {

namespace {
struct OwnedHandler {
    const void* owner;
    UnobservedErrorHandler handler;
};
UnobservedErrorHandler& Fallback() {
    // Built on first use, so it is ready even during static initialisation.
    static UnobservedErrorHandler handler;
    return handler;
}
std::vector<OwnedHandler>& Owned() {
    static std::vector<OwnedHandler> handlers;
    return handlers;
}
const UnobservedErrorHandler& Handler() {
    return Owned().empty() ? Fallback() : Owned().back().handler;
}
}  // namespace

void SetUnobservedErrorHandler(UnobservedErrorHandler handler) {
    Fallback() = std::move(handler);
}

void AddUnobservedErrorHandler(const void* owner, UnobservedErrorHandler handler) {
    Owned().push_back({owner, std::move(handler)});
}

void RemoveUnobservedErrorHandler(const void* owner) {
    // Matches by owner, not position: with A then B added, removing A leaves B in charge.
    std::erase_if(Owned(), [owner](const OwnedHandler& h) { return h.owner == owner; });
}

void ReportUnobservedError(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const OperationCanceled&) {
        // A cancellation is how a sequence ends when its owner goes away: not an error.
    } catch (const std::exception& e) {
        // An empty handler on top silences the error; the fallback is not tried.
        if (Handler())
            Handler()(e.what());
    } catch (...) {
        if (Handler())
            Handler()("unknown error");
    }
}

}  // namespace teller
