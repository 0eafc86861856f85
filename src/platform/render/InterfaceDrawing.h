#pragma once
// InterfaceDrawing: turns the scene's on-screen interface (ui/ canvases with their images and
// labels) into a ScreenDrawList, back to front as ui/DrawOrder.h orders it.
//
// Images become rectangles in their RectTransform's rectangle, placed on screen by its
// LocalToScreen (so scale, rotation and tweens apply), with colour and opacity, rounded corners,
// the sprite's part of its texture, and their fill. Labels are laid out in their rectangle with
// the font and alignment they ask for. Elements scaled away or fully transparent are left out.
// The renderer calls it every frame; pictures and faces are found by path through `assets`.

#include <functional>
#include <memory>
#include <string>

#include "platform/render/Font.h"
#include "platform/render/ScreenDrawList.h"
#include "platform/render/Texture.h"

namespace teller {

class Scene;

struct InterfaceAssets {
    // The texture at an asset path, or null when there is none (the image draws plain).
    std::function<std::shared_ptr<Texture>(const std::string& path)> texture;
    // The face at an asset path; empty for the default face, or its bold variant.
    std::function<Font&(const std::string& path, bool bold)> font;
};

void DrawInterface(const Scene& scene, const InterfaceAssets& assets, ScreenDrawList& out);

}  // namespace teller
