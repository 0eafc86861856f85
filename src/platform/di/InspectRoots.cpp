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
    Component* found = nullptr;
    scene->ForEachObject([&](GameObject& o) {
        for (const auto& c : o.components())
            if (!found && c->TypeName() == name)
                found = c.get();
    });
    if (found)
        return InspectRoot::Of(*found);
    if (GameObject* o = scene->FindObject(name))
        return InspectRoot::Of(*o);
    return std::nullopt;
}

}  // namespace teller::di
