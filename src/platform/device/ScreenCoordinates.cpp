#include "platform/device/ScreenCoordinates.h"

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

}  // namespace teller
