#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <tuple>

#include "platform/render/Primitives.h"

namespace teller {
namespace {

using Key = std::tuple<long, long, long>;

Key Weld(Vec3 p) {
    return {std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4)};
}

// Every edge, with vertices welded by position, is used once in each direction: no holes, no
// flipped neighbours.
std::string ClosedFault(const Mesh& m) {
    std::map<std::pair<Key, Key>, int> edges;
    for (std::size_t i = 0; i < m.indices.size(); i += 3)
        for (int k = 0; k < 3; ++k) {
            const Key a = Weld(m.positions[m.indices[i + k]]);
            const Key b = Weld(m.positions[m.indices[i + (k + 1) % 3]]);
            ++edges[{a, b}];
        }
    for (const auto& [edge, count] : edges) {
        if (count != 1)
            return "an edge is used twice the same way";
        auto back = edges.find({edge.second, edge.first});
        if (back == edges.end())
            return "an edge has no neighbour";
    }
    return {};
}

struct Shape {
    const char* name;
    Mesh mesh;
    Vec3 min, max;
};

TEST(Primitives, SolidsAreClosedFaceOutwardAndFillTheirBounds) {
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
            const Vec3 face = glm::normalize(glm::cross(c1 - a, c2 - a));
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
    EXPECT_EQ(box.indices.size(), 36u);
    // On the face towards -z (what a camera looking along +z sees) u runs with +x, v with +y.
    for (std::size_t i = 0; i < box.positions.size(); ++i) {
        if (box.normals[i].z > -0.9f)
            continue;
        EXPECT_FLOAT_EQ(box.uvs[i].x, (box.positions[i].x + 1) / 2);
        EXPECT_FLOAT_EQ(box.uvs[i].y, (box.positions[i].y + 1) / 2);
    }
}

TEST(Primitives, PlaneFacesUp) {
    const Mesh plane = Primitives::Plane({4, 2}, 3);
    EXPECT_EQ(plane.indices.size(), 3u * 2 * 9);
    const Bounds b = plane.bounds();
    EXPECT_EQ(b.min, Vec3(-2, 0, -1));
    EXPECT_EQ(b.max, Vec3(2, 0, 1));
    for (std::size_t i = 0; i < plane.indices.size(); i += 3) {
        const Vec3 a = plane.positions[plane.indices[i]];
        const Vec3 n = glm::cross(plane.positions[plane.indices[i + 1]] - a,
                                  plane.positions[plane.indices[i + 2]] - a);
        EXPECT_GT(n.y, 0);
    }
}

TEST(Primitives, MergePlacesPartsAndAMirrorKeepsThemFacingOut) {
    const Mesh cube = Primitives::Box({1, 1, 1});
    const Mat4 left = math::Compose({-2, 0, 0}, math::kIdentity, Vec3(1));
    const Mat4 mirrored = math::Compose({2, 0, 0}, math::FromEuler({0, 30, 0}), {-1, 1, 1});
    const Mesh both = Primitives::Merge({{cube, left}, {cube, mirrored}});
    ASSERT_EQ(both.indices.size(), 2 * cube.indices.size());
    EXPECT_NEAR(both.bounds().min.x, -2.5f, 1e-5f);
    EXPECT_GT(both.bounds().max.x, 2.5f);
    EXPECT_EQ(ClosedFault(both), "");
    for (std::size_t i = 0; i < both.indices.size(); i += 3) {
        const Vec3 a = both.positions[both.indices[i]], b = both.positions[both.indices[i + 1]],
                   c = both.positions[both.indices[i + 2]];
        const Vec3 centre(a.x < 0 ? -2 : 2, 0, 0);
        const Vec3 face = glm::cross(b - a, c - a);
        EXPECT_GT(glm::dot(face, (a + b + c) / 3.0f - centre), 0) << "triangle " << i / 3;
        EXPECT_GT(glm::dot(glm::normalize(face), both.normals[both.indices[i]]), 0.999f);
    }
}

}  // namespace
}  // namespace teller
