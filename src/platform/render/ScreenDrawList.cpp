/*
 * Turns rectangles and laid-out text into one ordered list of quads with their corners already in
 * screen pixels. Both kinds pass through the same local-to-screen matrix, and elements that would
 * show nothing are dropped before they reach the list.
 */
#include "platform/render/ScreenDrawList.h"

#include <cmath>

namespace teller {

namespace {

Vec2 Apply(const glm::mat3& m, Vec2 p) {
    // The third component of 1 brings in the matrix's translation column.
    return Vec2(m * glm::vec3(p, 1));
}

}  // namespace

glm::mat3 ScreenPlacement(Vec2 position, float rotationDegrees, Vec2 scale) {
    const float a = glm::radians(rotationDegrees);
    const float c = std::cos(a), s = std::sin(a);
    glm::mat3 m(1);
    // glm matrices are indexed by column, so m[0] is where the local x axis lands. With 90 degrees
    // and scale (2, 1), local (1, 0) goes to (0, 2) plus the position.
    m[0] = glm::vec3(c * scale.x, s * scale.x, 0);
    m[1] = glm::vec3(-s * scale.y, c * scale.y, 0);
    m[2] = glm::vec3(position, 1);
    return m;
}

void ScreenDrawList::AddRect(const ScreenRect& rect) {
    if (rect.size.x <= 0 || rect.size.y <= 0 || rect.color.a <= 0)
        return;
    if (rect.fill != FillMethod::None && rect.fillAmount <= 0)
        return;
    ScreenQuad q;
    q.kind = ScreenQuadKind::Shape;
    const Vec2 s = rect.size;
    q.corners[0] = Apply(rect.toScreen, {0, 0});
    q.corners[1] = Apply(rect.toScreen, {s.x, 0});
    q.corners[2] = Apply(rect.toScreen, {s.x, s.y});
    q.corners[3] = Apply(rect.toScreen, {0, s.y});
    q.uvMin = rect.uvMin;
    q.uvMax = rect.uvMax;
    q.size = s;
    q.color = rect.color;
    // A radius can't pass half the shorter side: 200 on a 600 x 300 panel becomes 150.
    q.cornerRadius = std::min(rect.cornerRadius, std::min(s.x, s.y) * 0.5f);
    q.fill = rect.fill;
    q.fillAmount = rect.fillAmount;
    q.fillOrigin = rect.fillOrigin;
    q.fillClockwise = rect.fillClockwise;
    q.texture = rect.texture;
    quads_.push_back(std::move(q));
}

void ScreenDrawList::AddText(Font& font, std::string_view utf8, const TextStyle& style, Vec2 box,
                             const glm::mat3& toScreen, Color color) {
    if (color.a <= 0 || utf8.empty())
        return;
    const TextLayout layout = LayoutText(font, utf8, style, box);
    const std::shared_ptr<Texture>& atlas = font.atlas();
    // One quad per glyph, with corners in the same order as in AddRect.
    for (const GlyphQuad& g : layout.quads) {
        ScreenQuad q;
        q.kind = ScreenQuadKind::Text;
        q.corners[0] = Apply(toScreen, g.min);
        q.corners[1] = Apply(toScreen, {g.max.x, g.min.y});
        q.corners[2] = Apply(toScreen, g.max);
        q.corners[3] = Apply(toScreen, {g.min.x, g.max.y});
        q.uvMin = g.uvMin;
        q.uvMax = g.uvMax;
        q.size = g.max - g.min;
        q.color = color;
        q.texture = atlas;
        quads_.push_back(std::move(q));
    }
}

}  // namespace teller
