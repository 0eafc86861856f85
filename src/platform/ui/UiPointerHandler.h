#pragma once
// UiPointerHandler: a component of the interface that reacts to pointers (buttons, joysticks).
//
// A press lands on the topmost element under the pointer that catches pointers (see Graphic.h);
// the nearest enabled handler on that element's object or above it gets the press and then the
// pointer's moves and its release, wherever the pointer goes meanwhile. `over` says whether that
// handler is still the one under the pointer. A handler that is disabled or switched off while
// it holds a pointer hears nothing more of it and should forget it in OnDisable.

#include "platform/base/Math.h"

namespace teller {

struct UiPointer {
    int id = 0;
    Vec2 position{0};       // screen pixels
    Vec2 pressPosition{0};  // where it went down
    Vec2 delta{0};          // movement since this pointer's previous event, pixels
    bool over = false;
};

class UiPointerHandler {
public:
    virtual ~UiPointerHandler() = default;
    virtual void OnUiPointerDown(const UiPointer&) {}
    virtual void OnUiPointerMove(const UiPointer&) {}
    virtual void OnUiPointerUp(const UiPointer&) {}
    // Catches presses anywhere in its own element's rectangle, with or without a graphic (an
    // invisible touch area).
    virtual bool catchesInOwnRect() const { return false; }
};

}  // namespace teller
