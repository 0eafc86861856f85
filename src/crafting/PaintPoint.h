#pragma once
// PaintPoint: one spot of the card that counts as painted once the pointer passes over it.
//
// Part of the card template, switched off there; the paint stage switches the card's points on
// for its run. Its collider (a trigger just above the card's face) hears the pointer enter:
// the point tells the stage and switches itself off, so it counts once.

#include "platform/input/PointerListener.h"
#include "platform/scene/Component.h"

namespace teller {

class PaintStage;

class PaintPoint : public Component, public PointerListener {
public:
    TELLER_COMPONENT(PaintPoint)

    void Construct(PaintStage& paintStage);

    void OnPointerEnter(const PointerEvent&) override;

private:
    PaintStage* paintStage = nullptr;
};

}  // namespace teller
