/*
 * Builds solids and planes as lists of separate triangles, and joins finished meshes into one.
 * Each shape computes its corner points and hands them to a FlatBuilder, which fixes the winding,
 * adds the plane's normal and drops triangles without area; the shapes can therefore pass corners
 * in either order and let poles or empty spans collapse. Points shared by neighbouring faces are
 * computed from identical inputs, so that edges meet exactly. Transformed is a Merge of one part,
 * and Merge copies and adjusts vertices directly, without the builder.
 */
#include "platform/render/Primitives.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>

namespace teller {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Collects flat triangles; each gets the normal of its plane, facing where `outward` points.
class FlatBuilder {
public:
    void Triangle(Vec3 a, Vec3 b, Vec3 c, Vec2 ua, Vec2 ub, Vec2 uc, Vec3 outward) {
        Vec3 n = glm::cross(b - a, c - a);
        // The cross product's length is twice the triangle's area, so the limit below applies to
        // the doubled area.
        const float area = glm::length(n);
        if (area < 1e-10f)
            return;  // collapsed at a pole or a zero-width span
        n /= area;
        // Swapping two corners reverses the winding; their texture coordinates must move with
        // them, and the normal is negated so that it still equals the direction of cross(b - a, c
        // - a).
        if (glm::dot(n, outward) < 0) {
            std::swap(b, c);
            std::swap(ub, uc);
            n = -n;
        }
        const auto base = static_cast<std::uint32_t>(mesh_.positions.size());
        // Vertices are not shared between triangles, even at equal positions: a shared vertex
        // could hold only one normal and the facets would blur.
        for (const auto& [p, uv] : {std::pair{a, ua}, std::pair{b, ub}, std::pair{c, uc}}) {
            mesh_.positions.push_back(p);
            mesh_.normals.push_back(n);
            mesh_.uvs.push_back(uv);
        }
        mesh_.indices.insert(mesh_.indices.end(), {base, base + 1, base + 2});
    }
    // A quad a-b-c-d around its edge, as two triangles.
    void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec2 ua, Vec2 ub, Vec2 uc, Vec2 ud, Vec3 outward) {
        Triangle(a, b, c, ua, ub, uc, outward);
        Triangle(a, c, d, ua, uc, ud, outward);
    }
    // Outward from the centre of a convex solid.
    void ConvexQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec2 ua, Vec2 ub, Vec2 uc, Vec2 ud,
                    Vec3 centre = Vec3(0)) {
        // The direction from `centre` to a triangle's own centroid serves as its outward side.
        // That holds only while `centre` lies inside the solid. Each half is tested by itself, so
        // a quad that is not planar gets two facets with their own normals.
        Triangle(a, b, c, ua, ub, uc, (a + b + c) / 3.0f - centre);
        Triangle(a, c, d, ua, uc, ud, (a + c + d) / 3.0f - centre);
    }
    // Moves the mesh out, so it is the last call on a builder.
    Mesh Take() { return std::move(mesh_); }

private:
    Mesh mesh_;
};

// The axes of a box face seen from outside: u to the right, v up (left-handed world).
struct Face {
    int normalAxis;
    float sign;
    int uAxis;
    int vAxis;
    float uSign;
    float vSign;
};

Vec3 Axis(int i, float s) {
    Vec3 v(0);
    v[i] = s;
    return v;
}

// The six faces in the order -x, +x, -y, +y, -z, +z.
std::array<Face, 6> BoxFaces() {
    std::array<Face, 6> faces{};
    int i = 0;
    for (int axis = 0; axis < 3; ++axis) {
        for (const float sign : {-1.0f, 1.0f}) {
            const Vec3 n = Axis(axis, sign);
            // Up is +y on the sides, +z on top and -z underneath.
            const Vec3 up = axis == 1 ? Axis(2, sign) : Axis(1, 1);
            // For the -z face, n = (0, 0, -1) and up = (0, 1, 0) give right = (1, 0, 0), so u runs
            // along +x there; on the +z face it runs along -x.
            const Vec3 right = glm::cross(n, up);
            Face f{axis, sign, 0, 0, 1, 1};
            // Both vectors have a single component of 1 or -1, so this finds which axis each
            // follows and in which direction.
            for (int k = 0; k < 3; ++k) {
                if (right[k] != 0) {
                    f.uAxis = k;
                    f.uSign = right[k];
                }
                if (up[k] != 0) {
                    f.vAxis = k;
                    f.vSign = up[k];
                }
            }
            faces[i++] = f;
        }
    }
    return faces;
}

