#include "platform/di/InspectRoots.h"

namespace teller::di {

std::optional<InspectRoot> FindInspectRoot(const Container* container, Scene* scene,
                                           std::string_view name) {
    for (const Container* c = container; c; c = c->parent())
        for (const InstanceInfo& info : c->Instances())
            if (info.typeName == name) {
                if (info.component)
                    return InspectRoot::Of(*info.component);
                return InspectRoot{info.typeName, info.reflect, nullptr, nullptr};
            }
    if (!scene)
        return std::nullopt;
    // The first in the tree, inactive objects included; play scripts ask this every frame.
    for (Component* c : scene->FindComponents<Component>(true))
        if (c->TypeName() == name)
            return InspectRoot::Of(*c);
    if (GameObject* o = scene->FindObject(name))
        return InspectRoot::Of(*o);
    return std::nullopt;
}

}  // namespace teller::di
