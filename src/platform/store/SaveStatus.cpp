/*
 * Keeps a list of failed writes, each with its error text and a function that tries it again, and
 * turns the list into a status line for the player. Both kinds of failure go through Report, which
 * replaces an entry of the same name. Retry reruns the list: a foreground entry is settled when
 * its retry returns, a background one stays until its answer is reported.
 */
#include "platform/store/SaveStatus.h"

#include <algorithm>

namespace teller {

namespace {

constexpr std::string_view kChanged = "The save file was changed by another program";

bool IsFileChanged(const StoreError& error) {
    return dynamic_cast<const SaveFileChangedError*>(&error) != nullptr;
}

std::string Line(const std::string& what, bool fileChanged) {
    if (fileChanged)
        return std::string(kChanged) + ": " + what;
    return "Progress cannot be saved: " + what;
}

}  // namespace

// Other exceptions than StoreError pass through unreported. The entry keeps a copy of `write`, so
// whatever it captures by reference must live as long as the entry.
bool SaveStatus::Save(std::string_view name, const std::function<void()>& write) {
    try {
        write();
        return true;
    } catch (const StoreError& e) {
        Failed(name, e, write);
        return false;
    }
}

void SaveStatus::Failed(std::string_view name, const StoreError& error,
                        std::function<void()> retry) {
    Report(name, error, std::move(retry), false);
}

void SaveStatus::FailedInBackground(std::string_view name, const StoreError& error,
                                    std::function<void()> retry) {
    Report(name, error, std::move(retry), true);
}

void SaveStatus::Landed(std::string_view name) {
    std::erase_if(pending_, [&](const Pending& p) { return p.name == name; });
}

bool SaveStatus::retrying() const {
    return std::any_of(pending_.begin(), pending_.end(),
                       [](const Pending& p) { return p.retrying; });
}

void SaveStatus::Report(std::string_view name, const StoreError& error, std::function<void()> retry,
                        bool background) {
    ++failures_;
    // Looked up before the erase, which would make a repeated failure look new. The replacement
    // goes to the back, so message() may then show another entry.
    const bool known = std::any_of(pending_.begin(), pending_.end(),
                                   [&](const Pending& p) { return p.name == name; });
    std::erase_if(pending_, [&](const Pending& p) { return p.name == name; });
    pending_.push_back(
        {std::string(name), error.what(), std::move(retry), IsFileChanged(error), background});
    // Once per problem, not once per money note.
    if (!known && error_)
        error_(Line(error.what(), IsFileChanged(error)));
}

bool SaveStatus::fileChanged() const {
    return std::any_of(pending_.begin(), pending_.end(),
                       [](const Pending& p) { return p.fileChanged; });
}

std::string SaveStatus::message() const {
    if (pending_.empty())
        return {};
    // The changed file first: it is the problem the player has to act on.
    for (const Pending& p : pending_)
        if (p.fileChanged)
            return Line(p.what, true);
    return Line(pending_.front().what, false);
}

bool SaveStatus::Retry() {
    // A retry that fails reports itself again (and so replaces its entry); take the list first.
    std::vector<Pending> tried;
    tried.swap(pending_);
    for (Pending& p : tried) {
        if (p.background) {
            // Answered later; a failure that arrives meanwhile replaces this entry.
            p.retrying = true;
            // Copied because the entry moves into pending_ next. It is listed before the retry
            // runs, so that an answer arriving during the call finds it.
            auto retry = p.retry;
            pending_.push_back(std::move(p));
            retry();
            continue;
        }
        try {
            p.retry();
        } catch (const StoreError& e) {
            // A retry may report its failure and throw as well; a second entry would list the name
            // twice. Entries put back here do not raise failures_.
            const bool reported = std::any_of(pending_.begin(), pending_.end(),
                                              [&](const Pending& q) { return q.name == p.name; });
            if (!reported)
                pending_.push_back({p.name, e.what(), std::move(p.retry), IsFileChanged(e)});
        }
    }
    return pending_.empty();
}

void SaveStatus::Warn(std::string_view line) const {
    if (warn_)
        warn_(std::string(line));
}

}  // namespace teller
