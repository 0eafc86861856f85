#pragma once
// TexelMap: where each texel of a mesh's texture lies on the mesh.
//
// Built once per mesh and resolution: the mesh's triangles are rasterised in UV space, and every
// texel whose centre falls inside a triangle gets the object-space point of the surface there.
// Texels just outside a UV island's edge (one texel wide) take their neighbour's point, so that
// filtering at the island's rim reads painted texels, not unpainted ones.
//
//     TexelMap map = TexelMap::Build(mesh, 1024, 1024);
//     map.ForEachNear(a, b, radius, [&](std::uint32_t texel, float distance) { ... });
//
// Texels are found through a grid over their points, so a query touches only the cells near the
// brush, whatever the mesh: quads, boxes, rounded cards.

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/base/Math.h"
#include "platform/world/Mesh.h"

namespace teller {

class TexelMap {
public:
    TexelMap() = default;
    // Throws std::invalid_argument for a size that is not positive or a mesh without UVs.
    static TexelMap Build(const Mesh& mesh, int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    // Texels that lie on the surface (or at its rim).
    std::size_t mappedCount() const { return points_.size(); }
    bool IsMapped(int x, int y) const;
    // Every mapped texel's point and index, in grid order.
    const std::vector<Vec3>& points() const { return points_; }
    const std::vector<std::uint32_t>& texels() const { return texels_; }

    // Calls visit(texel index y * width + x, squared distance) for every mapped texel whose
    // point lies within `radius` of the segment from `a` to `b` (object space; a == b is a
    // sphere).
    template <class Visit>
    void ForEachNear(Vec3 a, Vec3 b, float radius, Visit&& visit) const {
        ForEachNearInCells(
            a, b, radius, [](std::size_t) { return false; },
            [&](std::uint32_t texel, float distance2, std::size_t, std::uint32_t) {
                visit(texel, distance2);
            });
    }
    // The same, cell by cell: a cell for which skip(cell) is true is left out whole, and
    // visit(texel, squared distance, cell, slot) also gets the texel's cell and its slot in
    // points() and texels(), so a caller can keep what it knows per cell and per slot.
    template <class Skip, class Visit>
    void ForEachNearInCells(Vec3 a, Vec3 b, float radius, Skip&& skip, Visit&& visit) const {
        if (points_.empty() || radius <= 0)
            return;
        const glm::ivec3 c0 = CellOf(glm::min(a, b) - Vec3(radius));
        const glm::ivec3 c1 = CellOf(glm::max(a, b) + Vec3(radius));
        const Vec3 ab = b - a;
        const float abLength2 = glm::dot(ab, ab);
        const float radius2 = radius * radius;
        for (int z = c0.z; z <= c1.z; ++z)
            for (int y = c0.y; y <= c1.y; ++y)
                for (int x = c0.x; x <= c1.x; ++x) {
                    const std::size_t cell = CellIndex(x, y, z);
                    if (cellStart_[cell] == cellStart_[cell + 1] || skip(cell))
                        continue;
                    for (std::uint32_t i = cellStart_[cell]; i < cellStart_[cell + 1]; ++i) {
                        const Vec3 p = points_[i];
                        float t = abLength2 > 0 ? glm::dot(p - a, ab) / abLength2 : 0.0f;
                        t = t < 0 ? 0 : (t > 1 ? 1 : t);
                        const Vec3 d = p - (a + ab * t);
                        const float distance2 = glm::dot(d, d);
                        if (distance2 <= radius2)
                            visit(texels_[i], distance2, cell, i);
                    }
                }
    }
    // Grid cells, and how many mapped texels each holds.
    std::size_t cellCount() const { return cellStart_.empty() ? 0 : cellStart_.size() - 1; }
    std::uint32_t texelsInCell(std::size_t cell) const {
        return cellStart_[cell + 1] - cellStart_[cell];
    }

private:
    glm::ivec3 CellOf(Vec3 p) const;
    std::size_t CellIndex(int x, int y, int z) const {
        return (static_cast<std::size_t>(z) * cells_.y + y) * cells_.x + x;
    }

    int width_ = 0;
    int height_ = 0;
    // Sorted by grid cell: the points of cell c are points_[cellStart_[c] .. cellStart_[c + 1]).
    std::vector<Vec3> points_;
    std::vector<std::uint32_t> texels_;
    std::vector<std::uint32_t> cellStart_;
    std::vector<bool> mapped_;
    Vec3 origin_{0};
    float cellSize_ = 1;
    glm::ivec3 cells_{1};
};

}  // namespace teller
