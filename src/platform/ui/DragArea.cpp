/*
 * Lets the first pointer pressed in the area hold it, and passes on only that pointer's events
 * until release.
 */
#include "platform/ui/DragArea.h"

namespace teller {

void DragArea::OnUiPointerDown(const UiPointer& p) {
    if (isHeld())
        return;
    pointerId_ = p.id;
    OnAreaPress(p);
}

void DragArea::OnUiPointerMove(const UiPointer& p) {
    if (p.id == pointerId_)
        OnAreaDrag(p);
}

void DragArea::OnUiPointerUp(const UiPointer& p) {
    if (p.id != pointerId_)
        return;
    // Freed before the callback, so isHeld() is already false inside OnAreaRelease.
    Let();
    OnAreaRelease(p);
}

}  // namespace teller
