/*
 * Turns a character of a TrueType font into a solid mesh. The font bytes are parsed once by
 * stb_truetype; after that a character's contours are read as curves, flattened to points in font
 * units, scaled and centred, and finally extruded into a back, a front and side walls. Points stay
 * in font units until GlyphMesh scales them by the cap height measured at construction, so letters
 * of one font keep their relative sizes.
 */
#include "platform/render/GlyphShapes.h"

#include <limits>
#include <stdexcept>

#include <stb_truetype.h>

#include "platform/base/Utf8.h"
#include "platform/render/Font.h"

namespace teller {

// The parsed info points into data instead of copying it, so the bytes must stay in place and
// unchanged for as long as info is used.
struct GlyphShapes::Face {
    std::vector<std::uint8_t> data;
    stbtt_fontinfo info{};
};

GlyphShapes::GlyphShapes(std::vector<std::uint8_t> ttf, std::string name)
    : face_(std::make_unique<Face>()), name_(std::move(name)) {
    face_->data = std::move(ttf);
    const int offset =
        face_->data.empty() ? -1 : stbtt_GetFontOffsetForIndex(face_->data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&face_->info, face_->data.data(), offset))
        throw std::runtime_error(name_ + ": not a TrueType font");
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // The top of a capital H, in font units, is the reference for scaling. Without a usable H,
    // capHeight_ keeps its initial value.
    if (stbtt_GetCodepointBox(&face_->info, 'H', &x0, &y0, &x1, &y1) && y1 > 0)
        capHeight_ = static_cast<float>(y1);
}

GlyphShapes::~GlyphShapes() = default;

bool GlyphShapes::Has(char32_t c) const {
    // Index 0 is the font's missing-glyph shape, so it counts as not having the character.
    return stbtt_FindGlyphIndex(&face_->info, static_cast<int>(c)) != 0;
}

std::vector<Outline> GlyphShapes::Outlines(char32_t c, int curveSteps) const {
    std::vector<Outline> outlines;
    stbtt_vertex* v = nullptr;
    const int count = stbtt_GetCodepointShape(&face_->info, static_cast<int>(c), &v);
    Vec2 pen(0);
    for (int i = 0; i < count; ++i) {
        const Vec2 to(v[i].x, v[i].y);
        switch (v[i].type) {
            case STBTT_vmove:
                outlines.emplace_back();
                break;
            case STBTT_vline:
                break;
            case STBTT_vcurve: {
                const Vec2 control(v[i].cx, v[i].cy);
                // Only the points between the ends are added here; the end point is pushed after
                // the switch for every segment type. With curveSteps 4, t is 0.25, 0.5 and 0.75;
                // from (0,0) to (2,0) with control (1,2), the middle one gives (1,1).
                for (int s = 1; s < curveSteps; ++s) {
                    const float t = static_cast<float>(s) / static_cast<float>(curveSteps);
                    const float u = 1 - t;
                    outlines.back().push_back(u * u * pen + 2 * u * t * control + t * t * to);
                }
                break;
            }
            case STBTT_vcubic: {
                const Vec2 c1(v[i].cx, v[i].cy), c2(v[i].cx1, v[i].cy1);
                for (int s = 1; s < curveSteps; ++s) {
                    const float t = static_cast<float>(s) / static_cast<float>(curveSteps);
                    const float u = 1 - t;
                    outlines.back().push_back(u * u * u * pen + 3 * u * u * t * c1 +
                                              3 * u * t * t * c2 + t * t * t * to);
                }
                break;
            }
            default:
                break;
        }
        if (outlines.empty())
            outlines.emplace_back();
        outlines.back().push_back(to);
        // The next segment starts where this one ended, and its curve formula needs that point.
        pen = to;
    }
    if (v)
        stbtt_FreeShape(&face_->info, v);
    return outlines;
}

Mesh ExtrudeOutlines(const std::vector<Outline>& outlines, float depth) {
    Mesh mesh;
    const float front = -depth / 2, back = depth / 2;
    // Vertices are never shared between triangles, so each face keeps its own flat normal and
    // texture coordinates.
    auto add = [&](Vec3 a, Vec3 b, Vec3 c, Vec3 normal, Vec2 ua, Vec2 ub, Vec2 uc) {
        const auto base = static_cast<std::uint32_t>(mesh.positions.size());
        mesh.positions.insert(mesh.positions.end(), {a, b, c});
        mesh.normals.insert(mesh.normals.end(), {normal, normal, normal});
        mesh.uvs.insert(mesh.uvs.end(), {ua, ub, uc});
        mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2});
    };
    // Texture coordinates span the fill's box, as across a plane.
    Vec2 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (const Outline& o : outlines)
        for (const Vec2 p : o) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
    // The floor keeps uv from dividing by zero when the outlines have no width or height.
    const Vec2 span = glm::max(hi - lo, Vec2(1e-9f));
    auto uv = [&](Vec2 p) { return (p - lo) / span; };

    const std::vector<std::array<Vec2, 3>> fill = Triangulate(outlines);
    for (const auto& t : fill) {
        // Counter-clockwise seen from +z: as it is for the back, turned over for the front.
        add({t[0], back}, {t[1], back}, {t[2], back}, {0, 0, 1}, uv(t[0]), uv(t[1]), uv(t[2]));
        add({t[0], front}, {t[2], front}, {t[1], front}, {0, 0, -1}, uv(t[0]), uv(t[2]), uv(t[1]));
    }
    // The sides, one flat facet per outline edge, the outside to the right of each edge.
    for (const Outline& o : OrientOutlines(outlines)) {
        for (std::size_t i = 0; i < o.size(); ++i) {
            const Vec2 a = o[i], b = o[(i + 1) % o.size()];
            // This is the edge direction turned clockwise: an edge going up from (0,0) to (0,1)
            // gets the normal (1,0,0).
            const Vec3 normal = glm::normalize(Vec3(b.y - a.y, a.x - b.x, 0));
            const Vec3 af(a, front), bf(b, front), ab(a, back), bb(b, back);
            add(af, bf, bb, normal, {0, 0}, {1, 0}, {1, 1});
            add(af, bb, ab, normal, {0, 0}, {1, 1}, {0, 1});
        }
    }
    return mesh;
}

std::unique_ptr<GlyphShapes> LoadGlyphShapes(std::string_view fontFileName) {
    const std::string file = FindFontFile(fontFileName);
    return std::make_unique<GlyphShapes>(ReadFontFile(file), file);
}

Mesh GlyphMesh(const GlyphShapes& shapes, char32_t c, float height, float depth) {
    if (!shapes.Has(c))
        throw std::invalid_argument("the font has no \"" + EncodeUtf8(c) + "\"");
    std::vector<Outline> outlines = shapes.Outlines(c);
    float minX = std::numeric_limits<float>::max(), maxX = -minX;
    for (const Outline& o : outlines)
        for (const Vec2 p : o) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
        }
    // minX is still above maxX only if no outline held a point, as with a space.
    if (outlines.empty() || minX > maxX)
        throw std::invalid_argument("\"" + EncodeUtf8(c) + "\" has no outline to fill");
    // With a cap height of 1400 and height 0.7, k is 0.0005: the baseline lands at -0.35 and a
    // capital's top at 0.35. Descenders reach lower.
    const float k = height / shapes.capHeight();
    const float centre = (minX + maxX) / 2;
    for (Outline& o : outlines)
        for (Vec2& p : o)
            p = {(p.x - centre) * k, p.y * k - height / 2};
    return ExtrudeOutlines(outlines, depth);
}

}  // namespace teller
