#pragma once
// Graphic: what Image and Text share: a colour (its alpha is the opacity) and the raycast flag.
//
// A graphic takes pointers (blocks what lies under it and passes presses to the nearest button
// or other handler on its object or above it) while it is enabled, its object is active, it is a
// raycast target and its alpha is above 0, and while its element is not scaled away. A fully
// transparent graphic therefore lets pointers through; turn raycastTarget off to let them through
// a visible one (labels do this by default).

#include "platform/base/Color.h"
#include "platform/runtime/AlphaTarget.h"
#include "platform/scene/Component.h"

namespace teller {

class RectTransform;
class UiDrawContext;

class Graphic : public Component, public AlphaTarget {
public:
    Color color = Color::White();
    bool raycastTarget = true;

    void Reflect(Fields& f) override;

    // Fades (TweenSystem::Fade) go through these.
    float alpha() const override { return color.a; }
    void SetAlpha(float a) override { color.a = a; }
    // The element's RectTransform (on the same object), or null.
    RectTransform* rectTransform() const;
    // Whether it takes part in pointer picking now (scale aside).
    bool catchesPointers() const { return isActiveAndEnabled() && raycastTarget && color.a > 0; }
    // Adds what it shows to the frame's interface list, in its RectTransform's rectangle
    // (called only when it has one, is not scaled away and is not fully transparent).
    virtual void Draw(UiDrawContext& ui) const;
};

}  // namespace teller