// Coordinates along one side of a rounded box: the rounded start, the flat span, the rounded end.
// Spaced so that the facets of the rounding turn by equal angles.
std::vector<float> RoundedSpan(float half, float radius, int segments) {
    // How far in from the side the k-th facet edge lies; exact at both ends so faces meet.
    auto inset = [&](int k) {
        if (k == 0)
            return 0.0f;
        if (k == segments)
            return radius;
        // Each face covers 45 degrees of a rounded edge and its neighbour the other 45, hence 2 *
        // segments facets. A point at angle theta from the face normal lies radius * tan(theta)
        // beyond the core. With half 0.5, radius 0.1 and 2 segments, k = 1 gives 22.5 degrees and
        // an inset of 0.0586, so the span is -0.5, -0.4414, -0.4, 0.4, 0.4414, 0.5.
        const float theta = 0.25f * kPi * (1.0f - static_cast<float>(k) / segments);
        return radius * (1.0f - std::tan(theta));
    };
    std::vector<float> values;
    for (int k = 0; k <= segments; ++k)
        values.push_back(-half + inset(k));
    for (int k = segments; k >= 0; --k)
        values.push_back(half - inset(k));
    // When the radius equals half the side there is no flat span, and the two middle values meet
    // at 0; one is kept.
    values.erase(std::unique(values.begin(), values.end(),
                             [](float a, float b) { return std::abs(a - b) < 1e-7f; }),
                 values.end());
    return values;
}

}  // namespace

Mesh Primitives::Box(Vec3 size) {
    return RoundedBox(size, 0, 1);
}

Mesh Primitives::RoundedBox(Vec3 size, float radius, int segments) {
    const Vec3 half = glm::abs(size) * 0.5f;
    // A radius above the smallest half side would make `inner` negative and turn the clamp range
    // in `round` inside out.
    radius = std::clamp(radius, 0.0f, std::min({half.x, half.y, half.z}));
    segments = std::max(segments, 1);
    const Vec3 inner = half - Vec3(radius);
    std::array<std::vector<float>, 3> spans;
    // Without rounding each axis has just its two ends, which makes one quad a face and 12
    // triangles in all.
    for (int axis = 0; axis < 3; ++axis)
        spans[axis] = radius > 0 ? RoundedSpan(half[axis], radius, segments)
                                 : std::vector<float>{-half[axis], half[axis]};

    // A point of the box's surface pushed onto the rounded surface: the same input gives the same
    // output on every face, so the faces meet without cracks.
    auto round = [&](Vec3 q) {
        // `core` is the nearest point of the box shrunk by the radius; the result lies exactly
        // `radius` from it. On a flat part the offset already has that length, so the point stays
        // put. With radius 0 the offset is zero and the point is returned as it came, avoiding a
        // division by zero.
        const Vec3 core = glm::clamp(q, -inner, inner);
        const Vec3 d = q - core;
        const float len = glm::length(d);
        return len > 0 ? core + d * (radius / len) : q;
    };

    FlatBuilder b;
    for (const Face& f : BoxFaces()) {
        const auto& us = spans[f.uAxis];
        const auto& vs = spans[f.vAxis];
        auto corner = [&](std::size_t i, std::size_t j) {
            Vec3 q;
            q[f.normalAxis] = f.sign * half[f.normalAxis];
            q[f.uAxis] = us[i];
            q[f.vAxis] = vs[j];
            return q;
        };
        // Maps -half..half to 0..1 along the face's own right and up; a negative sign runs the
        // texture the other way.
        auto uv = [&](Vec3 p) {
            return Vec2(0.5f + f.uSign * p[f.uAxis] / (2 * half[f.uAxis]),
                        0.5f + f.vSign * p[f.vAxis] / (2 * half[f.vAxis]));
        };
        for (std::size_t i = 0; i + 1 < us.size(); ++i) {
            for (std::size_t j = 0; j + 1 < vs.size(); ++j) {
                const Vec3 q[4] = {corner(i, j), corner(i + 1, j), corner(i + 1, j + 1),
                                   corner(i, j + 1)};
                const Vec3 p[4] = {round(q[0]), round(q[1]), round(q[2]), round(q[3])};
                // Texture coordinates come from the unrounded points, so they still reach 0 and 1
                // at the border of each face.
                b.ConvexQuad(p[0], p[1], p[2], p[3], uv(q[0]), uv(q[1]), uv(q[2]), uv(q[3]));
            }
        }
    }
    return b.Take();
}

Mesh Primitives::Cylinder(float radius, float height, int segments) {
    return Cylinder(radius, radius, height, segments);
}

