#pragma once
// Event<Args...>: a multicast list of handlers.
//
// Add returns a handle; Remove takes the same handle. Raise calls every handler that is present
// when it reaches it, and does nothing when there is none. Handlers may add or remove handlers
// (their own included) while the event raises: an added one is first called by the next Raise,
// a removed one is not called again.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace teller {

using HandlerId = std::uint64_t;

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    HandlerId Add(Handler handler) {
        const HandlerId id = ++lastId_;
        entries_.push_back({id, std::make_shared<Handler>(std::move(handler))});
        return id;
    }

    // Removing an id that is not present does nothing.
    void Remove(HandlerId id) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->id == id) {
                entries_.erase(it);
                return;
            }
        }
    }

    bool HasHandlers() const { return !entries_.empty(); }
    std::size_t HandlerCount() const { return entries_.size(); }
    void Clear() { entries_.clear(); }

    void Raise(Args... args) const {
        if (entries_.empty())
            return;
        const HandlerId last = lastId_;
        // Snapshot the ids so that changes made by handlers do not disturb this pass.
        std::vector<HandlerId> ids;
        ids.reserve(entries_.size());
        for (const auto& e : entries_)
            ids.push_back(e.id);
        for (const HandlerId id : ids) {
            if (id > last)
                continue;
            std::shared_ptr<Handler> handler = Find(id);
            if (handler)
                (*handler)(args...);
        }
    }

private:
    struct Entry {
        HandlerId id;
        std::shared_ptr<Handler> handler;
    };

    std::shared_ptr<Handler> Find(HandlerId id) const {
        for (const auto& e : entries_)
            if (e.id == id)
                return e.handler;
        return nullptr;
    }

    std::vector<Entry> entries_;
    HandlerId lastId_ = 0;
};

}  // namespace teller
