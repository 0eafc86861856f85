/*
 * Owns one Detour mesh with its query object and answers position and path questions on it. A path
 * starts with FindNearest, which ties a point to a polygon; PlanRoute then finds the corridor of
 * polygons to the target, and FindCorners pulls a line tight through it. MoveAlong walks that
 * corridor and keeps its first polygon the one stood on. The searches share one query object,
 * whose working state changes even in const methods. Tile bytes from outside are checked against
 * their own header before Detour reads them.
 */
#include "platform/nav/NavMesh.h"

#include <algorithm>

#include <DetourCommon.h>

#include <cmath>
#include <stdexcept>

namespace teller {

namespace {

// A bank-sized room has a few hundred polygons; a corridor longer than this is not expected.
constexpr int kMaxCorridor = 1024;
// The nodes one search may open. When they run out, Detour returns a path that stops early, which
// PlanRoute reports as Invalid.
constexpr int kMaxQueryNodes = 2048;
constexpr int kMaxVisited = 16;

// The bytes a tile with these counts takes, laid out as Detour packs and reads it.
std::size_t TileBytes(const dtMeshHeader& h) {
    // Rounds up to a multiple of four, as each section of the tile starts on one: 13 bytes take
    // 16, 12 stay 12.
    const auto a = [](std::size_t bytes) { return (bytes + 3) & ~std::size_t(3); };
    const auto n = [](int count) { return static_cast<std::size_t>(count); };
    return a(sizeof(dtMeshHeader)) + a(sizeof(float) * 3 * n(h.vertCount)) +
           a(sizeof(dtPoly) * n(h.polyCount)) + a(sizeof(dtLink) * n(h.maxLinkCount)) +
           a(sizeof(dtPolyDetail) * n(h.detailMeshCount)) +
           a(sizeof(float) * 3 * n(h.detailVertCount)) + a(4 * n(h.detailTriCount)) +
           a(sizeof(dtBVNode) * n(h.bvNodeCount)) +
           a(sizeof(dtOffMeshConnection) * n(h.offMeshConCount));
}

// Tells whether the header's counts account for the tile's exact length. Detour derives its
// section pointers from those counts, so a wrong one would send it past the end of the buffer.
bool SoundTile(std::span<const std::uint8_t> tile) {
    if (tile.size() < sizeof(dtMeshHeader))
        return false;
    dtMeshHeader h;
    // Copied out because the span may start at an address that is not aligned for the header.
    std::copy_n(tile.data(), sizeof h, reinterpret_cast<std::uint8_t*>(&h));
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION)
        return false;
    // Done before TileBytes, which turns the counts into unsigned sizes: a negative one would
    // become huge, and the upper limit of 1048576 keeps the sum from overflowing.
    for (const int count : {h.vertCount, h.polyCount, h.maxLinkCount, h.detailMeshCount,
                            h.detailVertCount, h.detailTriCount, h.bvNodeCount, h.offMeshConCount})
        if (count < 0 || count > (1 << 20))
            return false;
    return h.detailMeshCount <= h.polyCount && TileBytes(h) == tile.size();
}

// Detour takes a point as three floats in a row, so this relies on x, y and z lying next to each
// other in Vec3.
const float* Ptr(const Vec3& v) {
    return &v.x;
}

}  // namespace

// Owns the mesh from the start, even on failure: a constructor that throws gets no destructor
// call, so both objects are freed here and the caller must not free the mesh again.
NavMesh::NavMesh(dtNavMesh* mesh, const NavBuildSettings& settings, const Bounds& bounds)
    : mesh_(mesh), query_(dtAllocNavMeshQuery()), settings_(settings), bounds_(bounds) {
    if (!query_ || dtStatusFailed(query_->init(mesh_, kMaxQueryNodes))) {
        dtFreeNavMeshQuery(query_);
        dtFreeNavMesh(mesh_);
        throw std::runtime_error("navigation: cannot set up the path query");
    }
}

std::unique_ptr<NavMesh> NavMesh::FromTileData(std::span<const std::uint8_t> tile,
                                               const NavBuildSettings& settings,
                                               const Bounds& bounds) {
    // Detour reads the tile in place, aligned; the mesh frees the copy.
    auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(tile.size()), DT_ALLOC_PERM));
    dtNavMesh* mesh = dtAllocNavMesh();
    if (!data || !mesh) {
        dtFree(data);
        dtFreeNavMesh(mesh);
        throw std::runtime_error("navigation: out of memory");
    }
    std::copy(tile.begin(), tile.end(), data);
    // Detour trusts the counts in the tile's header; they must match the tile's length.
    if (!SoundTile(tile) ||
        dtStatusFailed(mesh->init(data, static_cast<int>(tile.size()), DT_TILE_FREE_DATA))) {
        // The mesh takes over the copy only when init succeeds, so after a refusal it is freed
        // separately.
        dtFree(data);
        dtFreeNavMesh(mesh);
        throw std::runtime_error("navigation: Detour refuses the tile");
    }
    return std::make_unique<NavMesh>(mesh, settings, bounds);
}

