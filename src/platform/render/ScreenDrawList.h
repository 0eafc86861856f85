#pragma once
// ScreenDrawList: what the interface draws on top of the scene in one frame, in order.
//
// Positions are screen pixels, origin at the bottom-left, y up. Each element is a rectangle in
// its own local pixels, (0, 0) to `size`, placed on the screen by `toScreen` (a 2D affine
// matrix: the element's scale, rotation and position), so a panel that grows keeps its rounded
// corners in proportion. The interface fills the list during the render phase, before the
// renderer (which runs last and clears the list after drawing).
//
//     ScreenRect panel;
//     panel.size = {600, 300};
//     panel.toScreen = ScreenPlacement({240, 800});
//     panel.cornerRadius = 32;
//     list.AddRect(panel);
//     list.AddText(font, "Allow", {.size = 56, .align = TextAlign::Center,
//                  .verticalAlign = TextVerticalAlign::Middle}, panel.size, panel.toScreen, white);

#include <memory>
#include <string_view>
#include <vector>

#include <glm/mat3x3.hpp>

#include "platform/base/Color.h"
#include "platform/base/Math.h"
#include "platform/render/Font.h"
#include "platform/render/Texture.h"

namespace teller {

// How an image shows only part of itself (a progress bar, a radial timer).
enum class FillMethod { None, Horizontal, Vertical, Radial360 };
// Where a fill starts: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top;
// Radial360 0 bottom, 1 right, 2 top, 3 left.

// Local pixels to screen pixels: scale, then rotate (degrees, anticlockwise), then move.
glm::mat3 ScreenPlacement(Vec2 position, float rotationDegrees = 0, Vec2 scale = Vec2(1));

struct ScreenRect {
    Vec2 size{0};
    glm::mat3 toScreen{1};
    Color color = Color::White();
    float cornerRadius = 0;            // local pixels
    std::shared_ptr<Texture> texture;  // empty: a plain colour
    Vec2 uvMin{0}, uvMax{1};
    FillMethod fill = FillMethod::None;
    float fillAmount = 1;
    int fillOrigin = 0;
    bool fillClockwise = true;
};

enum class ScreenQuadKind { Shape, Text };

// One quad as the renderer consumes it.
struct ScreenQuad {
    ScreenQuadKind kind = ScreenQuadKind::Shape;
    Vec2 corners[4];  // screen pixels: local (0,0), (w,0), (w,h), (0,h)
    Vec2 uvMin{0}, uvMax{1};
    Vec2 size{0};
    Color color;
    float cornerRadius = 0;
    FillMethod fill = FillMethod::None;
    float fillAmount = 1;
    int fillOrigin = 0;
    bool fillClockwise = true;
    std::shared_ptr<Texture> texture;
};

class ScreenDrawList {
public:
    void AddRect(const ScreenRect& rect);
    // Lays the text out in the box (0, 0)-(box) of local pixels placed by `toScreen`.
    void AddText(Font& font, std::string_view utf8, const TextStyle& style, Vec2 box,
                 const glm::mat3& toScreen, Color color);

    const std::vector<ScreenQuad>& quads() const { return quads_; }
    bool empty() const { return quads_.empty(); }
    void Clear() { quads_.clear(); }

private:
    std::vector<ScreenQuad> quads_;
};

}  // namespace teller
