#pragma once
// Conversions from a window's coordinates (origin top-left, y down) to screen pixels (origin
// bottom-left, y up), as the input system and the camera count them.

#include "platform/base/Math.h"

namespace teller {

// A point in window units, given the window's size and its drawable size in pixels (they
// differ on high-density displays).
Vec2 WindowPointToScreen(Vec2 windowPoint, Vec2 windowSize, Vec2 drawableSize);
// A touch point given as fractions of the window, 0..1.
Vec2 TouchPointToScreen(Vec2 normalized, Vec2 drawableSize);

// The largest phone-shaped (9:16) window, in whole window units, that fits in `usable` and is
// no larger than `largest`; never below 90 x 160.
glm::ivec2 PhoneWindowSize(glm::ivec2 usable, glm::ivec2 largest = {1080, 1920});

}  // namespace teller