std::vector<std::uint8_t> NavMesh::TileData() const {
    // Read through a const reference because Detour's non-const getTile is private.
    const dtNavMesh& mesh = *mesh_;
    // The mesh holds a single tile, so slot 0 is all there is to save. FromTileData takes these
    // bytes back; the result is empty if the slot has no data.
    const dtMeshTile* tile = mesh.getTile(0);
    if (!tile || !tile->data)
        return {};
    return {tile->data, tile->data + tile->dataSize};
}

NavMesh::~NavMesh() {
    // The query goes first, as it refers to the mesh.
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
}

// Counts polygons of every type, while Polygons leaves out those that are not ground, so the two
// numbers may differ.
int NavMesh::polygonCount() const {
    const dtNavMesh& mesh = *mesh_;
    int count = 0;
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh.getTile(i);
        if (tile && tile->header)
            count += tile->header->polyCount;
    }
    return count;
}

std::vector<std::vector<Vec3>> NavMesh::Polygons() const {
    const dtNavMesh& mesh = *mesh_;
    std::vector<std::vector<Vec3>> polygons;
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh.getTile(i);
        if (!tile || !tile->header)
            continue;
        for (int p = 0; p < tile->header->polyCount; ++p) {
            const dtPoly& poly = tile->polys[p];
            if (poly.getType() != DT_POLYTYPE_GROUND)
                continue;
            std::vector<Vec3>& corners = polygons.emplace_back();
            for (int v = 0; v < poly.vertCount; ++v) {
                // Vertices lie in one flat array of floats, three to each: vertex 5 starts at
                // float 15.
                const float* at = &tile->verts[poly.verts[v] * 3];
                corners.push_back({at[0], at[1], at[2]});
            }
        }
    }
    return polygons;
}

NavLocation NavMesh::FindNearest(Vec3 point) const {
    // These are half sizes: with the default settings the box searched is 2 m wide and 3.6 m high,
    // centred on the point.
    return FindNearest(point,
                       Vec3(settings_.snapDistance, settings_.agentHeight, settings_.snapDistance));
}

// Finding no polygon in the box counts as success for Detour, so the polygon is tested as well as
// the status. The empty location returned then converts to false.
NavLocation NavMesh::FindNearest(Vec3 point, Vec3 halfExtents) const {
    NavLocation found;
    Vec3 nearest = point;
    bool over = false;
    if (dtStatusFailed(query_->findNearestPoly(Ptr(point), Ptr(halfExtents), &filter_,
                                               &found.polygon, &nearest.x, &over)) ||
        found.polygon == 0)
        return {};
    found.overPolygon = over;
    found.position = nearest;
    if (over) {
        // Keep the asked x and z bit for bit; only the height comes from the surface.
        found.position.x = point.x;
        found.position.z = point.z;
    }
    return found;
}

// Comparing floats with == works here because FindNearest copies the asked x and z unchanged when
// the point lies over the polygon.
bool NavMesh::IsExact(const NavLocation& found, Vec3 asked) {
    return found && found.overPolygon && found.position.x == asked.x && found.position.z == asked.z;
}

// Tries the detailed surface first, which fails for a point outside the polygon. Then it takes the
// height of the polygon's closest point and, if the polygon is not valid either, the point's own
// height.
float NavMesh::HeightAt(dtPolyRef polygon, Vec3 point) const {
    float height = point.y;
    if (dtStatusSucceed(query_->getPolyHeight(polygon, Ptr(point), &height)))
        return height;
    Vec3 closest = point;
    if (dtStatusSucceed(query_->closestPointOnPoly(polygon, Ptr(point), &closest.x, nullptr)))
        return closest.y;
    return point.y;
}

// The route starts out Invalid and is filled in only at the end, so each early return reports that
// there is no way.
NavMesh::Route NavMesh::PlanRoute(const NavLocation& from, Vec3 target) const {
    Route route;
    const NavLocation to = FindNearest(target);
    if (!from || !to)
        return route;
    std::vector<dtPolyRef> polygons(kMaxCorridor);
    int count = 0;
    const dtStatus status =
        query_->findPath(from.polygon, to.polygon, Ptr(from.position), Ptr(to.position), &filter_,
                         polygons.data(), &count, kMaxCorridor);
    if (dtStatusFailed(status) || count == 0)
        return route;
    // A partial result ends wherever was nearest: the target's own polygon is cut off.
    if (polygons[static_cast<std::size_t>(count) - 1] != to.polygon)
        return route;
    polygons.resize(static_cast<std::size_t>(count));
    route.corridor = std::move(polygons);
    // Partial here means that the target itself was moved onto the mesh, say from 0.4 m beyond its
    // edge. A path that Detour cut short has already returned as Invalid.
    route.status = IsExact(to, target) ? NavPathStatus::Complete : NavPathStatus::Partial;
    route.end = to.position;
    return route;
}

