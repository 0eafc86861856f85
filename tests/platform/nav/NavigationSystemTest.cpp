/*
 * Checks when the navigation system builds a mesh, from what, and when agents get to see it.
 * RebuildAsync leaves the current mesh in use while a worker builds; the new one is swapped in by
 * a later frame, so tests run frames until isRebuilding turns false. Build and a surface's
 * BuildNavMesh swap at once. The mesh version counts the swaps and the drop on a scene change,
 * which is how the tests tell a discarded result from one that was used.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "NavTestRoom.h"
#include "platform/nav/NavMeshMember.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/world/Mesh.h"

namespace teller::navtest {
namespace {

class NavSystem : public NavRoom {
protected:
    // Runs frames until no background build is left; a build of this room takes milliseconds.
    bool FramesUntilBuilt(const NavMeshAgent* agent = nullptr) {
        // Real time, not frames: the worker's speed has nothing to do with how fast the test runs
        // its frames.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (nav->isRebuilding()) {
            if (std::chrono::steady_clock::now() > giveUp)
                return false;
            // Gives the worker time, so that agents do not walk a long way in simulated time while
            // a short build runs.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            engine.Frame(kDt);
            if (agent)
                trail.push_back(agent->transform().position());
        }
        return true;
    }
};

TEST_F(NavSystem, BackgroundRebuildSwapsInTheNewObstacleWhileAgentsWalkOn) {
    NavMeshAgent& agent = SpawnAgent({0, 0, -6});
    agent.SetDestination({0, 0, 6});
    Frames(10);
    ASSERT_NE(nav->navMesh(), nullptr);
    EXPECT_NEAR(nav->navMesh()->FindPath({0, 0, -6}, {0, 0, 6}).length, 12.0f, 1e-3f);

    // Leaves the way open only from x = 3 to 6. After 10 frames the agent is still at least 7 m
    // short of the wall, some 120 frames of walking, so the new mesh can arrive before the agent
    // does.
    const Footprint wall = AddObstacle({-6, 0, 1.6f}, {3, 1.2f, 2.4f});
    const NavMesh* old = nav->navMesh();
    const std::uint64_t version = nav->meshVersion();
    const float zBefore = agent.transform().position().z;
    nav->RebuildAsync();
    EXPECT_TRUE(nav->isRebuilding());
    EXPECT_EQ(nav->navMesh(), old) << "the new mesh waits for the end of a frame";

    trail.clear();
    ASSERT_TRUE(FramesUntilBuilt(&agent));
    EXPECT_EQ(nav->meshVersion(), version + 1);
    EXPECT_GT(agent.transform().position().z, zBefore) << "walked on while the mesh was built";
    // Even hugging the wall's end the detour is 8.17 + 0.8 + 4.69 = 13.66 m long.
    EXPECT_GT(nav->navMesh()->FindPath({0, 0, -6}, {0, 0, 6}).length, 13.0f);

    ASSERT_TRUE(RunUntil([&] { return agent.reachedDestination(); }, &agent));
    EXPECT_EQ(agent.transform().position().x, 0.0f);
    EXPECT_EQ(agent.transform().position().z, 6.0f);
    EXPECT_FALSE(TrailCrosses(wall));
}

TEST_F(NavSystem, LaterBuildsUseTheLatestGeometry) {
    Frames(1);
    const std::uint64_t version = nav->meshVersion();

    // Asked again while building: one more build follows with the geometry of then.
    nav->RebuildAsync();
    nav->RebuildAsync();
    // Added after both calls, yet it has to show up in the final mesh, because the second build
    // gathers when it starts and not when it was asked for.
    AddObstacle({-6, 0, -0.3f}, {5, 1, 0.3f});
    ASSERT_TRUE(FramesUntilBuilt());
    EXPECT_EQ(nav->meshVersion(), version + 2);
    EXPECT_GT(nav->navMesh()->FindPath({0, 0, -4}, {0, 0, 4}).length, 8.5f);

    // A synchronous build drops what the worker is still making from older geometry.
    nav->RebuildAsync();
    geometry.obstacles.clear();
    ASSERT_TRUE(nav->Build());
    ASSERT_TRUE(FramesUntilBuilt());
    // One step more than before comes from Build; a swap of the worker's result would have made it
    // two.
    EXPECT_EQ(nav->meshVersion(), version + 3);
    // Straight across again, so the mesh in use is the one without the obstacle.
    EXPECT_NEAR(nav->navMesh()->FindPath({0, 0, -4}, {0, 0, 4}).length, 8.0f, 1e-3f);
}

TEST_F(NavSystem, BuildSettingsComeFromTheScenesSurface) {
    const auto marginFromEdge = [&] {
        const NavLocation at = nav->navMesh()->FindNearest({6, 0, 0});
        return 6 - at.position.x;
    };
    Frames(1);
    // The tolerance leaves room for the edge of the mesh, which follows whole cells and is
    // simplified.
    EXPECT_NEAR(marginFromEdge(), NavBuildSettings{}.agentRadius, 0.14f);

    NavMeshSurface& surface = scene->CreateObject("Surface").AddComponent<NavMeshSurface>();
    surface.settings.agentRadius = 0.8f;
    ASSERT_TRUE(surface.BuildNavMesh());
    // Read without running a frame, since the surface's build is synchronous.
    EXPECT_EQ(nav->navMesh()->settings().agentRadius, 0.8f);
    EXPECT_NEAR(marginFromEdge(), 0.8f, 0.14f);
}

TEST_F(NavSystem, WarnsOfNothingToWalkOnOnlyWhereWalkingIsExpected) {
    auto sink = std::make_shared<MemoryLogSink>();
    engine.log().AddSink(sink);
    engine.log().SetStderr(false);
    // Emptied before the first frame, so the scene never gets a mesh.
    geometry.walkable.clear();

    Frames(3);  // a scene with neither surface nor agents, such as a loading screen
    EXPECT_EQ(nav->navMesh(), nullptr);
    EXPECT_FALSE(sink->Contains("nothing to walk on"));

    // The surface alone makes the warning due; the scene has no agent. The next test covers the
    // other case, an agent without a surface.
    scene->CreateObject("Surface").AddComponent<NavMeshSurface>();
    nav->RebuildAsync();
    ASSERT_TRUE(FramesUntilBuilt());
    EXPECT_TRUE(sink->Contains("nothing to walk on"));
}

TEST_F(NavSystem, NothingToWalkOnLeavesAgentsWaitingUntilThereIs) {
    auto sink = std::make_shared<MemoryLogSink>();
    engine.log().AddSink(sink);
    engine.log().SetStderr(false);
    const NavGeometry floor = geometry;
    geometry.walkable.clear();

    NavMeshAgent& agent = SpawnAgent({1, 0, 1});
    agent.SetDestination({-2, 0, -3});
    Frames(5);
    EXPECT_EQ(nav->navMesh(), nullptr);
    EXPECT_TRUE(sink->Contains("nothing to walk on"));
    EXPECT_TRUE(agent.pathPending());
    EXPECT_EQ(agent.transform().position(), Vec3(1, 0, 1));

    // Assigned into the same object, because the geometry source holds a reference to it and reads
    // it at the next gather.
    geometry = floor;
    nav->RebuildAsync();
    ASSERT_TRUE(FramesUntilBuilt());
    ASSERT_TRUE(RunUntil([&] { return agent.reachedDestination(); }));
    EXPECT_EQ(agent.transform().position().x, -2.0f);
    EXPECT_EQ(agent.transform().position().z, -3.0f);
}

TEST_F(NavSystem, EachSceneGetsItsOwnMesh) {
    Frames(1);
    ASSERT_NE(nav->navMesh(), nullptr);
    nav->RebuildAsync();  // its result belongs to the scene that goes
    const std::uint64_t version = nav->meshVersion();
    scene = &engine.NewScene("Next");
    EXPECT_EQ(nav->navMesh(), nullptr);
    EXPECT_EQ(nav->meshVersion(), version + 1);
    Frames(1);
    EXPECT_NE(nav->navMesh(), nullptr);
    // Gives the old scene's build time to finish. Dropping the mesh was one step and the new
    // scene's first build the second; a late swap of the old result would make a third.
    ASSERT_TRUE(FramesUntilBuilt());
    EXPECT_EQ(nav->meshVersion(), version + 2);
}

std::shared_ptr<Mesh> Quad(float half) {
    auto mesh = std::make_shared<Mesh>();
    // Corners run so that both triangles face up. Corner 0 comes first in both, so entries 0 and 3
    // of a gathered quad are the same point.
    mesh->positions = {{-half, 0, -half}, {-half, 0, half}, {half, 0, half}, {half, 0, -half}};
    mesh->indices = {0, 1, 2, 0, 2, 3};
    return mesh;
}

TEST_F(NavSystem, MarkedMeshesAreGatheredInWorldSpace) {
    geometry = {};
    const auto addMesh = [&](const char* name, Vec3 at, GameObject* parent) -> GameObject& {
        GameObject& object = scene->CreateObject(name, parent);
        // Sets the world position, also for an object with a parent: the rug is given x = 100, not
        // 0, to lie on the floor at x = 100.
        object.transform().SetPosition(at);
        object.AddComponent<MeshFilter>().mesh = Asset<Mesh>::Of(Quad(1));
        return object;
    };
    GameObject& floor = addMesh("Floor", {100, 0, 0}, nullptr);
    floor.AddComponent<NavMeshMember>().kind = NavMemberKind::Walkable;
    addMesh("Rug", {100, 0.01f, 3}, &floor);  // governed by the floor's member
    GameObject& counter = addMesh("Counter", {0, 1, 0}, nullptr);
    counter.AddComponent<NavMeshMember>().kind = NavMemberKind::Obstacle;
    GameObject& props = addMesh("Props", {0, 0, 0}, nullptr);
    props.AddComponent<NavMeshMember>().kind = NavMemberKind::Ignore;
    addMesh("Card", {0, 0, 0}, &props);
    // A mesh with no NavMeshMember on itself or above it is not gathered at all.
    addMesh("Unmarked", {0, 0, 0}, nullptr);
    GameObject& off = addMesh("Switched off", {0, 0, 0}, nullptr);
    off.AddComponent<NavMeshMember>().kind = NavMemberKind::Obstacle;
    off.SetActive(false);

    const NavGeometry gathered = nav->GatherGeometry();
    // Two quads of 6 entries each, the floor and its rug; the counter alone makes the 6 below.
    ASSERT_EQ(gathered.walkable.size(), 12u);
    ASSERT_EQ(gathered.obstacles.size(), 6u);
    // The quad's first corner (-1, 0, -1) moved by the floor's position. Entry 6 begins the rug: z
    // = 3 - 1 = 2.
    EXPECT_EQ(gathered.walkable[0], Vec3(99, 0, -1));
    EXPECT_EQ(gathered.walkable[6], Vec3(99, 0.01f, 2));
    EXPECT_EQ(gathered.obstacles[0], Vec3(-1, 1, -1));
}

}  // namespace
}  // namespace teller::navtest

namespace teller::navtest {
namespace {

TEST(NavSystemWiring, ASystemAddedToARunningSceneBuildsForItAndFindsItsAgents) {
    Engine engine{EngineOptions{1, true}};
    Scene& scene = engine.NewScene("Running");
    GameObject& object = scene.CreateObject("Agent");
    NavMeshAgent& agent = object.AddComponent<NavMeshAgent>();  // enabled before the system

    NavGeometry geometry;
    AppendBox(geometry.walkable, {-4, -0.2f, -4}, {4, 0, 4});
    // Added last on purpose: scene and agent already exist, so the system has to pick both up by
    // itself.
    auto& nav = engine.EmplaceSystem<NavigationSystem>(engine);
    nav.AddGeometrySource(std::make_unique<TestGeometrySource>(geometry));
    agent.SetDestination({1, 0, 2});
    // At most 300 frames, or 5 s, for a destination set before the first mesh exists.
    for (int i = 0; i < 300 && !agent.reachedDestination(); ++i)
        engine.Frame(1.0f / 60);
    EXPECT_TRUE(agent.reachedDestination());
    EXPECT_EQ(object.transform().position().z, 2.0f);
}

}  // namespace
}  // namespace teller::navtest