Mesh Primitives::Cylinder(float bottomRadius, float topRadius, float height, int segments) {
    segments = std::max(segments, 3);
    const float h = std::abs(height) * 0.5f;
    FlatBuilder b;
    auto ring = [&](float r, float y, int i) {
        // The modulo makes the last edge reuse angle 0 exactly, so the side closes without a gap,
        // while u still runs on to 1. With 12 segments, i = 11 joins the points at 330 and 0
        // degrees, with u from 11/12 to 1.
        const float a = 2 * kPi * static_cast<float>(i % segments) / segments;
        return Vec3(r * std::cos(a), y, r * std::sin(a));
    };
    const Vec3 top(0, h, 0), bottom(0, -h, 0);
    for (int i = 0; i < segments; ++i) {
        const float u0 = static_cast<float>(i) / segments,
                    u1 = static_cast<float>(i + 1) / segments;
        const Vec3 b0 = ring(bottomRadius, -h, i), b1 = ring(bottomRadius, -h, i + 1);
        const Vec3 t0 = ring(topRadius, h, i), t1 = ring(topRadius, h, i + 1);
        // With a top radius of 0, t0 and t1 coincide: half of this quad and the top cap's triangle
        // have no area and are dropped, which leaves a clean cone.
        b.ConvexQuad(b0, b1, t1, t0, {u0, 0}, {u1, 0}, {u1, 1}, {u0, 1});
        // Caps take a flat projection of x and z, with the disc filling the 0..1 square. The test
        // avoids dividing by a zero radius.
        auto capUv = [](Vec3 p, float r) {
            return r > 0 ? Vec2(0.5f + p.x / (2 * r), 0.5f + p.z / (2 * r)) : Vec2(0.5f);
        };
        b.Triangle(top, t0, t1, {0.5f, 0.5f}, capUv(t0, topRadius), capUv(t1, topRadius),
                   {0, 1, 0});
        b.Triangle(bottom, b0, b1, {0.5f, 0.5f}, capUv(b0, bottomRadius), capUv(b1, bottomRadius),
                   {0, -1, 0});
    }
    return b.Take();
}

Mesh Primitives::Capsule(float radius, float height, int segments, int capRings) {
    segments = std::max(segments, 3);
    capRings = std::max(capRings, 1);
    radius = std::abs(radius);
    // A height under 2 * radius is raised to it, so `straight` is never negative. At exactly 2 *
    // radius the two equators coincide, the quads between them are dropped, and a sphere remains.
    const float half = std::max(std::abs(height) * 0.5f, radius);
    const float straight = half - radius;
    // Rings from the bottom pole to the top pole; the two equators bound the straight part.
    struct RingDef {
        float y, r;
    };
    std::vector<RingDef> rings;
    // The poles are single points exactly, so the triangles that meet there close the cap.
    rings.push_back({-half, 0});
    // The bottom cap climbs from just above the pole to its equator, and the loop after it starts
    // at the top equator. With 3 cap rings the angles are -60, -30, 0 and then 0, 30, 60 degrees;
    // with the poles that makes 8 rings.
    for (int j = 1; j <= capRings; ++j) {
        const float phi = -0.5f * kPi + 0.5f * kPi * static_cast<float>(j) / capRings;
        rings.push_back({-straight + radius * std::sin(phi), radius * std::cos(phi)});
    }
    for (int j = 0; j < capRings; ++j) {
        const float phi = 0.5f * kPi * static_cast<float>(j) / capRings;
        rings.push_back({straight + radius * std::sin(phi), radius * std::cos(phi)});
    }
    rings.push_back({half, 0});
    FlatBuilder b;
    auto point = [&](std::size_t j, int i) {
        const float a = 2 * kPi * static_cast<float>(i % segments) / segments;
        return Vec3(rings[j].r * std::cos(a), rings[j].y, rings[j].r * std::sin(a));
    };
    for (std::size_t j = 0; j + 1 < rings.size(); ++j) {
        // v follows the height, not the distance along the surface: 0 at the bottom pole, 1 at the
        // top.
        const float v0 = (rings[j].y + half) / (2 * half),
                    v1 = (rings[j + 1].y + half) / (2 * half);
        for (int i = 0; i < segments; ++i) {
            const float u0 = static_cast<float>(i) / segments;
            const float u1 = static_cast<float>(i + 1) / segments;
            b.ConvexQuad(point(j, i), point(j, i + 1), point(j + 1, i + 1), point(j + 1, i),
                         {u0, v0}, {u1, v0}, {u1, v1}, {u0, v1});
        }
    }
    return b.Take();
}

