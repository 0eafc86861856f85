#pragma once
// Screen: the size of what the game is drawn on, in pixels, set by the device backend.
// Headless runs keep the interface's reference size.

#include "platform/base/Math.h"

namespace teller {

struct Screen {
    int width = 1080;
    int height = 1920;
    float dpi = 400;  // pixels per inch, for touch-target sizes
    Vec2 size() const { return {static_cast<float>(width), static_cast<float>(height)}; }
};

}  // namespace teller
