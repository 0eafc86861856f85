/*
 * Maintains, per queried type, a list of matching components and a second one of those enabled.
 * Add, Remove, Enabled and Disabled find the lists to change through ListsFor, which caches its
 * answer per concrete class. Additions go to the end of a list and clear its ordered flag, and
 * Order later restores tree order.
 */
#include "platform/scene/ComponentIndex.h"

#include <algorithm>
#include <utility>

#include "platform/scene/GameObject.h"

namespace teller {

namespace {

void Erase(std::vector<ComponentIndex::Entry>& entries, const Component& component) {
    const auto it =
        std::find_if(entries.begin(), entries.end(),
                     [&](const ComponentIndex::Entry& e) { return e.component == &component; });
    if (it != entries.end())
        entries.erase(it);
}

}  // namespace

ComponentIndex::ComponentIndex() = default;
ComponentIndex::~ComponentIndex() = default;

ComponentIndex::List& ComponentIndex::NewList(std::type_index type, Cast cast) {
    auto list = std::make_unique<List>();
    list->cast = cast;
    // A list asked for late starts from the components already in the scene.
    for (Component* c : members_) {
        void* as = cast(c);
        if (!as)
            continue;
        list->all.push_back({c, as});
        if (c->isActiveAndEnabled())
            list->enabled.push_back({c, as});
    }
    list->allOrdered = list->enabledOrdered = false;
    // The cached answers were worked out without the new list, and would keep it from receiving
    // later changes.
    byClass_.clear();
    return *lists_.emplace(type, std::move(list)).first->second;
}

const std::vector<ComponentIndex::List*>& ComponentIndex::ListsFor(Component& component) {
    const std::type_index type(typeid(component));
    if (auto it = byClass_.find(type); it != byClass_.end())
        return it->second;
    std::vector<List*> lists;
    for (const auto& [_, list] : lists_)
        if (list->cast(&component))
            lists.push_back(list.get());
    return byClass_.emplace(type, std::move(lists)).first->second;
}

void ComponentIndex::Add(Component& component) {
    ++changes_;
    component.indexSlot_ = members_.size();
    members_.push_back(&component);
    for (List* list : ListsFor(component)) {
        list->all.push_back({&component, list->cast(&component)});
        list->allOrdered = false;
    }
}

void ComponentIndex::Remove(Component& component) {
    ++changes_;
    const std::size_t slot = component.indexSlot_;
    // A component that is not indexed holds kNoSlot, which fails the size test, so a second Remove
    // only raises the change count.
    if (slot >= members_.size() || members_[slot] != &component)
        return;
    // The last member fills the gap: removing A from A, B, C leaves C, B. When the component is
    // itself the last, the next line rewrites its own slot, so kNoSlot must be set afterwards.
    members_[slot] = members_.back();
    members_[slot]->indexSlot_ = slot;
    members_.pop_back();
    component.indexSlot_ = kNoSlot;
    for (List* list : ListsFor(component)) {
        Erase(list->all, component);
        Erase(list->enabled, component);
    }
}

void ComponentIndex::Enabled(Component& component) {
    for (List* list : ListsFor(component)) {
        list->enabled.push_back({&component, list->cast(&component)});
        list->enabledOrdered = false;
    }
}

void ComponentIndex::Disabled(Component& component) {
    // Erasing keeps the others in order, so the ordered flag can stay.
    for (List* list : ListsFor(component))
        Erase(list->enabled, component);
}

void ComponentIndex::Order(std::vector<Entry>& entries, bool& ordered, std::uint64_t& orderedEpoch,
                           std::uint64_t epoch) {
    // A new entry clears the flag and a changed tree brings another epoch; either one calls for a
    // check.
    if (ordered && orderedEpoch == epoch)
        return;
    // Components of one object keep the order they were attached in.
    const auto key = [](const Entry& e) {
        const GameObject& owner = e.component->gameObject();
        std::size_t at = 0;
        // The position breaks ties within one object: key (4, 1) sorts after (4, 0) and before (5,
        // 0).
        while (at < owner.components().size() && owner.components()[at].get() != e.component)
            ++at;
        return std::pair(owner.treeOrder(), at);
    };
    const auto before = [&](const Entry& a, const Entry& b) { return key(a) < key(b); };
    if (!std::is_sorted(entries.begin(), entries.end(), before))
        std::stable_sort(entries.begin(), entries.end(), before);
    ordered = true;
    orderedEpoch = epoch;
}

}  // namespace teller
