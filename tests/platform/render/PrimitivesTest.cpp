/*
 * Checks generated meshes by their geometry instead of against stored vertex lists: solids, a
 * plane, merged parts and extruded glyphs, plus the 2D triangulation of outlines. ClosedFault
 * reduces a mesh to directed edges between welded positions, and the solid, merge and glyph tests
 * all rely on it for holes and flipped faces; direction is then tested from cross products of the
 * triangle corners. The triangulation cases build their outlines partly with Square and compare
 * signed areas through Area. The last two tests go through the loaders, first with the game's own
 * glyph files and then with JSON that has to be refused.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <tuple>

#include <nlohmann/json.hpp>

#include "platform/reflect/DataError.h"
#include "platform/render/GlyphShapes.h"
#include "platform/render/MeshLoader.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderAssets.h"
#include "platform/render/Triangulate.h"
#include "platform/scene/AssetLibrary.h"

namespace teller {
namespace {

using Key = std::tuple<long, long, long>;

// Flat-shaded triangles keep separate vertices at a shared corner, so indices can't tell
// neighbours; rounding to steps of 0.0001 can. An x of 0.25 becomes 2500, and the glyph faces at z
// -0.004 and 0.004 stay apart as -40 and 40.
Key Weld(Vec3 p) {
    return {std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4)};
}

// Every edge, with vertices welded by position, is used once in each direction: no holes, no
// flipped neighbours.
std::string ClosedFault(const Mesh& m) {
    // Keyed by (from, to), so the two directions of one edge are separate entries.
    std::map<std::pair<Key, Key>, int> edges;
    // Reads three indices per step, so the count must be a multiple of three. A mesh without
    // indices comes out as closed, which is why emptiness has to be ruled out separately.
    for (std::size_t i = 0; i < m.indices.size(); i += 3)
        for (int k = 0; k < 3; ++k) {
            const Key a = Weld(m.positions[m.indices[i + k]]);
            // The remainder closes the triangle: k = 0, 1, 2 gives the edges 0-1, 1-2 and 2-0.
            const Key b = Weld(m.positions[m.indices[i + (k + 1) % 3]]);
            ++edges[{a, b}];
        }
    for (const auto& [edge, count] : edges) {
        if (count != 1)
            return "an edge is used twice the same way";
        // Looking up the reverse is enough here, since its own count is checked when the loop
        // reaches that entry. Using find also keeps the map from growing while it is walked.
        auto back = edges.find({edge.second, edge.first});
        if (back == edges.end())
            return "an edge has no neighbour";
    }
    // Empty means closed. Tests compare with "" so that a failure prints the reason.
    return {};
}

struct Shape {
    const char* name;
    Mesh mesh;
    Vec3 min, max;
};

TEST(Primitives, SolidsAreClosedFaceOutwardAndFillTheirBounds) {
    // The bounds follow from the arguments. A capsule's length includes its caps (length 2 gives y
    // from -1 to 1) and can't fall below its diameter: radius 0.5 with length 0.4 still spans 1. A
    // radius of 5 on the rounded box must not push it past its size.
    const Shape shapes[] = {
        {"box", Primitives::Box({2, 1, 0.5f}), {-1, -0.5f, -0.25f}, {1, 0.5f, 0.25f}},
        {"rounded box",
         Primitives::RoundedBox({2, 1, 0.5f}, 0.1f, 3),
         {-1, -0.5f, -0.25f},
         {1, 0.5f, 0.25f}},
        {"rounded box, radius capped",
         Primitives::RoundedBox({1, 1, 0.2f}, 5, 2),
         {-0.5f, -0.5f, -0.1f},
         {0.5f, 0.5f, 0.1f}},
        {"cylinder", Primitives::Cylinder(0.5f, 2, 12), {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {"cone", Primitives::Cylinder(0.5f, 0, 1, 8), {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"capsule", Primitives::Capsule(0.25f, 2, 10, 3), {-0.25f, -1, -0.25f}, {0.25f, 1, 0.25f}},
        {"capsule as short as a sphere",
         Primitives::Capsule(0.5f, 0.4f, 8, 2),
         {-0.5f, -0.5f, -0.5f},
         {0.5f, 0.5f, 0.5f}},
        {"sphere", Primitives::Sphere(0.75f, 2), {-0.75f, -0.75f, -0.75f}, {0.75f, 0.75f, 0.75f}},
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.name);
        const Mesh& m = s.mesh;
        // These are assertions because the loops below index all three arrays with the same
        // indices; a mismatch would read out of range.
        ASSERT_FALSE(m.indices.empty());
        ASSERT_EQ(m.indices.size() % 3, 0u);
        ASSERT_EQ(m.normals.size(), m.positions.size());
        ASSERT_EQ(m.uvs.size(), m.positions.size());
        EXPECT_EQ(ClosedFault(m), "");
        const Bounds b = m.bounds();
        // Curved shapes reach their extent only at vertices that lie on it; a sphere's facets
        // come close enough.
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(b.min[k], s.min[k], 0.02f) << "axis " << k;
            EXPECT_NEAR(b.max[k], s.max[k], 0.02f) << "axis " << k;
        }
        const Vec3 centre = (s.min + s.max) * 0.5f;
        for (std::size_t i = 0; i < m.indices.size(); i += 3) {
            const Vec3 a = m.positions[m.indices[i]], c1 = m.positions[m.indices[i + 1]],
                       c2 = m.positions[m.indices[i + 2]];
            // A triangle without area would give a NaN normal here, and the comparison below fails
            // on NaN, so slivers are caught too.
            const Vec3 face = glm::normalize(glm::cross(c1 - a, c2 - a));
            // Comparing with the direction from the centre works because these shapes are all
            // convex.
            ASSERT_GT(glm::dot(face, (a + c1 + c2) / 3.0f - centre), 0)
                << "triangle " << i / 3 << " faces in";
            for (int k = 0; k < 3; ++k) {
                // Flat shading: every corner carries the triangle's own normal.
                ASSERT_GT(glm::dot(m.normals[m.indices[i + k]], face), 0.999f)
                    << "triangle " << i / 3;
                const Vec2 uv = m.uvs[m.indices[i + k]];
                ASSERT_TRUE(uv.x >= -1e-4f && uv.x <= 1 + 1e-4f && uv.y >= -1e-4f &&
                            uv.y <= 1 + 1e-4f);
            }
        }
    }
}

TEST(Primitives, BoxFacesMapTheWholeTextureUprightSeenFromOutside) {
    const Mesh box = Primitives::Box({2, 2, 2});
    // Six faces of two triangles, three indices each.
    EXPECT_EQ(box.indices.size(), 36u);
    // On the face towards -z (what a camera looking along +z sees) u runs with +x, v with +y.
    for (std::size_t i = 0; i < box.positions.size(); ++i) {
        // Keeps just the vertices of the -z face. The box spans -1 to 1, so x = -1 must map to u =
        // 0 and x = 1 to u = 1.
        if (box.normals[i].z > -0.9f)
            continue;
        EXPECT_FLOAT_EQ(box.uvs[i].x, (box.positions[i].x + 1) / 2);
        EXPECT_FLOAT_EQ(box.uvs[i].y, (box.positions[i].y + 1) / 2);
    }
}

TEST(Primitives, PlaneFacesUp) {
    const Mesh plane = Primitives::Plane({4, 2}, 3);
    // Three segments a side make 9 cells of two triangles: 54 indices.
    EXPECT_EQ(plane.indices.size(), 3u * 2 * 9);
    const Bounds b = plane.bounds();
    EXPECT_EQ(b.min, Vec3(-2, 0, -1));
    EXPECT_EQ(b.max, Vec3(2, 0, 1));
    for (std::size_t i = 0; i < plane.indices.size(); i += 3) {
        const Vec3 a = plane.positions[plane.indices[i]];
        // An open sheet has border edges without a neighbour, so ClosedFault doesn't apply; the
        // sign of the cross product's y gives the facing.
        const Vec3 n = glm::cross(plane.positions[plane.indices[i + 1]] - a,
                                  plane.positions[plane.indices[i + 2]] - a);
        EXPECT_GT(n.y, 0);
    }
}

TEST(Primitives, MergePlacesPartsAndAMirrorKeepsThemFacingOut) {
    const Mesh cube = Primitives::Box({1, 1, 1});
    const Mat4 left = math::Compose({-2, 0, 0}, math::kIdentity, Vec3(1));
    // A scale of -1 on one axis reverses the winding of the triangles, so Merge has to turn their
    // order back for this part to face out.
    const Mat4 mirrored = math::Compose({2, 0, 0}, math::FromEuler({0, 30, 0}), {-1, 1, 1});
    const Mesh both = Primitives::Merge({{cube, left}, {cube, mirrored}});
    ASSERT_EQ(both.indices.size(), 2 * cube.indices.size());
    EXPECT_NEAR(both.bounds().min.x, -2.5f, 1e-5f);
    // A unit cube turned 30 degrees about y reaches (cos 30 + sin 30) / 2, about 0.683, from its
    // centre instead of 0.5.
    EXPECT_GT(both.bounds().max.x, 2.5f);
    EXPECT_EQ(ClosedFault(both), "");
    for (std::size_t i = 0; i < both.indices.size(); i += 3) {
        const Vec3 a = both.positions[both.indices[i]], b = both.positions[both.indices[i + 1]],
                   c = both.positions[both.indices[i + 2]];
        // The cubes lie on either side of x = 0, so the sign of one corner's x tells which centre
        // to measure from.
        const Vec3 centre(a.x < 0 ? -2 : 2, 0, 0);
        const Vec3 face = glm::cross(b - a, c - a);
        EXPECT_GT(glm::dot(face, (a + b + c) / 3.0f - centre), 0) << "triangle " << i / 3;
        EXPECT_GT(glm::dot(glm::normalize(face), both.normals[both.indices[i]]), 0.999f);
    }
}

// Signed: counter-clockwise counts as positive, so (0,0), (1,0), (1,1) gives 0.5 and the reverse
// order -0.5.
float Area(const std::vector<std::array<Vec2, 3>>& triangles) {
    float a = 0;
    for (const auto& t : triangles)
        a += ((t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[1].y - t[0].y) * (t[2].x - t[0].x)) / 2;
    return a;
}

// Counter-clockwise from the lower left corner, with y up; the first point is not repeated at the
// end.
Outline Square(Vec2 centre, float side, bool clockwise = false) {
    const float h = side / 2;
    Outline o = {centre + Vec2(-h, -h), centre + Vec2(h, -h), centre + Vec2(h, h),
                 centre + Vec2(-h, h)};
    if (clockwise)
        std::reverse(o.begin(), o.end());
    return o;
}

TEST(Triangulate, FillsOutlinesWithTheirHolesLeftOpen) {
    // Areas alternate with nesting: the island case is 16 - 4 + 1 = 13, the two holes 16 - 1 - 1 =
    // 14. The points in `empty` also cover the notch of the L and the gap between separate
    // squares.
    const struct {
        const char* name;
        std::vector<Outline> outlines;
        float area;
        std::vector<Vec2> empty;  // points in holes
    } cases[] = {
        {"square", {Square({0, 0}, 1)}, 1, {}},
        {"square given clockwise", {Square({0, 0}, 1, true)}, 1, {}},
        {"repeated and straight-on points",
         {{{0, 0}, {0.5f, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}},
         1,
         {}},
        {"concave L", {{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}}, 3, {{1.5f, 1.5f}}},
        {"ring, hole in either winding", {Square({0, 0}, 2), Square({0, 0}, 1)}, 3, {{0, 0}}},
        {"two holes side by side",
         {Square({0, 0}, 4), Square({-1, 0}, 1), Square({1, 0.5f}, 1, true)},
         14,
         {{-1, 0}, {1, 0.5f}}},
        {"an island in a hole",
         {Square({0, 0}, 4), Square({0, 0}, 2), Square({0, 0}, 1)},
         13,
         {{0.75f, 0}}},
        {"two separate squares", {Square({0, 0}, 1), Square({3, 0}, 1)}, 2, {{1.5f, 0}}},
        {"a line is no outline", {{{0, 0}, {1, 0}, {2, 0}}}, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto triangles = Triangulate(c.outlines);
        EXPECT_NEAR(Area(triangles), c.area, 1e-4f);
        for (const auto& t : triangles) {
            // Checked one by one, because in the sum a flipped triangle could cancel against an
            // overlapping one.
            EXPECT_GT(Area({t}), 0) << "counter-clockwise";
            // The total area alone would still be right if a triangle covered a hole while an
            // equal part of the fill was left bare.
            const Vec2 mid = (t[0] + t[1] + t[2]) / 3.0f;
            for (const Vec2 hole : c.empty)
                EXPECT_FALSE(glm::distance(mid, hole) < 0.2f) << "a triangle covers a hole";
        }
    }
}

// Every letter and digit the keyboards type, as the game's data has it.
TEST(GlyphMesh, EveryAuthoredSymbolIsAClosedSolidCentredOnItsInk) {
    AssetLibrary assets(AssetRoot::Default());
    RegisterRenderAssets(assets);
    const std::string symbols = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::map<char, float> width;
    for (const char c : symbols) {
        SCOPED_TRACE(std::string(1, c));
        const Asset<Mesh> mesh =
            assets.Load<Mesh>(std::string("meshes/glyphs/") + c + ".mesh.json");
        const Mesh& m = *mesh;
        ASSERT_FALSE(m.indices.empty());
        ASSERT_EQ(m.normals.size(), m.positions.size());
        EXPECT_EQ(ClosedFault(m), "");
        for (std::size_t i = 0; i < m.indices.size(); i += 3) {
            const Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]],
                       d = m.positions[m.indices[i + 2]];
            // Letters are concave and some have holes, so the direction from the centre says
            // nothing here; the winding is held against the stored normal instead.
            ASSERT_GT(glm::dot(glm::cross(b - a, d - a), m.normals[m.indices[i]]), 0)
                << "triangle " << i / 3 << " winds against its normal";
        }
        const Bounds bounds = m.bounds();
        EXPECT_NEAR(bounds.min.x, -bounds.max.x, 1e-5f) << "ink centred";
        // The solid is 0.008 deep, split evenly about z = 0.
        EXPECT_NEAR(bounds.min.z, -0.004f, 1e-6f);
        EXPECT_NEAR(bounds.max.z, 0.004f, 1e-6f);
        // Capitals and digits stand on the baseline up to the cap line (round ones overshoot a
        // little; Q's tail goes below).
        EXPECT_NEAR(bounds.max.y, 0.02f, 0.001f);
        // Q and J are excused from the baseline check alone; their tops are still held to the cap
        // line.
        if (c != 'Q' && c != 'J') {
            EXPECT_NEAR(bounds.min.y, -0.02f, 0.001f);
        }
        width[c] = bounds.max.x - bounds.min.x;
    }
    EXPECT_LT(width['I'] * 3, width['W']) << "the bounds give each symbol its own width";
}

TEST(GlyphMesh, BadGlyphDataIsRefusedNamingTheField) {
    const struct {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"primitive": "glyph", "height": 1, "depth": 1})", "character: missing"},
        {R"({"primitive": "glyph", "character": "", "height": 1, "depth": 1})",
         "character: expected one character, found \"\""},
        {R"({"primitive": "glyph", "character": "AB", "height": 1, "depth": 1})",
         "character: expected one character, found \"AB\""},
        {R"({"primitive": "glyph", "character": 7, "height": 1, "depth": 1})",
         "character: expected one character, found 7"},
        {R"({"primitive": "glyph", "character": "A", "height": 0, "depth": 1})",
         "height: must be above 0"},
        {R"({"primitive": "glyph", "character": "A", "height": 1, "depth": -1})",
         "depth: must be above 0"},
        {R"({"primitive": "glyph", "character": "A", "height": 1})", "depth: missing"},
        {R"({"primitive": "glyph", "character": " ", "height": 1, "depth": 1})",
         "character: \" \" has no outline to fill"},
        {R"({"primitive": "glyph", "character": "\u4E00", "height": 1, "depth": 1})",
         "character: the font has no"},
        {R"({"primitive": "glyph", "character": "A", "height": 1, "depth": 1, "size": 2})",
         "size: unknown field"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            // The name is passed in apart from the JSON, and the error has to carry it so that the
            // broken file can be found.
            LoadMesh(nlohmann::json::parse(c.json), "meshes/glyphs/X.mesh.json");
            ADD_FAILURE() << "accepted";
        } catch (const DataError& e) {
            EXPECT_NE(
                std::string(e.what()).find(std::string("meshes/glyphs/X.mesh.json: ") + c.message),
                std::string::npos)
                << e.what();
        }
    }
}

}  // namespace
}  // namespace teller
