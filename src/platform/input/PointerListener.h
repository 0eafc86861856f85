#pragma once
// PointerListener: a component that wants to know about pointers on its object's collider.
//
// Implement it on a component of the collider's object (or of an ancestor: the nearest object
// from the collider upwards that has listeners receives the events) and override what you need:
//
//     class PaintPoint : public Component, public PointerListener {
//         void OnPointerEnter(const PointerEvent&) override { ... }
//     };
//
// Only pressed pointers count, and only gestures that began outside the on-screen interface. A
// press on a collider gives Enter then Down; a pressed pointer that moves onto a collider gives
// Enter, and off it Exit; the release (or a cancel) gives Exit to the object under it and Up to
// the object the pointer went down on. Listeners that are disabled, or whose object is inactive,
// are skipped.

#include "platform/input/PointerEvent.h"

namespace teller {

class PointerListener {
public:
    virtual ~PointerListener() = default;
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerEnter(const PointerEvent&) {}
    virtual void OnPointerExit(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
};

}  // namespace teller
