#pragma once
// NavMeshCache: built navigation meshes kept between runs, one file a scene.
//
// Building a room's mesh takes Recast a good part of a frame. The cache keeps the Detour tile
// under a key of everything it is built from (the settings, every triangle of the geometry, the
// tile format), so the next run of the same scene reads it back instead. A file made from other
// geometry or settings is built again and written over; a damaged one (cut short, its checksum
// or its tile's counts wrong) is never loaded: it is reported, built again and written over.
//
//     NavMeshCache cache(folder);
//     NavMeshCache::Result r = cache.Build("Game", settings, geometry);  // r.mesh may be null

#include <filesystem>
#include <memory>
#include <string>

#include "platform/nav/NavBuildSettings.h"
#include "platform/nav/NavGeometry.h"
#include "platform/nav/NavMesh.h"

namespace teller {

class NavMeshCache {
public:
    explicit NavMeshCache(std::filesystem::path folder) : folder_(std::move(folder)) {}

    static std::uint64_t Key(const NavBuildSettings& settings, const NavGeometry& geometry);
    std::filesystem::path FileOf(const std::string& sceneName) const;

    struct Result {
        std::unique_ptr<NavMesh> mesh;  // null when nothing is walkable (never cached)
        bool fromCache = false;
        // A cache file that could not be read, was damaged or could not be written; the mesh is
        // built all the same.
        std::string problem;
    };
    // The cached mesh of this geometry, or one built now (NavMeshBuilder) and cached. A build
    // fault throws NavBuildError as the builder does.
    Result Build(const std::string& sceneName, const NavBuildSettings& settings,
                 const NavGeometry& geometry) const;

private:
    std::filesystem::path folder_;
};

}  // namespace teller
