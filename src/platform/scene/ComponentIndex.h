#pragma once
// ComponentIndex: the components of a scene kept in one list per type that a query asks for, so
// that a query costs what it returns instead of a walk over the whole tree.
//
// A list is made the first time a type (a component class, a base or an interface) is asked
// for; from then on the scene keeps it current as components enter the scene (created, inserted,
// attached), are enabled or disabled, and are destroyed. Each list holds every member and,
// apart, the enabled ones (enabled, active in the hierarchy and started). Which lists a component
// belongs to is worked out once per concrete class, so no query casts at run time.
//
// Lists are ordered as the tree is (parents before children, siblings in order), as a walk
// would find them; the order is restored lazily, when the tree changed since the last query.

#include <cstdint>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/scene/ComponentCast.h"

namespace teller {

class Component;

class ComponentIndex {
public:
    struct Entry {
        Component* component;
        void* as;  // the component as the list's type (an interface may sit at another address)
    };
    using Cast = void* (*)(Component*);
    struct List {
        Cast cast = nullptr;
        std::vector<Entry> all;
        std::vector<Entry> enabled;
        bool allOrdered = true;
        bool enabledOrdered = true;
        std::uint64_t allEpoch = 0;  // the tree order these were last ordered by
        std::uint64_t enabledEpoch = 0;
    };

    static constexpr std::size_t kNoSlot = ~std::size_t{0};

    ComponentIndex();
    ~ComponentIndex();
    ComponentIndex(const ComponentIndex&) = delete;
    ComponentIndex& operator=(const ComponentIndex&) = delete;

    template <class T>
    List& ListOf() {
        const std::type_index type(typeid(T));
        if (auto it = lists_.find(type); it != lists_.end())
            return *it->second;
        return NewList(type, [](Component* c) -> void* { return ComponentCast<T>(c); });
    }

    // A component entered the scene, or left it for good.
    void Add(Component& component);
    void Remove(Component& component);
    // Grows with every Add and Remove.
    std::uint64_t changes() const { return changes_; }
    // Its hooks started or stopped running (Component::isActiveAndEnabled changed).
    void Enabled(Component& component);
    void Disabled(Component& component);

    // Puts the members of `list` (all or enabled) in tree order if `epoch` is newer than theirs.
    void Order(std::vector<Entry>& entries, bool& ordered, std::uint64_t& orderedEpoch,
               std::uint64_t epoch);

private:
    List& NewList(std::type_index type, Cast cast);
    const std::vector<List*>& ListsFor(Component& component);

    std::unordered_map<std::type_index, std::unique_ptr<List>> lists_;
    // The lists that each concrete class belongs to; cleared when a list is added.
    std::unordered_map<std::type_index, std::vector<List*>> byClass_;
    std::vector<Component*> members_;  // every component in the scene, to fill new lists from
    std::uint64_t changes_ = 0;
};

}  // namespace teller
