/*
 * Builds meshes straight from triangles, without engine or scene, and questions them through
 * FindNearest and FindPath. Each test fills a NavGeometry with walkable and obstacle triangles,
 * builds with default or changed settings, and checks which spots ended up on the mesh. Build
 * answers in three ways: a mesh, null when no walkable ground is left, or a NavBuildError when the
 * settings make no sense.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/nav/NavMeshBuilder.h"

namespace teller {
namespace {

// The top lies at y = 0, so obstacles can start at that height; the default measures 12 by 16 m.
NavGeometry Floor(float halfX = 6, float halfZ = 8) {
    NavGeometry g;
    AppendBox(g.walkable, {-halfX, -0.2f, -halfZ}, {halfX, 0, halfZ});
    return g;
}

TEST(NavMeshBuild, NothingToWalkOnGivesNoMesh) {
    NavGeometry onlyObstacles;
    AppendBox(onlyObstacles.obstacles, {-1, 0, -1}, {1, 1, 1});
    EXPECT_EQ(NavMeshBuilder().Build(NavGeometry{}), nullptr);
    EXPECT_EQ(NavMeshBuilder().Build(onlyObstacles), nullptr);

    // A floor wholly covered by an obstacle.
    NavGeometry covered = Floor(1, 1);
    // Reaches 1 m past the floor on each side. Its own top, 1 m up, must not pass for ground
    // either.
    AppendBox(covered.obstacles, {-2, 0, -2}, {2, 1, 2});
    EXPECT_EQ(NavMeshBuilder().Build(covered), nullptr);
}

TEST(NavMeshBuild, RefusesSettingsOutOfRange) {
    // Each case spoils one value of otherwise default settings. NaN compares false with
    // everything, so a plain test for a negative radius would let it through. The tiny cell size
    // asks for 24000 by 32000 cells on this floor, 768 million in all.
    const struct {
        const char* what;
        void (*spoil)(NavBuildSettings&);
    } cases[] = {
        {"no cell size", [](NavBuildSettings& s) { s.cellSize = 0; }},
        {"negative cell height", [](NavBuildSettings& s) { s.cellHeight = -0.1f; }},
        {"no agent height", [](NavBuildSettings& s) { s.agentHeight = 0; }},
        {"radius not a number",
         [](NavBuildSettings& s) { s.agentRadius = std::numeric_limits<float>::quiet_NaN(); }},
        {"slope of 90 degrees", [](NavBuildSettings& s) { s.maxSlope = 90; }},
        {"cells beyond count", [](NavBuildSettings& s) { s.cellSize = 0.0005f; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NavBuildSettings settings;
        c.spoil(settings);
        EXPECT_THROW(NavMeshBuilder(settings).Build(Floor()), NavBuildError);
    }
}

TEST(NavMeshBuild, SurfaceLiesOnTheFloorWhateverItsHeight) {
    for (const float floorY : {0.0f, 0.37f, -1.2f}) {
        SCOPED_TRACE(floorY);
        NavGeometry g;
        AppendBox(g.walkable, {-3, floorY - 0.2f, -3}, {3, floorY, 3});
        const auto mesh = NavMeshBuilder().Build(g);
        ASSERT_NE(mesh, nullptr);
        // The query starts half a metre above the floor. Over a polygon x and z come back
        // unchanged, while the height is only as fine as one cell height.
        const NavLocation at = mesh->FindNearest({0.4f, floorY + 0.5f, -0.7f});
        ASSERT_TRUE(at);
        EXPECT_TRUE(at.overPolygon);
        EXPECT_EQ(at.position.x, 0.4f);
        EXPECT_EQ(at.position.z, -0.7f);
        EXPECT_NEAR(at.position.y, floorY, mesh->settings().cellHeight);
    }
}

TEST(NavMeshBuild, KeepsTheAgentRadiusAwayFromObstaclesAndEdges) {
    for (const float radius : {0.3f, 0.6f}) {
        SCOPED_TRACE(radius);
        NavGeometry g = Floor();
        AppendBox(g.obstacles, {-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f});
        NavBuildSettings settings;
        settings.agentRadius = radius;
        const auto mesh = NavMeshBuilder(settings).Build(g);
        ASSERT_NE(mesh, nullptr);
        // Nearest walkable points to a spot on the obstacle's face and on the floor's edge.
        const NavLocation byObstacle = mesh->FindNearest({0.5f, 0, 0});
        // At z = 2 the floor's edge is far nearer than the obstacle, so this measures the edge
        // alone. With a radius of 0.3 the two points should lie near x = 0.8 and x = 5.7.
        const NavLocation byEdge = mesh->FindNearest({6, 0, 2});
        ASSERT_TRUE(byObstacle);
        ASSERT_TRUE(byEdge);
        // Contour simplification may bring an edge up to 1.3 cells nearer.
        const float slack = 1.3f * settings.cellSize + 1e-3f;
        EXPECT_NEAR(byObstacle.position.x - 0.5f, radius, slack);
        EXPECT_NEAR(6 - byEdge.position.x, radius, slack);
    }
}

TEST(NavMeshBuild, SlopeLimitDecidesWhetherARampIsWalkable) {
    // A ramp rising 30 degrees.
    NavGeometry ramp;
    const float rise = 3 * std::tan(glm::radians(30.0f));
    // Two triangles form the slope, both wound so that their normals point up. Reversing the order
    // of the corners would turn them to face the ground.
    ramp.walkable = {{0, 0, 0}, {0, rise, 3}, {3, rise, 3}, {0, 0, 0}, {3, rise, 3}, {3, 0, 0}};
    NavBuildSettings settings;
    settings.maxSlope = 25;
    EXPECT_EQ(NavMeshBuilder(settings).Build(ramp), nullptr);
    settings.maxSlope = 35;
    EXPECT_NE(NavMeshBuilder(settings).Build(ramp), nullptr);
}

TEST(NavMeshBuild, ClearanceAndClimbDecideWhatBlocks) {
    NavGeometry g = Floor();
    AppendBox(g.obstacles, {-4, 0, 2}, {-2, 0.2f, 4});     // a low step
    AppendBox(g.obstacles, {2, 1.0f, 2}, {4, 1.1f, 4});    // a shelf too low to pass under
    AppendBox(g.obstacles, {2, 2.5f, -4}, {4, 2.6f, -2});  // a canopy high above
    const auto mesh = NavMeshBuilder().Build(g);
    ASSERT_NE(mesh, nullptr);
    // FindNearest may also answer with a point off to the side, so only overPolygon tells whether
    // the mesh covers the spot itself.
    const auto over = [&](Vec3 p) { return mesh->FindNearest(p).overPolygon; };
    EXPECT_TRUE(over({-3, 0.2f, 3})) << "a step below the climb is walked onto";
    EXPECT_FALSE(over({3, 0, 3})) << "no clearance under the shelf";
    EXPECT_TRUE(over({3, 0, -3})) << "room enough under the canopy";
}

TEST(NavMeshBuild, PathGoesAroundAndReportsReach) {
    NavGeometry g = Floor();
    AppendBox(g.obstacles, {-6, 0, -0.3f}, {4, 1, 0.3f});
    const auto mesh = NavMeshBuilder().Build(g);
    ASSERT_NE(mesh, nullptr);

    const NavPath around = mesh->FindPath({-4, 0, -4}, {-4, 0, 4});
    EXPECT_EQ(around.status, NavPathStatus::Complete);
    EXPECT_GT(around.corners.size(), 2u);
    // The way leads round the wall's east end, 0.3 m clear of it: from x = -4 to 4.3 and 4 m along
    // z, about 9.21 m each way. With 5 percent allowed off, the bound is 17.5 m, against 8 m
    // straight through.
    EXPECT_GT(around.length, 2 * std::hypot(8.3f, 4.0f) * 0.95f);
    EXPECT_EQ(around.corners.back().x, -4.0f);
    EXPECT_EQ(around.corners.back().z, 4.0f);

    // A target inside the wall still has mesh close by, so a path leads near it. The point at x =
    // 20 is 14 m off the floor, and that fails from either end.
    EXPECT_EQ(mesh->FindPath({-4, 0, -4}, {-4, 0, 0}).status, NavPathStatus::Partial);
    EXPECT_EQ(mesh->FindPath({-4, 0, -4}, {20, 0, 0}).status, NavPathStatus::Invalid);
    EXPECT_EQ(mesh->FindPath({20, 0, 0}, {-4, 0, 4}).status, NavPathStatus::Invalid);
}

}  // namespace
}  // namespace teller
