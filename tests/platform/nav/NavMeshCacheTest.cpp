/*
 * Checks that a mesh built once is read back from its file, and that a file which does not fit or
 * is damaged leads to a fresh build. The cache tests call NavMeshCache::Build twice on one folder,
 * change the file or the input in between, and look at fromCache and problem. A mismatch in
 * geometry or settings is ordinary and reported as no problem, while damage is reported along with
 * the file's path. The last test goes through the navigation system and shows which of its builds
 * touch the cache.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/base/CacheFile.h"
#include "platform/nav/NavMeshBuilder.h"
#include "platform/nav/NavMeshCache.h"
#include "platform/nav/NavTestRoom.h"
#include "platform/store/StoreTestSupport.h"

namespace teller {
namespace {

NavGeometry RoomWithPillar(Vec3 pillarAt = {1, 0, 1}) {
    NavGeometry g;
    AppendBox(g.walkable, {-6, -0.2f, -8}, {6, 0, 8});
    AppendBox(g.obstacles, pillarAt - Vec3(0.5f, 0, 0.5f), pillarAt + Vec3(0.5f, 2, 0.5f));
    return g;
}

// Meshes that route alike: the same polygons, corner for corner.
void ExpectSameMesh(const NavMesh& a, const NavMesh& b) {
    EXPECT_EQ(a.Polygons(), b.Polygons());
    // The straight line between these ends runs through the pillar at its default place, at about
    // x = 0.67 where z = 1, so the corners there include a detour worth comparing.
    const NavPath x = a.FindPath({-4, 0, -6}, {4, 0, 6});
    const NavPath y = b.FindPath({-4, 0, -6}, {4, 0, 6});
    EXPECT_EQ(x.status, NavPathStatus::Complete);
    EXPECT_EQ(x.corners, y.corners);
}

TEST(NavMeshCache, TheSecondBuildOfTheSameSceneReadsTheFirstsMesh) {
    fixture::TempFolder folder;
    const NavMeshCache cache(folder.path());
    const NavGeometry room = RoomWithPillar();
    const NavMeshCache::Result built = cache.Build("Bank", {}, room);
    ASSERT_NE(built.mesh, nullptr);
    EXPECT_FALSE(built.fromCache);
    EXPECT_EQ(built.problem, "");
    const NavMeshCache::Result read = cache.Build("Bank", {}, room);
    ASSERT_NE(read.mesh, nullptr);
    EXPECT_TRUE(read.fromCache);
    ExpectSameMesh(*read.mesh, *built.mesh);
    EXPECT_EQ(read.mesh->bounds().min, built.mesh->bounds().min);
    EXPECT_EQ(read.mesh->bounds().max, built.mesh->bounds().max);

    // Nothing to walk on is nothing to keep.
    EXPECT_EQ(cache.Build("Empty", {}, NavGeometry{}).mesh, nullptr);
    EXPECT_FALSE(std::filesystem::exists(cache.FileOf("Empty")));
}

// A mesh cached from other geometry or settings is built again; a damaged file is said and built
// again; either way the mesh is the one a fresh build gives, and it is written over the old file.
TEST(NavMeshCache, AStaleOrDamagedFileIsBuiltAgainNeverLoaded) {
    const auto flip = [](const std::filesystem::path& f, std::size_t at) {
        std::fstream io(f, std::ios::binary | std::ios::in | std::ios::out);
        io.seekg(static_cast<std::streamoff>(at));
        const char c = static_cast<char>(io.get() ^ 0x10);
        // Reading moved the position on by one, and a file stream needs a seek between a read and
        // a write anyway.
        io.seekp(static_cast<std::streamoff>(at));
        io.put(c);
    };
    NavBuildSettings wider;
    wider.agentRadius = 0.6f;
    // The spoil step gets the file of a mesh built from the default room and settings. The last
    // column says whether the result must name a problem: false where only the input changed, true
    // where the file itself was spoiled.
    const struct {
        const char* what;
        NavGeometry geometry;
        NavBuildSettings settings;
        std::function<void(const std::filesystem::path&)> spoil;
        bool problem;
    } cases[] = {
        {"the pillar moved", RoomWithPillar({-2, 0, 3}), {}, [](const auto&) {}, false},
        {"a wider agent", RoomWithPillar(), wider, [](const auto&) {}, false},
        {"a byte of the tile changed",
         RoomWithPillar(),
         {},
         [&](const auto& f) { flip(f, 200); },
         true},
        {"cut short",
         RoomWithPillar(),
         {},
         [](const auto& f) { std::filesystem::resize_file(f, 100); },
         true},
        {"not a cache file",
         RoomWithPillar(),
         {},
         [](const auto& f) { std::ofstream(f) << "navmesh"; },
         true},
        {"a tile whose counts do not match its length, checksum and all",
         RoomWithPillar(),
         {},
         [](const auto& f) {
             std::ifstream in(f, std::ios::binary);
             const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
             // Closed before the same path is written again below.
             in.close();
             // The key from the old header is kept, so the file still claims to fit this room.
             // With another key it would count as stale and no problem would be reported.
             std::uint64_t key = 0;
             std::copy_n(bytes.begin() + 8, 8, reinterpret_cast<std::uint8_t*>(&key));
             // The payload without its last 4 bytes, the tile's length told to match.
             std::vector<std::uint8_t> payload(bytes.begin() + 24, bytes.end() - 8 - 4);
             // The length field sits 24 bytes into the payload and the tile follows it, so both
             // are taken off: a payload cut to 996 bytes gives a tile length of 964.
             const std::uint64_t tile = payload.size() - 24 - 8;
             std::copy_n(reinterpret_cast<const std::uint8_t*>(&tile), 8, payload.begin() + 24);
             // Written as a proper cache file, so nothing but the content of the tile is left to
             // give the damage away.
             ASSERT_EQ(WriteCacheFile(f, "NAVM", key, payload), "");
         },
         true},
        {"a folder in its place",
         RoomWithPillar(),
         {},
         [](const auto& f) {
             std::filesystem::remove(f);
             std::filesystem::create_directory(f);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fixture::TempFolder folder;
        const NavMeshCache cache(folder.path());
        ASSERT_NE(cache.Build("Bank", {}, RoomWithPillar()).mesh, nullptr);
        c.spoil(cache.FileOf("Bank"));
        const NavMeshCache::Result result = cache.Build("Bank", c.settings, c.geometry);
        ASSERT_NE(result.mesh, nullptr);
        EXPECT_FALSE(result.fromCache);
        EXPECT_EQ(!result.problem.empty(), c.problem) << result.problem;
        if (c.problem) {
            EXPECT_NE(result.problem.find(cache.FileOf("Bank").string()), std::string::npos);
        }
        ExpectSameMesh(*result.mesh, *NavMeshBuilder(c.settings).Build(c.geometry));
        // Does not hold while a folder still occupies the path; there is then no file to read
        // back.
        if (std::filesystem::is_regular_file(cache.FileOf("Bank"))) {
            EXPECT_TRUE(cache.Build("Bank", c.settings, c.geometry).fromCache)
                << "the new mesh was written over the bad file";
        }
    }
}

class NavSystemCache : public navtest::NavRoom {};

// The scene's first build goes through the cache; a live rebuild (its geometry moves) does not.
TEST_F(NavSystemCache, OnlyTheFirstBuildOfASceneIsCached) {
    fixture::TempFolder folder;
    // Set before the first frame, since that is when the scene's first build runs.
    nav->SetCacheFolder(folder.path());
    // Lets the rebuild below finish within a single frame, with no waiting for a worker.
    nav->SetBuildOnCallingThread(true);
    engine.Frame(kDt);
    ASSERT_NE(nav->navMesh(), nullptr);
    const auto file = NavMeshCache(folder.path()).FileOf("Room");
    ASSERT_TRUE(std::filesystem::is_regular_file(file));
    const NavGeometry first = nav->GatherGeometry();
    AddObstacle({-1, 0, -1}, {1, 1, 1});
    nav->RebuildAsync();
    engine.Frame(kDt);
    // Asks with the geometry from before the obstacle. Had the rebuild written its mesh, the file
    // would not match this room and the result would be built, not read.
    EXPECT_TRUE(NavMeshCache(folder.path()).Build("Room", nav->buildSettings(), first).fromCache)
        << "the rebuild left the scene's first mesh in the cache";
}

}  // namespace
}  // namespace teller
