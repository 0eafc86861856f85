#pragma once
// Screen: the size of what the game is drawn on, in pixels, set by the device backend.
// Headless runs keep the interface's reference size.

#include "platform/base/Math.h"

namespace teller {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

struct Screen {
    int width = 1080;
    int height = 1920;
    float dpi = 400;  // pixels per inch, for touch-target sizes
    ScreenOrientation orientation = ScreenOrientation::Portrait;
    bool autorotateToPortrait = true;
    bool autorotateToPortraitUpsideDown = true;
    bool autorotateToLandscapeLeft = false;
    bool autorotateToLandscapeRight = false;
    Vec2 size() const { return {static_cast<float>(width), static_cast<float>(height)}; }
};

}  // namespace teller
