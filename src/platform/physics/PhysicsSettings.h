#pragma once
// PhysicsSettings: a scene's physics set-up, authored with the scene.
//
// When it becomes enabled it sets the world's gravity and collision matrix: every pair of layers
// collides except the pairs listed in `ignoredLayerPairs`. Put one on a scene object:
//
//     "PhysicsSettings": { "gravity": [0, -9.81, 0],
//                          "ignoredLayerPairs": [ { "a": 3, "b": 4 } ] }

#include <vector>

#include "platform/scene/Component.h"

namespace teller {

class PhysicsWorld;

struct LayerPair {
    int a = 0;
    int b = 0;
    void Reflect(Fields& f) {
        f("a", a);
        f("b", b);
    }
};

class PhysicsSettings : public Component {
public:
    TELLER_COMPONENT(PhysicsSettings)
    Vec3 gravity{0, -9.81f, 0};
    std::vector<LayerPair> ignoredLayerPairs;

    void Reflect(Fields& f) override;
    void ApplyTo(PhysicsWorld& world) const;

protected:
    void OnEnable() override;
};

}  // namespace teller
