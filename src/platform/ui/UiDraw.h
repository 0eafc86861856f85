#pragma once
// UiDrawContext: what a widget draws with. Each Graphic adds its own quads to the frame's
// interface list in Draw; the renderer only sees the list, so a new widget never touches it.
//
//     void Badge::Draw(UiDrawContext& ui) const {
//         ScreenRect r;
//         r.size = rectTransform()->rect().size;
//         r.toScreen = UiDrawContext::Placement(*rectTransform(), rectTransform()->rect().min);
//         ui.out.AddRect(r);
//     }

#include <memory>
#include <string>

#include <glm/mat3x3.hpp>

#include "platform/render/Font.h"
#include "platform/render/ScreenDrawList.h"
#include "platform/render/Texture.h"

namespace teller {

class Engine;
class Renderer;
class RectTransform;

class UiDrawContext {
public:
    UiDrawContext(Engine& engine, Renderer& renderer, ScreenDrawList& out)
        : out(out), engine_(engine), renderer_(renderer) {}

    ScreenDrawList& out;
    // The picture at an asset path, or null when there is none (the image draws plain).
    std::shared_ptr<Texture> TextureAt(const std::string& path);
    // The face at an asset path; empty for the default face, or its bold variant.
    Font& FontAt(const std::string& path, bool bold);

    // The element's local units to screen pixels, as a 2D placement of its rectangle's corner.
    static glm::mat3 Placement(const RectTransform& rect, Vec2 localMin);

private:
    Engine& engine_;
    Renderer& renderer_;
};

}  // namespace teller
