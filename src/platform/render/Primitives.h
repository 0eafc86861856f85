#pragma once
// Primitives: flat-shaded, low-poly meshes built in code, and merging of static meshes.
//
// Every primitive is centred on the origin with y up. Each triangle has its own three vertices
// and the triangle's normal, so lighting shows the facets. Triangles wind so that
// cross(b - a, c - a) points out of the solid (the order Mesh documents). Texture coordinates
// span 0..1 on each face of a box, around a cylinder, capsule or sphere, and across a plane.
//
//     Mesh table = Primitives::RoundedBox({1.6f, 0.08f, 0.9f}, 0.03f);
//     Mesh figure = Primitives::Merge({{body, math::Compose(...)}, {head, ...}});

#include <span>
#include <vector>

#include "platform/base/Math.h"
#include "platform/world/Mesh.h"

namespace teller {

struct MeshPart {
    const Mesh& mesh;
    Mat4 transform{1};
};

class Primitives {
public:
    static Mesh Box(Vec3 size);
    // A box whose edges and corners are rounded with `radius`; each rounded edge turns in
    // 2 * segments facets. Radius is capped at half the smallest side; 0 gives a plain box.
    static Mesh RoundedBox(Vec3 size, float radius, int segments = 2);
    // Along y. A top radius of 0 makes a cone.
    static Mesh Cylinder(float radius, float height, int segments = 12);
    static Mesh Cylinder(float bottomRadius, float topRadius, float height, int segments);
    // Along y; `height` is the whole length, caps included (at least 2 * radius).
    static Mesh Capsule(float radius, float height, int segments = 12, int capRings = 3);
    // A geodesic sphere: an icosahedron split `subdivisions` times (0: 20 faces, 1: 80, 2: 320).
    static Mesh Sphere(float radius, int subdivisions = 1);
    // In the xz plane, facing +y.
    static Mesh Plane(Vec2 size, int subdivisions = 1);

    // The mesh moved by `transform`; a mirroring transform keeps the triangles facing out.
    static Mesh Transformed(const Mesh& mesh, const Mat4& transform);
    // One mesh of several static parts, each placed by its transform.
    static Mesh Merge(std::span<const MeshPart> parts);
    static Mesh Merge(std::initializer_list<MeshPart> parts) {
        return Merge(std::span<const MeshPart>(parts.begin(), parts.size()));
    }
};

}  // namespace teller
