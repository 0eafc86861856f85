#pragma once
// di::Container: the single instances that the game's classes receive through Construct.
//
// Each binding gives one object per container, made on first request (lazily):
//
//     container.BindNew<Wallet>();        // a plain object the container creates: with a
//                                         // constructor taking the Container& if it has one,
//                                         // else the default one; then its Construct is called
//     container.BindFromScene<Spawner>(); // the one Spawner component of the container's scene,
//                                         // inactive objects included; injected before it is
//                                         // handed out, unless its injection is under way
//     container.BindInstance(service);    // an object made and kept by someone else
//
// Resolve<T>() looks in this container, then in its parent, and so on. A type nobody binds, a
// scene with no (or two) components of a type bound from it, or an object that needs itself to
// be created is a WiringError naming the type that asked and the type it asked for.
//
// Injection (Inject.h) calls a class's public `Construct(...)`, whose parameters are found from its
// signature: `T&` (or `const T&`), `T*`, or `Ref<T>` for a component. Two objects may ask for each
// other in their Construct: an object under injection is handed out as it is, so the pair
// resolves (a plain object is stored before its Construct runs).
//
// Plain objects are destroyed with their container, in the reverse of the order in which they
// became ready, so an object goes before the services its Construct was given.

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/reflect/Fields.h"
#include "platform/reflect/TypeName.h"
#include "platform/scene/Scene.h"

namespace teller::di {

class Container;

class WiringError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Calls `object.Construct(...)` with services resolved from `container`; does nothing for a class
// without Construct. Defined in Inject.h.
template <class T>
void CallConstruct(T& object, Container& container);

// A created or found instance, for play scripts and debug dumps.
struct InstanceInfo {
    std::string typeName;
    void* object = nullptr;
    Component* component = nullptr;        // set when the instance is a scene component
    std::function<void(Fields&)> reflect;  // empty when the type lists no fields
};

class Container {
public:
    explicit Container(Container* parent = nullptr, Scene* scene = nullptr);
    ~Container();
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    Container* parent() const { return parent_; }
    Scene* scene() const { return scene_; }

    template <class T>
    void BindNew() {
        static_assert(std::is_constructible_v<T, Container&> || std::is_default_constructible_v<T>,
                      "BindNew<T> needs T() or T(di::Container&)");
        Binding& b = Add(typeid(T), TypeNameOf<T>(), Source::New);
        b.make = [](Container& c) -> std::shared_ptr<void> {
            if constexpr (std::is_constructible_v<T, Container&>)
                return std::make_shared<T>(c);
            else
                return std::make_shared<T>();
        };
        b.construct = [](void* object, Container& c) {
            CallConstruct(*static_cast<T*>(object), c);
        };
        b.reflect = ReflectOf<T>();
    }

    template <class T>
    void BindFromScene() {
        static_assert(std::is_polymorphic_v<T>,
                      "BindFromScene<T> needs a component type, or an interface one implements");
        Binding& b = Add(typeid(T), TypeNameOf<T>(), Source::Scene);
        b.find = [](Container& c, Component*& found) -> std::vector<std::string> {
            std::vector<std::string> paths;
            for (Component* component : c.scene_->FindComponents<Component>(true)) {
                if (!dynamic_cast<T*>(component))
                    continue;
                if (!found)
                    found = component;
                paths.push_back(component->gameObject().Path());
            }
            return paths;
        };
        b.cast = [](Component* c) -> void* { return static_cast<void*>(dynamic_cast<T*>(c)); };
    }

    template <class T>
    void BindInstance(T& instance) {
        Binding& b = Add(typeid(T), TypeNameOf<T>(), Source::Instance);
        b.instance = &instance;
        b.state = State::Ready;
        b.order = nextOrder_++;
        if constexpr (std::is_base_of_v<Component, T>)
            b.component = &instance;
        b.reflect = ReflectOf<T>();
    }

    // Bound here or in a parent.
    template <class T>
    bool IsBound() const {
        for (const Container* c = this; c; c = c->parent_)
            if (c->bindings_.count(typeid(T)))
                return true;
        return false;
    }

    // The single instance of T; `requester` names who asks, for messages.
    template <class T>
    T& Resolve(std::string_view requester = {}) {
        return *static_cast<T*>(ResolveErased(typeid(T), TypeNameOf<T>(), requester));
    }

    // Runs a component's Construct (through the component registry), once per component.
    void Inject(Component& component);
    // Every component of the tree, parents before children.
    void InjectTree(GameObject& root);
    // Every component of the container's scene.
    void InjectScene();

    // This container's instances made or found so far, in the order they became ready.
    std::vector<InstanceInfo> Instances() const;
    // The first of them (in that order) whose type name is `typeName`, without listing the rest.
    std::optional<InstanceInfo> InstanceNamed(std::string_view typeName) const;
    // Grows with every instance that becomes ready, so a lookup among them can be kept.
    std::uint64_t instancesMade() const { return static_cast<std::uint64_t>(nextOrder_); }

private:
    enum class Source { New, Scene, Instance };
    enum class State { Empty, Creating, Injecting, Ready };
    struct Binding {
        std::string typeName;
        Source source = Source::New;
        std::function<std::shared_ptr<void>(Container&)> make;
        std::function<void(void*, Container&)> construct;
        std::function<std::vector<std::string>(Container&, Component*&)> find;
        std::function<void*(Component*)> cast;
        std::function<void(void*, Fields&)> reflect;
        std::shared_ptr<void> owned;
        void* instance = nullptr;
        Component* component = nullptr;
        State state = State::Empty;
        std::size_t order = 0;
    };
    struct Injection {
        std::weak_ptr<::teller::detail::Life> life;
        bool done = false;
    };

    template <class T>
    static std::function<void(void*, Fields&)> ReflectOf() {
        if constexpr (requires(T & t, Fields & f) { t.Reflect(f); })
            return [](void* o, Fields& f) { static_cast<T*>(o)->Reflect(f); };
        else
            return {};
    }

    Binding& Add(std::type_index type, std::string typeName, Source source);
    void* ResolveErased(std::type_index type, const std::string& typeName,
                        std::string_view requester);
    void* Obtain(Binding& binding, std::string_view requester);

    Container* parent_;
    Scene* scene_;
    std::unordered_map<std::type_index, Binding> bindings_;
    std::unordered_map<const Component*, Injection> injected_;
    std::size_t nextOrder_ = 0;
};

}  // namespace teller::di

#include "platform/di/Inject.h"
