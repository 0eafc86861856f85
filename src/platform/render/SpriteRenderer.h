#pragma once
// SpriteRenderer: a flat picture in the world, such as a dotted guide line on the card.
//
// The sprite lies in its object's x-y plane, centred, `size` metres wide and high, seen from
// both sides; `tiling` repeats the picture across it (a dotted line: one dot, tiled along x).
// Sprites blend over the scene, sorted by `sortingOrder` and then back to front; `alpha` is the
// colour's opacity, what fade tweens drive.

#include "platform/base/Color.h"
#include "platform/base/Math.h"
#include "platform/render/Texture.h"
#include "platform/runtime/AlphaTarget.h"
#include "platform/scene/Component.h"

namespace teller {

class SpriteRenderer : public Component, public AlphaTarget {
public:
    TELLER_COMPONENT(SpriteRenderer)

    Asset<Texture> sprite;  // empty: a plain rectangle of the colour
    Color color = Color::White();
    Vec2 size{1, 1};
    Vec2 tiling{1, 1};
    int sortingOrder = 0;
    bool billboard = false;  // turn to face the camera

    void Reflect(Fields& f) override;

    float alpha() const override { return color.a; }
    void SetAlpha(float a) override { color.a = a; }

protected:
    // A tiled picture repeats across the sprite, so its texture wraps.
    void OnCreate() override;
};

}  // namespace teller
