/*
 * Turns queued device events into the current frame's events, and maps top-left coordinates to
 * bottom-left screen pixels.
 */
#include "platform/device/DeviceInput.h"

namespace teller {

void DeviceInput::OnInput(Engine&) {
    // The swap drops last frame's events and lets the two vectors reuse their storage.
    pointers_.swap(queuedPointers_);
    queuedPointers_.clear();
    if (!pointers_.empty())
        lastPosition_ = pointers_.back().position;
    // Handlers may type more (a test, a bot): those wait for the next frame.
    const std::vector<char32_t> keys = std::move(queuedKeys_);
    queuedKeys_.clear();
    for (const char32_t key : keys)
        keyTyped.Raise(key);
}

Vec2 WindowPointToScreen(Vec2 windowPoint, Vec2 windowSize, Vec2 drawableSize) {
    if (windowSize.x <= 0 || windowSize.y <= 0)
        return {0, 0};
    const Vec2 scale = drawableSize / windowSize;
    // With a 100 x 200 window and a 200 x 400 drawable, (10, 50) becomes (20, 300).
    return {windowPoint.x * scale.x, (windowSize.y - windowPoint.y) * scale.y};
}

Vec2 TouchPointToScreen(Vec2 normalized, Vec2 drawableSize) {
    return {normalized.x * drawableSize.x, (1.0f - normalized.y) * drawableSize.y};
}

}  // namespace teller