Mesh Primitives::Sphere(float radius, int subdivisions) {
    // The golden ratio, about 1.618: with it the twelve points below are the corners of a regular
    // icosahedron, which are then brought to length 1.
    const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
    std::vector<Vec3> verts = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
                               {0, -1, t}, {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                               {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    for (Vec3& v : verts)
        v = glm::normalize(v);
    std::vector<std::array<std::uint32_t, 3>> faces = {
        {0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
        {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
        {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    // Each pass makes four triangles of one. The cap of 5 bounds the result at 20 * 4^5 = 20480
    // triangles.
    for (int s = 0; s < std::clamp(subdivisions, 0, 5); ++s) {
        std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> middles;
        auto middle = [&](std::uint32_t a, std::uint32_t b) {
            // The sorted pair gives an edge the same key from both of its triangles, so its middle
            // is created once. `key` refers to the parameters a and b, and the map stores copies
            // of their values.
            const auto key = std::minmax(a, b);
            auto it = middles.find(key);
            if (it != middles.end())
                return it->second;
            // Normalizing lifts the middle of the edge onto the unit sphere; without it the split
            // would only divide flat faces.
            verts.push_back(glm::normalize(verts[a] + verts[b]));
            const auto index = static_cast<std::uint32_t>(verts.size() - 1);
            middles.emplace(key, index);
            return index;
        };
        std::vector<std::array<std::uint32_t, 3>> next;
        for (const auto& f : faces) {
            const std::uint32_t ab = middle(f[0], f[1]), bc = middle(f[1], f[2]),
                                ca = middle(f[2], f[0]);
            next.push_back({f[0], ab, ca});
            next.push_back({f[1], bc, ab});
            next.push_back({f[2], ca, bc});
            next.push_back({ab, bc, ca});
        }
        faces = std::move(next);
    }
    // Longitude gives u and latitude v, each mapped to 0..1. asin needs a unit vector, so this is
    // called before scaling by the radius.
    auto uv = [](Vec3 n) {
        return Vec2(0.5f + std::atan2(n.z, n.x) / (2 * kPi), 0.5f + std::asin(n.y) / kPi);
    };
    FlatBuilder b;
    for (const auto& f : faces) {
        const Vec3 a = verts[f[0]], c1 = verts[f[1]], c2 = verts[f[2]];
        b.Triangle(a * radius, c1 * radius, c2 * radius, uv(a), uv(c1), uv(c2), a + c1 + c2);
    }
    return b.Take();
}

Mesh Primitives::Plane(Vec2 size, int subdivisions) {
    subdivisions = std::max(subdivisions, 1);
    const Vec2 half = glm::abs(size) * 0.5f;
    FlatBuilder b;
    const float n = static_cast<float>(subdivisions);
    for (int i = 0; i < subdivisions; ++i) {
        for (int j = 0; j < subdivisions; ++j) {
            const float u0 = i / n, u1 = (i + 1) / n, v0 = j / n, v1 = (j + 1) / n;
            auto at = [&](float u, float v) {
                return Vec3(-half.x + 2 * half.x * u, 0, -half.y + 2 * half.y * v);
            };
            // The centroids of a flat sheet through the origin lie in the sheet itself, so they
            // cannot tell the sides apart; the outward direction is given as +y instead.
            b.Quad(at(u0, v0), at(u1, v0), at(u1, v1), at(u0, v1), {u0, v0}, {u1, v0}, {u1, v1},
                   {u0, v1}, {0, 1, 0});
        }
    }
    return b.Take();
}

Mesh Primitives::Transformed(const Mesh& mesh, const Mat4& transform) {
    // The part only refers to the mesh, which is enough because Merge finishes before this
    // returns.
    const MeshPart part{mesh, transform};
    return Merge(std::span<const MeshPart>(&part, 1));
}

Mesh Primitives::Merge(std::span<const MeshPart> parts) {
    Mesh out;
    for (const MeshPart& part : parts) {
        const Mesh& m = part.mesh;
        const auto base = static_cast<std::uint32_t>(out.positions.size());
        // The inverse transpose keeps normals perpendicular under uneven scale: with a scale of
        // (2, 1, 1), a normal along (1, 1, 0) turns to (0.5, 1, 0), then is brought back to length
        // 1.
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(part.transform)));
        const bool mirrored = glm::determinant(glm::mat3(part.transform)) < 0;
        for (std::size_t i = 0; i < m.positions.size(); ++i) {
            out.positions.push_back(Vec3(part.transform * Vec4(m.positions[i], 1)));
            // A mesh with fewer normals or texture coordinates than positions is filled up with +y
            // and (0, 0), so the three arrays stay equally long.
            const Vec3 n = i < m.normals.size() ? normalMatrix * m.normals[i] : Vec3(0, 1, 0);
            const float len = glm::length(n);
            out.normals.push_back(len > 0 ? n / len : Vec3(0, 1, 0));
            out.uvs.push_back(i < m.uvs.size() ? m.uvs[i] : Vec2(0));
        }
        // Indices are shifted by the vertices already in `out`; one or two left over after the
        // last whole triangle are ignored.
        for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
            const std::uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
            // A negative determinant mirrors the part and turns its triangles inside out; swapping
            // two corners turns them back.
            if (mirrored)
                out.indices.insert(out.indices.end(), {base + a, base + c, base + b});
            else
                out.indices.insert(out.indices.end(), {base + a, base + b, base + c});
        }
    }
    return out;
}

}  // namespace teller