NavMesh::Corners NavMesh::FindCorners(Vec3 from, Vec3 to, const std::vector<dtPolyRef>& corridor,
                                      int maxCorners) const {
    Corners corners;
    // Two is the least that can hold a start and a point to head for.
    if (corridor.empty() || maxCorners < 2)
        return corners;
    std::vector<Vec3> points(static_cast<std::size_t>(maxCorners));
    std::vector<unsigned char> flags(static_cast<std::size_t>(maxCorners));
    int count = 0;
    const dtStatus status = query_->findStraightPath(
        Ptr(from), Ptr(to), corridor.data(), static_cast<int>(corridor.size()), &points[0].x,
        flags.data(), nullptr, &count, maxCorners);
    if (dtStatusFailed(status) || count == 0)
        return corners;
    points.resize(static_cast<std::size_t>(count));
    // Detour marks the end point with this flag. If the last point lacks it, the list stopped
    // earlier and its length says nothing about the whole way.
    corners.complete = (flags[static_cast<std::size_t>(count) - 1] & DT_STRAIGHTPATH_END) != 0;
    if (corners.complete) {
        points.back() = to;  // exactly the end that was asked for
        // Detour folds an end that equals the start into one point; keep both.
        if (points.size() == 1)
            points.insert(points.begin(), from);
    }
    corners.points = std::move(points);
    return corners;
}

// Slides over the surface and rewrites the corridor to begin with the polygon reached. A failed
// move returns the start and leaves the corridor as it was.
Vec3 NavMesh::MoveAlong(std::vector<dtPolyRef>& corridor, Vec3 from, Vec3 to) const {
    if (corridor.empty())
        return from;
    dtPolyRef visited[kMaxVisited];
    int visitedCount = 0;
    Vec3 result = from;
    if (dtStatusFailed(query_->moveAlongSurface(corridor.front(), Ptr(from), Ptr(to), &filter_,
                                                &result.x, visited, &visitedCount, kMaxVisited)) ||
        visitedCount == 0)
        return from;

    // Join the polygons crossed to the corridor at the furthest polygon both share.
    int furthestPath = -1;
    int furthestVisited = -1;
    // Searches the corridor from its far end, so that a step across several polygons drops all
    // those passed. With corridor A B C D and visited A B E, the match is B.
    for (int i = static_cast<int>(corridor.size()) - 1; i >= 0 && furthestPath < 0; --i)
        for (int j = visitedCount - 1; j >= 0; --j)
            if (corridor[static_cast<std::size_t>(i)] == visited[j]) {
                furthestPath = i;
                furthestVisited = j;
                break;
            }
    if (furthestPath >= 0) {
        std::vector<dtPolyRef> joined;
        joined.reserve(corridor.size() + kMaxVisited);
        // The crossed polygons go in backwards, from where the move ended to the shared one, then
        // the rest of the corridor follows. In the example that gives E B C D: the way leads back
        // through B.
        for (int j = visitedCount - 1; j >= furthestVisited; --j)
            joined.push_back(visited[j]);
        joined.insert(joined.end(), corridor.begin() + furthestPath + 1, corridor.end());
        corridor = std::move(joined);
    }
    // moveAlongSurface does not put its result on the surface, so the height is looked up in the
    // polygon now in front.
    result.y = HeightAt(corridor.front(), result);
    return result;
}

NavPath NavMesh::FindPath(Vec3 from, Vec3 to) const {
    NavPath path;
    const NavLocation start = FindNearest(from);
    // A start that found no polygon needs no test here: PlanRoute answers it with Invalid.
    const Route route = PlanRoute(start, to);
    path.status = route.status;
    if (route.status == NavPathStatus::Invalid)
        return path;
    // Passes a larger limit than the default 64 corners, so that a long path is not cut short.
    const Corners corners = FindCorners(start.position, route.end, route.corridor, kMaxCorridor);
    path.corners = corners.points;
    // Measured in three dimensions, so slopes and steps add to the length.
    for (std::size_t i = 1; i < path.corners.size(); ++i)
        path.length += glm::distance(path.corners[i - 1], path.corners[i]);
    return path;
}

}  // namespace teller
