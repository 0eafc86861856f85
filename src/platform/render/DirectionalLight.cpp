/*
 * Registers the light as a component, exposes its fields by name and checks the shadow map size.
 */
#include "platform/render/DirectionalLight.h"

#include "platform/di/ComponentRegistry.h"
#include "platform/reflect/FieldErrors.h"

namespace teller {

TELLER_REGISTER_COMPONENT(DirectionalLight);

void DirectionalLight::Reflect(Fields& f) {
    f("color", color);
    f("intensity", intensity);
    f("ambientSky", ambientSky);
    f("ambientGround", ambientGround);
    f("shadows", shadows);
    f("shadowStrength", shadowStrength);
    f("shadowDistance", shadowDistance);
    f("shadowMapSize", shadowMapSize);
}

void DirectionalLight::Validate(FieldErrors& errors) const {
    // Cost grows with the square of the side: 4096 has sixteen times the texels of the default
    // 1024.
    errors.RequireWithin("shadowMapSize", shadowMapSize, 64, 4096);
}

}  // namespace teller
