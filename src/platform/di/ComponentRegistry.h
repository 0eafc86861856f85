#pragma once
// ComponentRegistry: the one map from a component's type name to what can be done with the type.
//
// Scene files, template copies, the container and play scripts all go through it. A component
// registers itself once, in its .cpp file:
//
//     TELLER_REGISTER_COMPONENT(ScreenFader);

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/scene/Component.h"
#include "platform/scene/Scene.h"

namespace teller {

namespace di {
class Container;
}

struct ComponentType {
    std::string name;
    std::function<std::unique_ptr<Component>()> create;
    // Calls the type's Construct with services resolved from the container; empty when the type
    // has no Construct.
    std::function<void(Component&, di::Container&)> inject;
    // The first component of exactly this type in the scene's tree order, inactive objects
    // included; found through the scene's list of the type, not a walk over every component.
    Component* (*firstIn)(const Scene& scene) = nullptr;
};

class ComponentRegistry {
public:
    static ComponentRegistry& Instance();

    void Add(ComponentType type);
    const ComponentType* Find(std::string_view name) const;
    const std::map<std::string, ComponentType, std::less<>>& types() const { return types_; }

    template <class T>
    static bool Register();

private:
    std::map<std::string, ComponentType, std::less<>> types_;
};

}  // namespace teller

#include "platform/di/Inject.h"

namespace teller {

template <class T>
bool ComponentRegistry::Register() {
    ComponentType type;
    type.name = std::string(T::kTypeName);
    type.create = [] { return std::make_unique<T>(); };
    type.inject = di::MakeInjector<T>();
    type.firstIn = [](const Scene& scene) -> Component* {
        return scene.FindComponentWhere<T>([](const T& c) { return c.TypeName() == T::kTypeName; });
    };
    Instance().Add(std::move(type));
    return true;
}

}  // namespace teller

#define TELLER_REGISTER_COMPONENT_CAT2(a, b) a##b
#define TELLER_REGISTER_COMPONENT_CAT(a, b) TELLER_REGISTER_COMPONENT_CAT2(a, b)
#define TELLER_REGISTER_COMPONENT(Type)                                                           \
    [[maybe_unused]] static const bool TELLER_REGISTER_COMPONENT_CAT(kRegistered_, __COUNTER__) = \
        ::teller::ComponentRegistry::Register<Type>()
