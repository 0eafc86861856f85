#include "platform/di/InspectRoots.h"

#include "platform/di/ComponentRegistry.h"

namespace teller::di {

std::optional<InspectRoot> FindInspectRoot(const Container* container, Scene* scene,
                                           std::string_view name) {
    for (const Container* c = container; c; c = c->parent())
        if (const std::optional<InstanceInfo> info = c->InstanceNamed(name)) {
            if (info->component)
                return InspectRoot::Of(*info->component);
            return InspectRoot{info->typeName, info->reflect, nullptr, nullptr};
        }
    if (!scene)
        return std::nullopt;
    // The first in the tree, inactive objects included; play scripts ask this every frame. A
    // registered type is looked for in its own list, any other by a walk over them all.
    if (const ComponentType* type = ComponentRegistry::Instance().Find(name);
        type && type->firstIn) {
        if (Component* c = type->firstIn(*scene))
            return InspectRoot::Of(*c);
    } else {
        for (Component* c : scene->FindComponents<Component>(true))
            if (c->TypeName() == name)
                return InspectRoot::Of(*c);
    }
    if (GameObject* o = scene->FindObject(name))
        return InspectRoot::Of(*o);
    return std::nullopt;
}

}  // namespace teller::di
