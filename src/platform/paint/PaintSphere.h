#pragma once
// PaintSphere: a brush that paints every texel of a surface whose point lies inside a sphere.
//
// `radius` is in world units. Inside `hardness` × radius the brush paints at full strength; from
// there it fades smoothly to nothing at the radius (hardness 1: a hard edge). Each texel moves
// towards the brush's target by strength × the channel's weight (`channelWeights` is r, g, b, a),
// so a weight of 0 leaves that channel alone. The target is the brush's colour (blend `Color`),
// or its texture read at the texel's own UV and tinted by the colour (blend `Texture`): painting
// with a texture uncovers that picture on the surface, wherever the mesh's UVs put it.
//
// The brush paints through a ScreenHitInput on its object; switching the object off stops it.

#include <cmath>
#include <memory>

#include "platform/render/Texture.h"
#include "platform/scene/Component.h"

namespace teller {

enum class PaintBlend { Color, Texture };

class PaintSphere : public Component {
public:
    TELLER_COMPONENT(PaintSphere)

    float radius = 0.05f;
    float hardness = 0.5f;
    Color color = Color::White();
    Vec4 channelWeights{1, 1, 1, 1};
    PaintBlend blend = PaintBlend::Color;
    Asset<Texture> texture;  // read by blend Texture

    void Reflect(Fields& f) override;

    // Replace what lies under the brush by `picture` (tinted by `tint`), channel by channel.
    void SetTextureBlend(Asset<Texture> picture, Color tint, Vec4 weights);
    // Paint with a plain colour.
    void SetColorBlend(Color paint, Vec4 weights);

    // Strength at `distance` from the stroke, 0..1.
    float StrengthAt(float distance) const;
    // The same from the squared distance, taking no root where the brush is at full strength.
    float StrengthAtSquared(float distance2) const { return falloff().AtSquared(distance2); }

    // The strength curve with its constants worked out once, for the many texels of a stroke.
    struct Falloff {
        float radius = 0;
        float hardness = 0;       // clamped to 0..1
        float fullStrength2 = 0;  // squared distance within which the strength is 1
        float AtSquared(float distance2) const {
            if (distance2 <= fullStrength2 && radius > 0)
                return 1;
            const float distance = std::sqrt(distance2);
            if (radius <= 0 || distance > radius)
                return 0;
            const float t = distance / radius;
            if (t <= hardness || hardness >= 1)
                return 1;
            const float s = (t - hardness) / (1 - hardness);
            return 1 - s * s * (3 - 2 * s);
        }
    };
    Falloff falloff() const;
};

}  // namespace teller

TELLER_ENUM(teller::PaintBlend, "Color", "Texture");
