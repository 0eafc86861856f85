/*
 * Maps texels to object-space points through the mesh's UV layout, then files those points in a
 * uniform grid for queries near a brush. Build works in passes that must keep their order:
 * rasterising fills `point` and `state`, the rim pass extends them by one texel, bounds and
 * surface area give the cell size, and a counting sort writes the final arrays. CellOf serves both
 * that sort and the header's queries, so points are looked up in the grid they were stored by.
 */
#include "platform/paint/TexelMap.h"

#include <algorithm>
#include <stdexcept>

namespace teller {

namespace {

constexpr float kTexelsPerCell = 48;  // a flat patch of this many texels fills one grid cell
constexpr int kMaxCellsPerAxis = 256;

// Twice the signed area of the triangle a, b, c.
float Cross(Vec2 a, Vec2 b, Vec2 c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

}  // namespace

TexelMap TexelMap::Build(const Mesh& mesh, int width, int height) {
    if (width <= 0 || height <= 0)
        throw std::invalid_argument("a texel map needs a positive size");
    if (mesh.uvs.size() != mesh.positions.size())
        throw std::invalid_argument("a texel map needs a mesh with a UV per vertex");

    TexelMap map;
    map.width_ = width;
    map.height_ = height;
    const std::size_t count = static_cast<std::size_t>(width) * height;
    std::vector<Vec3> point(count);
    std::vector<std::uint8_t> state(count, 0);  // 0 off the surface, 1 on it, 2 at its rim
    float area = 0;
    const Vec2 size(static_cast<float>(width), static_cast<float>(height));

    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const std::uint32_t i0 = mesh.indices[t], i1 = mesh.indices[t + 1],
                            i2 = mesh.indices[t + 2];
        const Vec3 p0 = mesh.positions[i0], p1 = mesh.positions[i1], p2 = mesh.positions[i2];
        const Vec2 a = mesh.uvs[i0] * size, b = mesh.uvs[i1] * size, c = mesh.uvs[i2] * size;
        const float whole = Cross(a, b, c);
        // `whole` divides the weights below, so a triangle that is a sliver in UV space has to
        // leave first; it adds nothing to `area` either.
        if (std::abs(whole) < 1e-9f)
            continue;  // no room in the texture: nothing of it can be painted
        area += 0.5f * glm::length(glm::cross(p1 - p0, p2 - p0));
        // The box is clipped to the texture, so UVs outside 0..1 are cut off, not wrapped.
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
        const int x1 = std::min(width - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
        const int y1 = std::min(height - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
        // Slightly negative weights pass, so that a centre on an edge shared by two triangles is
        // not lost to rounding in both. Where both accept it, the later triangle's point stays.
        const float tolerance = -1e-5f;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const Vec2 q(x + 0.5f, y + 0.5f);
                // Barycentric weights, positive inside whichever way the triangle winds.
                const float w0 = Cross(b, c, q) / whole;
                const float w1 = Cross(c, a, q) / whole;
                const float w2 = 1.0f - w0 - w1;
                if (w0 < tolerance || w1 < tolerance || w2 < tolerance)
                    continue;
                const std::size_t i = static_cast<std::size_t>(y) * width + x;
                point[i] = p0 * w0 + p1 * w1 + p2 * w2;
                state[i] = 1;
            }
    }

    // The rim: unmapped texels beside a mapped one borrow its point.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            for (int dy = -1; dy <= 1 && !state[i]; ++dy)
                for (int dx = -1; dx <= 1 && !state[i]; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height)
                        continue;
                    const std::size_t n = static_cast<std::size_t>(ny) * width + nx;
                    // Only state 1 lends its point. This pass writes 2 as it goes, and lending
                    // from those too would let the rim creep on across the texture.
                    if (state[n] == 1) {
                        point[i] = point[n];
                        state[i] = 2;
                    }
                }
        }

    map.mapped_.assign(count, false);
    std::size_t mapped = 0;
    Bounds box;
    for (std::size_t i = 0; i < count; ++i) {
        if (!state[i])
            continue;
        box = mapped == 0 ? Bounds{point[i], point[i]} : box;
        box.Encapsulate(point[i]);
        ++mapped;
    }
    // Leaves before the division by `mapped`; cellStart_ stays empty, so cellCount() is 0.
    if (mapped == 0)
        return map;

    // Cells sized so that a flat patch puts about kTexelsPerCell texels in each.
    const Vec3 extent = box.size();
    const float largest = std::max({extent.x, extent.y, extent.z});
    // A 1 x 1 quad filling 100 x 100 texels gives sqrt(48 * 1 / 10000), about 0.069, so 15 cells
    // along each side. The second term keeps a large extent within kMaxCellsPerAxis, and the last
    // keeps the size above zero when all points coincide.
    map.cellSize_ = std::max({std::sqrt(kTexelsPerCell * area / static_cast<float>(mapped)),
                              largest / kMaxCellsPerAxis, 1e-6f});
    map.origin_ = box.min;
    // The added 1 gives a flat axis its one cell. An extent of exactly 256 cells would make 257,
    // hence the cap below; CellOf then puts the far face in the last cell.
    map.cells_ = glm::ivec3(glm::floor(extent / map.cellSize_)) + glm::ivec3(1);
    map.cells_ = glm::min(map.cells_, glm::ivec3(kMaxCellsPerAxis));

    // Counting sort of the texels by cell, so each cell's points lie together in memory.
    const std::size_t cellCount =
        static_cast<std::size_t>(map.cells_.x) * map.cells_.y * map.cells_.z;
    map.cellStart_.assign(cellCount + 1, 0);
    std::vector<std::uint32_t> cellOf(count, 0);
    for (std::size_t i = 0; i < count; ++i) {
        if (!state[i])
            continue;
        const glm::ivec3 c = map.CellOf(point[i]);
        cellOf[i] = static_cast<std::uint32_t>(map.CellIndex(c.x, c.y, c.z));
        // Counts go one slot up so that the running sum turns them into starts: cells of 2, 0 and
        // 3 texels end as 0, 2, 2, 5.
        ++map.cellStart_[cellOf[i] + 1];
    }
    for (std::size_t c = 0; c < cellCount; ++c)
        map.cellStart_[c + 1] += map.cellStart_[c];
    std::vector<std::uint32_t> next(map.cellStart_.begin(), map.cellStart_.end() - 1);
    map.points_.resize(mapped);
    map.texels_.resize(mapped);
    for (std::size_t i = 0; i < count; ++i) {
        if (!state[i])
            continue;
        const std::uint32_t at = next[cellOf[i]]++;
        map.points_[at] = point[i];
        map.texels_[at] = static_cast<std::uint32_t>(i);
        map.mapped_[i] = true;
    }
    return map;
}

bool TexelMap::IsMapped(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || mapped_.empty())
        return false;
    return mapped_[static_cast<std::size_t>(y) * width_ + x];
}

// Points outside the grid land in its border cells. Queries pass corners beyond the box and need
// this to get valid indices; their distance test then drops texels that are too far.
glm::ivec3 TexelMap::CellOf(Vec3 p) const {
    const glm::ivec3 c(glm::floor((p - origin_) / cellSize_));
    return glm::clamp(c, glm::ivec3(0), cells_ - glm::ivec3(1));
}

}  // namespace teller
