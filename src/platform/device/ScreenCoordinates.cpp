/*
 * Maps window and touch positions to drawable pixels by scaling them and flipping y, and sizes a
 * 9:16 window.
 */
#include "platform/device/ScreenCoordinates.h"

#include <algorithm>

namespace teller {

Vec2 WindowPointToScreen(Vec2 windowPoint, Vec2 windowSize, Vec2 drawableSize) {
    if (windowSize.x <= 0 || windowSize.y <= 0)
        return {0, 0};
    const Vec2 scale = drawableSize / windowSize;
    return {windowPoint.x * scale.x, (windowSize.y - windowPoint.y) * scale.y};
}

Vec2 TouchPointToScreen(Vec2 normalized, Vec2 drawableSize) {
    return {normalized.x * drawableSize.x, (1.0f - normalized.y) * drawableSize.y};
}

// A usable area of 1440 x 860 allows min(160, 53, 120, 120) = 53 steps, giving 477 x 848.
glm::ivec2 PhoneWindowSize(glm::ivec2 usable, glm::ivec2 largest) {
    // Whole steps of 9 x 16 keep the shape exact.
    const int steps =
        std::max(10, std::min({usable.x / 9, usable.y / 16, largest.x / 9, largest.y / 16}));
    return {steps * 9, steps * 16};
}

}  // namespace teller
