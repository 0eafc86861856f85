#pragma once
// Event<Args...>: a multicast list of handlers.
//
// Add returns a Subscription: the handler stays on the list for as long as the subscription
// lives, and leaves it when the subscription is destroyed, reset or assigned over. Keep it as a
// member of the listener, so that the listener's end is also its handler's end. A subscription
// may outlive its event: ending it then does nothing.
//
// Raise calls every handler that is present when it reaches it, and does nothing when there is
// none. Handlers may add or end handlers (their own included) while the event raises: an added
// one is first called by the next Raise, an ended one is not called again. A handler may even
// destroy the event's owner; the pass then goes on over the handlers that are left.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace teller {

using HandlerId = std::uint64_t;

namespace detail {

// What a subscription needs of its event's list, whatever the event's arguments.
class HandlerList {
public:
    virtual ~HandlerList() = default;
    virtual void Remove(HandlerId id) = 0;
};

}  // namespace detail

class Subscription {
public:
    Subscription() = default;
    Subscription(std::weak_ptr<detail::HandlerList> list, HandlerId id)
        : list_(std::move(list)), id_(id) {}
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    Subscription(Subscription&& other) noexcept
        : list_(std::move(other.list_)), id_(std::exchange(other.id_, 0)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            list_ = std::move(other.list_);
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    ~Subscription() { Reset(); }

    // Takes the handler off its event now; does nothing when it is already off or the event is
    // gone.
    void Reset() {
        if (id_ == 0)
            return;
        if (const auto list = list_.lock())
            list->Remove(id_);
        list_.reset();
        id_ = 0;
    }

    // Whether this subscription still holds a handler on a live event.
    bool Active() const { return id_ != 0 && !list_.expired(); }

private:
    std::weak_ptr<detail::HandlerList> list_;
    HandlerId id_ = 0;
};

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    // A copy of an owner starts with no handlers: subscriptions belong to the event they were
    // made on.
    Event(const Event&) : Event() {}
    Event& operator=(const Event&) { return *this; }
    Event(Event&&) noexcept = default;
    Event& operator=(Event&&) noexcept = default;

    [[nodiscard]] Subscription Add(Handler handler) {
        if (!list_)
            list_ = std::make_shared<List>();
        const HandlerId id = ++list_->lastId;
        list_->entries.push_back({id, std::make_shared<Handler>(std::move(handler))});
        return Subscription(list_, id);
    }

    bool HasHandlers() const { return list_ && !list_->entries.empty(); }
    std::size_t HandlerCount() const { return list_ ? list_->entries.size() : 0; }
    void Clear() {
        if (list_)
            list_->entries.clear();
    }

    void Raise(Args... args) const {
        if (!HasHandlers())
            return;
        // Held for the pass: a handler may destroy the event itself.
        const std::shared_ptr<List> list = list_;
        const HandlerId last = list->lastId;
        // Snapshot the ids so that changes made by handlers do not disturb this pass.
        std::vector<HandlerId> ids;
        ids.reserve(list->entries.size());
        for (const auto& e : list->entries)
            ids.push_back(e.id);
        for (const HandlerId id : ids) {
            if (id > last)
                continue;
            std::shared_ptr<Handler> handler = list->Find(id);
            if (handler)
                (*handler)(args...);
        }
    }

private:
    struct Entry {
        HandlerId id;
        std::shared_ptr<Handler> handler;
    };

    struct List final : detail::HandlerList {
        std::vector<Entry> entries;
        HandlerId lastId = 0;

        void Remove(HandlerId id) override {
            for (auto it = entries.begin(); it != entries.end(); ++it) {
                if (it->id == id) {
                    entries.erase(it);
                    return;
                }
            }
        }

        std::shared_ptr<Handler> Find(HandlerId id) const {
            for (const auto& e : entries)
                if (e.id == id)
                    return e.handler;
            return nullptr;
        }
    };

    std::shared_ptr<List> list_;
};

}  // namespace teller
