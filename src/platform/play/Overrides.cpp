/*
 * Splits an override path at its first dot into a component type and a field path, then writes the
 * value through the inspector to each matching component in the scene's object trees and
 * templates.
 */
#include "platform/play/Overrides.h"

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace teller {

InspectValue ToInspectValue(const PlayValue& v) {
    struct Visitor {
        InspectValue operator()(std::monostate) const { return std::monostate{}; }
        InspectValue operator()(bool b) const { return b; }
        InspectValue operator()(long long i) const { return static_cast<std::int64_t>(i); }
        InspectValue operator()(double d) const { return d; }
        InspectValue operator()(const std::string& s) const { return s; }
    };
    return std::visit(Visitor{}, v.value);
}

int ApplyOverride(Scene& scene, const std::string& path, const PlayValue& value) {
    // "Lamp.light.range" gives type Lamp and rest light.range; without a dot the rest is empty.
    const auto dot = path.find('.');
    const std::string type = path.substr(0, dot);
    const std::string rest = dot == std::string::npos ? std::string() : path.substr(dot + 1);
    const InspectValue written = ToInspectValue(value);
    int count = 0;
    auto apply = [&](GameObject& object) {
        object.ForEachInTree([&](GameObject& o) {
            for (const auto& component : o.components()) {
                if (component->TypeName() != type)
                    continue;
                Write(InspectRoot::Of(*component), rest, written);
                ++count;
            }
        });
    };
    for (const auto& root : scene.roots())
        apply(*root);
    for (const auto& t : scene.templates())
        apply(*t);
    // Zero tells the caller that the scene has no such component, which is no error here; when
    // Write throws, components written before it keep the new value.
    return count;
}

}  // namespace teller
