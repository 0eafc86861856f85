/*
 * Creates or finds one instance per bound type on first request and hands it its services. A
 * request climbs from ResolveErased through the parents to the container that binds the type,
 * whose Obtain moves the binding from Empty to Ready, running Construct on the way; Construct may
 * resolve further types and so re-enter Obtain. Inject does the same for scene components through
 * the component registry, and remembers which ones are done. A shared counter numbers instances as
 * they become ready, and this order decides both listing and destruction.
 */
#include "platform/di/Container.h"

#include <algorithm>

#include "platform/di/ComponentRegistry.h"

namespace teller::di {

namespace {

std::string Asker(std::string_view requester) {
    return requester.empty() ? std::string("a caller") : std::string(requester);
}

}  // namespace

Container::Container(Container* parent, Scene* scene) : parent_(parent), scene_(scene) {}

Container::~Container() {
    std::vector<Binding*> made;
    for (auto& [type, b] : bindings_)
        if (b.owned)
            made.push_back(&b);
    // Highest number first: if A's Construct asked for B, B became ready as 0 and A as 1, so A is
    // destroyed while B still exists.
    std::sort(made.begin(), made.end(), [](auto* a, auto* b) { return a->order > b->order; });
    for (Binding* b : made) {
        // Cleared before the object dies, so that a listing made from its destructor leaves it
        // out.
        b->instance = nullptr;
        b->owned.reset();
    }
}

Container::Binding& Container::Add(std::type_index type, std::string typeName, Source source) {
    // Only this container is checked, so a child may bind a type that its parent binds too, and
    // its own binding is then found first. References into the map survive later insertions, which
    // lets Obtain hold one while Construct runs.
    auto [it, added] = bindings_.try_emplace(type);
    if (!added)
        throw WiringError("wiring error: " + typeName + " is bound twice in one container");
    it->second.typeName = std::move(typeName);
    it->second.source = source;
    return it->second;
}

void* Container::ResolveErased(std::type_index type, const std::string& typeName,
                               std::string_view requester) {
    for (Container* c = this; c; c = c->parent_) {
        auto it = c->bindings_.find(type);
        if (it != c->bindings_.end())
            return c->Obtain(it->second, requester);
    }
    throw WiringError("wiring error: " + Asker(requester) + " asks for " + typeName +
                      ", which no container binds");
}

// A failed attempt puts the binding back to Empty and rethrows, so a later request starts afresh.
void* Container::Obtain(Binding& b, std::string_view requester) {
    switch (b.state) {
        case State::Ready:
        // The caller may get an object whose Construct has not finished; it can keep the reference
        // but should not count on its services yet.
        case State::Injecting:
            return b.instance;
        case State::Creating:
            throw WiringError("wiring error: " + Asker(requester) + " asks for " + b.typeName +
                              " while " + b.typeName +
                              " is being created (its constructor needs itself)");
        case State::Empty:
            break;
    }
    if (b.source == Source::New) {
        b.state = State::Creating;
        try {
            b.owned = b.make(*this);
            b.instance = b.owned.get();
            // Stored before Construct runs, so that a pair asking for each other resolves.
            b.state = State::Injecting;
            b.construct(b.instance, *this);
        } catch (...) {
            b.state = State::Empty;
            b.instance = nullptr;
            b.owned.reset();
            throw;
        }
        // Numbered when ready, so an object is destroyed before the services it was given.
        b.order = nextOrder_++;
        b.state = State::Ready;
        return b.instance;
    }

    // Bound from the scene.
    if (!scene_)
        throw WiringError("wiring error: " + Asker(requester) + " asks for " + b.typeName +
                          ", bound from the scene, but its container has no scene");
    Component* found = nullptr;
    // Collects the path of every match, so that the error for several can name them all; `found`
    // is the first.
    const std::vector<std::string> paths = b.find(*this, found);
    if (paths.empty())
        throw WiringError("wiring error: " + Asker(requester) + " asks for " + b.typeName +
                          ", bound from the scene, but scene \"" + scene_->name() + "\" has no " +
                          b.typeName + " (inactive objects included)");
    if (paths.size() > 1) {
        std::string where;
        for (const auto& p : paths)
            where += (where.empty() ? "" : ", ") + p;
        throw WiringError("wiring error: " + Asker(requester) + " asks for " + b.typeName +
                          ", bound from the scene, but scene \"" + scene_->name() + "\" has " +
                          std::to_string(paths.size()) + " of them: " + where);
    }
    b.component = found;
    // The bound type may be an interface at another address than its Component, and Resolve casts
    // the void pointer straight back to that type, so the cast's result must be stored, not
    // `found`.
    b.instance = b.cast(found);
    b.state = State::Injecting;
    try {
        Inject(*found);
    } catch (...) {
        b.state = State::Empty;
        b.instance = nullptr;
        b.component = nullptr;
        throw;
    }
    b.order = nextOrder_++;
    b.state = State::Ready;
    return b.instance;
}

void Container::Inject(Component& component) {
    auto it = injected_.find(&component);
    // An entry of a component that has gone (and whose address is reused) does not count.
    if (it != injected_.end() && it->second.life.lock() == component.Life())
        return;
    const ComponentType* type = ComponentRegistry::Instance().Find(component.TypeName());
    if (!type)
        throw WiringError("wiring error: component type " + std::string(component.TypeName()) +
                          " on " + component.gameObject().Path() +
                          " is not registered (TELLER_REGISTER_COMPONENT)");
    // Dead entries are swept only when the size is a multiple of 64 above 64, so first at 128,
    // then at 192, which spares most calls the walk.
    if (injected_.size() > 64 && injected_.size() % 64 == 0)
        std::erase_if(injected_, [](const auto& e) {
            return e.second.life.expired() || !e.second.life.lock()->alive;
        });
    // Entered before Construct runs, so a component reached again through a cycle returns at once
    // instead of recursing.
    injected_[&component] = Injection{component.Life(), false};
    if (type->inject) {
        try {
            type->inject(component, *this);
        } catch (...) {
            // Forgotten again, so that a later Inject retries it.
            injected_.erase(&component);
            throw;
        }
    }
    // Looked up anew, because Construct may have injected other components and changed the map.
    injected_[&component].done = true;
}

void Container::InjectTree(GameObject& root) {
    // Construct may add objects; walk what exists at each step.
    root.ForEachInTree([&](GameObject& o) {
        // The size is read on each pass, so components that a Construct appends to this object are
        // injected too.
        for (std::size_t i = 0; i < o.components().size(); ++i)
            Inject(*o.components()[i]);
    });
}

void Container::InjectScene() {
    if (!scene_)
        return;
    // Indexed for the same reason: a Construct may add root objects during the walk.
    for (std::size_t i = 0; i < scene_->roots().size(); ++i)
        InjectTree(*scene_->roots()[i]);
}

namespace {

// A template, because Container::Binding is private and cannot be named here, though it can be
// deduced.
template <class Binding>
InstanceInfo InfoOf(const Binding& b) {
    InstanceInfo info;
    info.typeName = b.typeName;
    info.object = b.instance;
    info.component = b.component;
    if (b.component) {
        Component* c = b.component;
        // Captures a bare pointer, as does the branch below, so `reflect` may be called only while
        // the instance lives.
        info.reflect = [c](Fields& f) { c->Reflect(f); };
    } else if (b.reflect) {
        void* o = b.instance;
        info.reflect = [o, reflect = b.reflect](Fields& f) { reflect(o, f); };
    }
    return info;
}

}  // namespace

std::vector<InstanceInfo> Container::Instances() const {
    std::vector<const Binding*> ready;
    for (const auto& [type, b] : bindings_)
        if (b.instance && b.state != State::Creating)
            ready.push_back(&b);
    std::sort(ready.begin(), ready.end(), [](auto* a, auto* b) { return a->order < b->order; });
    std::vector<InstanceInfo> out;
    for (const Binding* b : ready)
        out.push_back(InfoOf(*b));
    return out;
}

std::optional<InstanceInfo> Container::InstanceNamed(std::string_view typeName) const {
    const Binding* first = nullptr;
    // One pass keeps the match with the lowest number, without sorting; parents are not searched.
    for (const auto& [type, b] : bindings_)
        if (b.instance && b.state != State::Creating && b.typeName == typeName &&
            (!first || b.order < first->order))
            first = &b;
    if (!first)
        return std::nullopt;
    return InfoOf(*first);
}

}  // namespace teller::di
