#pragma once
// DirectionalLight: the scene's sun, shining along its object's forward, plus the ambient light.
//
// The renderer uses the first active light it finds. Ambient light blends from `ambientGround`
// on surfaces facing down to `ambientSky` on surfaces facing up. With shadows on, objects cast
// soft shadows over the shadow area: the casters and receivers within `shadowDistance` of the
// camera.

#include "platform/base/Color.h"
#include "platform/scene/Component.h"

namespace teller {

class DirectionalLight : public Component {
public:
    TELLER_COMPONENT(DirectionalLight)

    Color color{1, 0.97f, 0.9f, 1};
    float intensity = 0.62f;
    Color ambientSky{0.54f, 0.55f, 0.60f, 1};
    Color ambientGround{0.38f, 0.36f, 0.35f, 1};
    bool shadows = true;
    float shadowStrength = 0.6f;  // 1: shadowed surfaces get ambient light only
    float shadowDistance = 25;
    // Texels on a side of the shadow map. Software GL pays for every texel drawn each time a
    // caster moves, so a map about as fine as the 3D view's pixels is enough.
    int shadowMapSize = 1024;

    void Reflect(Fields& f) override;
    void Validate(FieldErrors& errors) const override;
};

}  // namespace teller
