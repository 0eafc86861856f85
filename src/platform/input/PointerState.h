#pragma once
// PointerState: what is known about one pointer right now, for drag-based features (painting,
// dragging objects) that read pointers instead of listening to events.
//
// A released pointer stays readable for the rest of the frame in which it was released
// (pressed false, releasedThisFrame true) and is gone from the next frame on.

#include "platform/base/Math.h"

namespace teller {

struct PointerState {
    int id = 0;
    Vec2 position{0};              // the latest position, screen pixels
    Vec2 positionAtFrameStart{0};  // where it was when this frame's input began
    Vec2 pressPosition{0};         // where it went down
    bool pressed = false;
    bool pressedThisFrame = false;
    bool releasedThisFrame = false;
    // Its press was taken by the on-screen interface, so the scene does not see this gesture.
    bool overInterface = false;
};

}  // namespace teller
