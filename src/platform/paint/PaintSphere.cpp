/*
 * Stores a round brush's settings and works out how strongly it paints at a distance from the
 * stroke. The two setters switch between plain colour and picture; radius and hardness shape the
 * fade.
 */
#include "platform/paint/PaintSphere.h"

#include <algorithm>
#include <cmath>

#include "platform/di/ComponentRegistry.h"

namespace teller {

TELLER_REGISTER_COMPONENT(PaintSphere);

void PaintSphere::Reflect(Fields& f) {
    f("radius", radius);
    f("hardness", hardness);
    f("color", color);
    f("channelWeights", channelWeights);
    f("blend", blend);
    f("texture", texture);
}

void PaintSphere::SetTextureBlend(Asset<Texture> picture, Color tint, Vec4 weights) {
    blend = PaintBlend::Texture;
    texture = std::move(picture);
    color = tint;
    channelWeights = weights;
}

void PaintSphere::SetColorBlend(Color paint, Vec4 weights) {
    blend = PaintBlend::Color;
    color = paint;
    channelWeights = weights;
}

float PaintSphere::StrengthAt(float distance) const {
    if (radius <= 0 || distance > radius)
        return 0;
    const float t = distance / radius;
    const float hard = std::clamp(hardness, 0.0f, 1.0f);
    // t is at most 1 here, so past this test hard is below 1 and the division cannot be by zero.
    if (t <= hard || hard >= 1)
        return 1;
    // With radius 0.05, hardness 0.5 and distance 0.0375, t is 0.75, s is 0.5 and the strength is
    // 0.5.
    const float s = (t - hard) / (1 - hard);
    return 1 - s * s * (3 - 2 * s);
}

PaintSphere::Falloff PaintSphere::falloff() const {
    const float hard = std::clamp(hardness, 0.0f, 1.0f);
    const float full = hard * radius;
    return {radius, hard, full * full};
}

}  // namespace teller
