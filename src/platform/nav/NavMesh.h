#pragma once
// NavMesh: a built navigation mesh (one Detour tile) and the queries agents make on it.
//
// NavMeshBuilder makes one; NavigationSystem holds the current one. Building may happen on a
// worker thread, but queries share one Detour query object: ask them on the main thread only.
//
// Positions go in and out in world space. A position is brought onto the mesh by FindNearest,
// which looks `snapDistance` around it horizontally and an agent's height up and down; the
// result keeps the asked x and z exactly when they lie over the walkable surface.
//
//     NavPath path = mesh.FindPath(door, counter);
//     if (path.status == NavPathStatus::Complete) walk(path.corners);

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/base/Math.h"
#include "platform/base/Ray.h"
#include "platform/nav/NavBuildSettings.h"

namespace teller {

enum class NavPathStatus {
    None,      // nothing asked for
    Complete,  // the path ends exactly on the asked target
    Partial,   // the target is off the mesh; the path ends on the nearest reachable point
    Invalid,   // no way there: no mesh near the start or the target, or the target is cut off
};

// A point on the mesh: the polygon it lies in and the position on its surface.
struct NavLocation {
    dtPolyRef polygon = 0;
    Vec3 position{0};
    bool overPolygon = false;  // the asked x and z lie inside the polygon (else: its nearest edge)
    explicit operator bool() const { return polygon != 0; }
};

struct NavPath {
    NavPathStatus status = NavPathStatus::None;
    std::vector<Vec3> corners;  // from the start to the end, both included
    float length = 0;           // along the corners
};

class NavMesh {
public:
    // Takes ownership of a Detour mesh holding one tile.
    NavMesh(dtNavMesh* mesh, const NavBuildSettings& settings, const Bounds& bounds);
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // A mesh from the bytes of its tile (TileData), as NavMeshCache keeps them. Throws
    // std::runtime_error when Detour refuses them.
    static std::unique_ptr<NavMesh> FromTileData(std::span<const std::uint8_t> tile,
                                                 const NavBuildSettings& settings,
                                                 const Bounds& bounds);
    std::vector<std::uint8_t> TileData() const;

    const NavBuildSettings& settings() const { return settings_; }
    const Bounds& bounds() const { return bounds_; }
    int polygonCount() const;
    // Each polygon's corners in order (debug drawing).
    std::vector<std::vector<Vec3>> Polygons() const;

    NavLocation FindNearest(Vec3 point) const;
    NavLocation FindNearest(Vec3 point, Vec3 halfExtents) const;
    // The surface height under a point inside `polygon`.
    float HeightAt(dtPolyRef polygon, Vec3 point) const;

    // The way from a point on the mesh toward a target anywhere: the status (see NavPathStatus),
    // the polygons to pass through and the point the way ends on (the target itself, at surface
    // height, when Complete). A target that cannot be reached gives Invalid and no polygons.
    struct Route {
        NavPathStatus status = NavPathStatus::Invalid;
        std::vector<dtPolyRef> corridor;
        Vec3 end{0};
    };
    Route PlanRoute(const NavLocation& from, Vec3 target) const;
    // The turning points of the shortest way through a corridor, `from` and `to` included.
    // `complete` is false when the list was cut short at `maxCorners`.
    struct Corners {
        std::vector<Vec3> points;
        bool complete = false;
    };
    Corners FindCorners(Vec3 from, Vec3 to, const std::vector<dtPolyRef>& corridor,
                        int maxCorners = 64) const;
    // Moves along the surface from `from` (inside corridor.front()) toward `to`, sliding along
    // the mesh's edges, and returns where it ends, at surface height. The corridor's front is
    // brought up to date with the polygons crossed. Returns `from` if the corridor is unusable.
    Vec3 MoveAlong(std::vector<dtPolyRef>& corridor, Vec3 from, Vec3 to) const;

    // A whole query: start and target brought onto the mesh, corridor, corners.
    NavPath FindPath(Vec3 from, Vec3 to) const;

    // Whether the target of a search lies exactly under `asked` (x and z equal).
    static bool IsExact(const NavLocation& found, Vec3 asked);

private:
    dtNavMesh* mesh_;
    dtNavMeshQuery* query_;
    dtQueryFilter filter_;
    NavBuildSettings settings_;
    Bounds bounds_;
};

}  // namespace teller
