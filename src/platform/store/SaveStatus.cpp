#include "platform/store/SaveStatus.h"

#include <algorithm>

namespace teller {

void SaveStatus::Failed(std::string_view name, const StoreError& error,
                        std::function<void()> retry) {
    ++failures_;
    const bool known = std::any_of(pending_.begin(), pending_.end(),
                                   [&](const Pending& p) { return p.name == name; });
    std::erase_if(pending_, [&](const Pending& p) { return p.name == name; });
    pending_.push_back({std::string(name), error.what(), std::move(retry)});
    // Once per problem, not once per money note.
    if (!known && error_)
        error_("Progress cannot be saved: " + std::string(error.what()));
}

std::string SaveStatus::message() const {
    if (pending_.empty())
        return {};
    return "Progress cannot be saved: " + pending_.front().what;
}

bool SaveStatus::Retry() {
    // A retry that fails reports itself again (and so replaces its entry); take the list first.
    std::vector<Pending> tried;
    tried.swap(pending_);
    for (Pending& p : tried) {
        try {
            p.retry();
        } catch (const StoreError& e) {
            const bool reported = std::any_of(pending_.begin(), pending_.end(),
                                              [&](const Pending& q) { return q.name == p.name; });
            if (!reported)
                pending_.push_back({p.name, e.what(), std::move(p.retry)});
        }
    }
    return pending_.empty();
}

void SaveStatus::Warn(std::string_view line) const {
    if (warn_)
        warn_(std::string(line));
}

}  // namespace teller
