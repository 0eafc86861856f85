#pragma once
// Brush: the paint stage's brush in the scene: the screen-hit input that turns touches into hits
// on the card and the paint sphere it paints with. It has no behaviour of its own; the paint
// stage sets the sphere's blend and switches the brush's object on and off.

#include "platform/scene/Component.h"

namespace teller {

class PaintSphere;
class ScreenHitInput;

class Brush : public Component {
public:
    TELLER_COMPONENT(Brush)

    void Reflect(Fields& f) override;
    // Left empty: the paint stage's design decides the colour.
    void SetColor(Color) {}

    Ref<ScreenHitInput> screenHitInput;
    Ref<PaintSphere> paintSphere;
};

}  // namespace teller
