/*
 * Collects triangles as plain runs of three points: joins two geometries, cuts a box into
 * triangles and carries a mesh into world space. Each function only appends, so several sources
 * can fill the same lists in turn.
 */
#include "platform/nav/NavGeometry.h"

namespace teller {

void NavGeometry::Append(const NavGeometry& other) {
    walkable.insert(walkable.end(), other.walkable.begin(), other.walkable.end());
    obstacles.insert(obstacles.end(), other.obstacles.begin(), other.obstacles.end());
}

void AppendBox(std::vector<Vec3>& triangles, Vec3 min, Vec3 max) {
    // Corners 0 to 3 go round the bottom and 4 to 7 round the top in the same order, so corner i +
    // 4 lies straight above corner i.
    const Vec3 c[8] = {{min.x, min.y, min.z}, {max.x, min.y, min.z}, {max.x, min.y, max.z},
                       {min.x, min.y, max.z}, {min.x, max.y, min.z}, {max.x, max.y, min.z},
                       {max.x, max.y, max.z}, {min.x, max.y, max.z}};
    // Counter-clockwise seen from outside.
    static constexpr int kFaces[6][4] = {{0, 1, 2, 3}, {4, 7, 6, 5}, {0, 4, 5, 1},
                                         {1, 5, 6, 2}, {2, 6, 7, 3}, {3, 7, 4, 0}};
    for (const auto& f : kFaces) {
        triangles.insert(triangles.end(), {c[f[0]], c[f[1]], c[f[2]], c[f[0]], c[f[2]], c[f[3]]});
    }
}

void AppendMesh(std::vector<Vec3>& triangles, const Mesh& mesh, const Mat4& localToWorld) {
    const auto world = [&](std::uint32_t i) {
        return Vec3(localToWorld * Vec4(mesh.positions[i], 1));
    };
    if (mesh.indices.empty()) {
        // Without indices, each three positions form a triangle and a remainder is dropped: 7
        // positions give two triangles. Adding 2 to i, not subtracting it from the size, keeps an
        // empty mesh from wrapping round.
        for (std::size_t i = 0; i + 2 < mesh.positions.size(); i += 3)
            triangles.insert(triangles.end(), {world(static_cast<std::uint32_t>(i)),
                                               world(static_cast<std::uint32_t>(i + 1)),
                                               world(static_cast<std::uint32_t>(i + 2))});
        return;
    }
    const std::size_t count = mesh.positions.size();
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const std::uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
        if (a >= count || b >= count || c >= count)
            continue;  // a broken mesh adds nothing
        triangles.insert(triangles.end(), {world(a), world(b), world(c)});
    }
}

}  // namespace teller
