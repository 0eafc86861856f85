#pragma once
// DragArea: an interface handler for an area that reads presses and drags (a swipe pad, a
// look-around zone).
//
// The area is its element's own rectangle; it needs no graphic. One pointer holds it at a time:
// OnAreaPress hears the press, OnAreaDrag each move of that pointer wherever it goes meanwhile
// (UiPointer::delta is the movement since its previous event), OnAreaRelease its release. Other
// presses in the area are taken and ignored. A class that derives from it calls Let() in its
// OnDisable, since a disabled handler hears no more of its pointer.

#include "platform/ui/UiPointerHandler.h"

namespace teller {

class DragArea : public UiPointerHandler {
public:
    bool catchesInOwnRect() const override { return true; }
    bool isHeld() const { return pointerId_ >= 0; }

    void OnUiPointerDown(const UiPointer& p) override;
    void OnUiPointerMove(const UiPointer& p) override;
    void OnUiPointerUp(const UiPointer& p) override;

protected:
    virtual void OnAreaPress(const UiPointer&) {}
    virtual void OnAreaDrag(const UiPointer&) {}
    virtual void OnAreaRelease(const UiPointer&) {}
    // Forgets the pointer that holds the area.
    void Let() { pointerId_ = -1; }

private:
    int pointerId_ = -1;
};

}  // namespace teller
