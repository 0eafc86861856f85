/*
 * Looks for a built mesh on disk and builds one when there is none to use. Key hashes what the
 * mesh is made from; Build hands it to the cache file reader and on a hit unpacks bounds and tile
 * into a NavMesh. Otherwise, or when the tile cannot be loaded, control falls through to
 * NavMeshBuilder and a mesh that comes out is written to the same file. Cache trouble only fills
 * the problem text, while build faults are thrown.
 */
#include "platform/nav/NavMeshCache.h"

#include <DetourNavMesh.h>

#include <stdexcept>
#include <variant>
#include <vector>

#include "platform/base/CacheFile.h"
#include "platform/nav/NavMeshBuilder.h"
#include "platform/scene/AssetRoot.h"

namespace teller {

namespace {

constexpr std::string_view kKind = "NAVM";

// Hashes every float setting with its name.
class SettingsHasher final : public FieldVisitor {
public:
    explicit SettingsHasher(CacheHash& key) : key_(key) {}
    void Visit(std::string_view name, FieldRef field) override {
        key_.Add(name);
        // A setting of another type throws rather than being skipped, as a skipped one could
        // change the mesh without changing the key.
        if (float* const* value = std::get_if<float*>(&field.value))
            key_.Add(**value);
        else
            throw std::logic_error("navigation settings hold floats only");
    }

private:
    CacheHash& key_;
};

void AddPoints(CacheHash& key, const std::vector<Vec3>& points) {
    // The count marks where one list ends: without it, moving a triangle from the end of the
    // floors to the start of the obstacles would hash the same.
    key.Add(static_cast<std::uint64_t>(points.size()));
    key.Add(std::span(reinterpret_cast<const std::uint8_t*>(points.data()),
                      points.size() * sizeof(Vec3)));
}

}  // namespace

std::uint64_t NavMeshCache::Key(const NavBuildSettings& settings, const NavGeometry& geometry) {
    CacheHash key;
    key.Add("navmesh 1: one Detour tile").Add(DT_NAVMESH_VERSION);
    // Every setting by its reflected list, so that a new one is never left out of the key.
    NavBuildSettings copy = settings;
    SettingsHasher hasher(key);
    Fields fields(hasher);
    copy.Reflect(fields);
    AddPoints(key, geometry.walkable);
    AddPoints(key, geometry.obstacles);
    return key.value();
}

// Scenes whose names are not usable share one file; the key still tells their meshes apart, so
// they write over each other but are not mixed up.
std::filesystem::path NavMeshCache::FileOf(const std::string& sceneName) const {
    // Scene names are file names already; anything else is kept out of the path.
    return folder_ / ((IsSafeName(sceneName) ? sceneName : std::string("scene")) + ".navmesh");
}

NavMeshCache::Result NavMeshCache::Build(const std::string& sceneName,
                                         const NavBuildSettings& settings,
                                         const NavGeometry& geometry) const {
    Result result;
    const std::filesystem::path file = FileOf(sceneName);
    const std::uint64_t key = Key(settings, geometry);
    std::vector<std::uint8_t> payload;
    const CacheRead read = ReadCacheFile(file, kKind, key, payload);
    if (read.status == CacheStatus::Hit) {
        CacheReader in(payload);
        Bounds bounds;
        // The same order in which the values are put below; the two lists must change together.
        for (float* v : {&bounds.min.x, &bounds.min.y, &bounds.min.z, &bounds.max.x, &bounds.max.y,
                         &bounds.max.z})
            in.Get(*v);
        std::uint64_t size = 0;
        in.Get(size);
        const auto tile = in.Take(size);
        // The stored size must use up the payload exactly, neither short nor with bytes left over.
        if (in.ok() && in.atEnd()) {
            try {
                result.mesh = NavMesh::FromTileData(tile, settings, bounds);
                result.fromCache = true;
                return result;
            } catch (const std::runtime_error& e) {
                result.problem = "navigation cache " + file.string() + ": " + e.what();
            }
        } else {
            result.problem = "navigation cache " + file.string() + ": its tile is cut short";
        }
    } else if (read.status == CacheStatus::Corrupt || read.status == CacheStatus::Unreadable) {
        result.problem = "navigation cache " + read.problem;
    }

    result.mesh = NavMeshBuilder(settings).Build(geometry);
    // Nothing is written for an empty result, so such a scene goes through the builder on each
    // call.
    if (!result.mesh)
        return result;
    const std::vector<std::uint8_t> tile = result.mesh->TileData();
    CacheWriter out;
    const Bounds& b = result.mesh->bounds();
    for (const float v : {b.min.x, b.min.y, b.min.z, b.max.x, b.max.y, b.max.z})
        out.Put(v);
    out.Put(static_cast<std::uint64_t>(tile.size()));
    out.Put(tile);
    if (std::string error = WriteCacheFile(file, kKind, key, out.bytes); !error.empty()) {
        if (!result.problem.empty())
            result.problem += "; ";
        result.problem += "navigation cache " + error;
    }
    return result;
}

}  // namespace teller
