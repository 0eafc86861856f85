/*
 * Walks agents through a small room frame by frame and checks where they end up and what they
 * report on the way. A typical test places obstacles, spawns an agent, sets a destination and runs
 * frames until a condition holds. The scene's mesh is built in the first frame, so obstacles go in
 * before it, and a test that reads the path status straight after SetDestination runs one frame
 * first. Arrival is compared with exact floats, because an agent that reaches its target stands on
 * the very x and z it was given.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "NavTestRoom.h"

namespace teller::navtest {
namespace {

using AgentWalk = NavRoom;

struct Trip {
    Vec3 start;
    Vec3 target;
};

// A wall across the room from the east side, with a gap of three metres on the west.
TEST_F(AgentWalk, RoutesAroundAnObstacleAndEndsExactlyOnTheTarget) {
    const Footprint wall = AddObstacle({-3, 0, -0.4f}, {6, 1.2f, 0.4f});
    // The straight line of each trip runs through the wall: the third, for one, meets z = 0 at x =
    // -1.75, east of the gap. The last trip goes the other way, from north to south.
    const Trip trips[] = {
        {{2, 0, -5}, {2, 0, 5}},
        {{4.5f, 0, -6}, {3.2f, 0, 4.7f}},
        {{0, 0, -3}, {-5.3f, 0, 6.1f}},
        {{-1.25f, 0, 6}, {5.5f, 0, -7.5f}},
    };
    for (const Trip& trip : trips) {
        SCOPED_TRACE(::testing::Message() << "to " << trip.target.x << ", " << trip.target.z);
        // TrailCrosses joins neighbouring points, so points left from the last trip would make the
        // jump to the new start count as a walked step.
        trail.clear();
        NavMeshAgent& agent = SpawnAgent(trip.start);
        agent.SetDestination(trip.target);
        ASSERT_TRUE(RunUntil([&] { return agent.reachedDestination(); }, &agent));
        const Vec3 at = agent.transform().position();
        EXPECT_EQ(at.x, trip.target.x);
        EXPECT_EQ(at.z, trip.target.z);
        EXPECT_NEAR(at.y, 0.0f, 0.05f) << "stands on the floor's surface";
        EXPECT_EQ(agent.pathStatus(), NavPathStatus::Complete);
        EXPECT_FALSE(agent.hasPath());
        EXPECT_EQ(agent.remainingDistance(), 0.0f);
        EXPECT_FALSE(TrailCrosses(wall));
        scene->Destroy(agent.gameObject());
        Frames(1);
    }
}

TEST_F(AgentWalk, StaysThereOnceArrived) {
    NavMeshAgent& agent = SpawnAgent({0, 0, 0});
    agent.SetDestination({1.5f, 0, 2.5f});
    ASSERT_TRUE(RunUntil([&] { return agent.reachedDestination(); }));
    Frames(60);
    EXPECT_EQ(agent.transform().position().x, 1.5f);
    EXPECT_EQ(agent.transform().position().z, 2.5f);
    agent.SetDestination({1.5f, 0, 2.5f});  // the same place again: arrives where it stands
    Frames(1);
    EXPECT_TRUE(agent.reachedDestination());
    EXPECT_EQ(agent.transform().position().x, 1.5f);
}

TEST_F(AgentWalk, AnUnreachableTargetLeavesItStanding) {
    // A closed pen: its floor is walkable but no way leads in.
    AddObstacle({2, 0, 3}, {5, 2, 3.2f});
    // The four walls leave an inside of 2.6 by 2.6 m, and the target lies 1.3 m from each of them.
    // It is therefore on walkable ground that is merely cut off, unlike a target inside an
    // obstacle.
    AddObstacle({2, 0, 5.8f}, {5, 2, 6});
    AddObstacle({2, 0, 3}, {2.2f, 2, 6});
    AddObstacle({4.8f, 0, 3}, {5, 2, 6});
    const struct {
        const char* what;
        Vec3 target;
    } cases[] = {
        {"far off the floor", {30, 0, 0}},
        {"high above it", {0, 10, 0}},
        {"inside the closed pen", {3.5f, 0, 4.5f}},
    };
    NavMeshAgent& agent = SpawnAgent({0, 0, -4});
    // Builds the mesh; before that a destination would only be pending and the checks straight
    // after SetDestination could not hold.
    Frames(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Vec3 before = agent.transform().position();
        agent.SetDestination(c.target);
        EXPECT_EQ(agent.pathStatus(), NavPathStatus::Invalid);
        EXPECT_FALSE(agent.hasPath());
        // With no way to the target the distance is infinite, so it can't be mistaken for the 0
        // reported on arrival.
        EXPECT_TRUE(std::isinf(agent.remainingDistance()));
        Frames(60);
        EXPECT_EQ(agent.transform().position(), before);
        EXPECT_FALSE(agent.reachedDestination());
    }
}

TEST_F(AgentWalk, ATargetALittleOffTheMeshGetsTheNearestPointAndReportsItDidNotReachIt) {
    const Footprint pillar = AddObstacle({-0.3f, 0, 3.7f}, {0.3f, 3, 4.3f});
    // Both targets are on ground the mesh leaves out but close to it: the first is 0.1 m from the
    // floor's edge, the second 0.3 m from the pillar's faces.
    const struct {
        const char* what;
        Vec3 target;
    } cases[] = {
        {"in the margin along the room's edge", {5.9f, 0, -4}},
        {"inside a pillar", {0, 0, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        trail.clear();
        NavMeshAgent& agent = SpawnAgent({0, 0, -4});
        Frames(1);
        agent.SetDestination(c.target);
        EXPECT_EQ(agent.pathStatus(), NavPathStatus::Partial);
        // Waits for the path to end, since reachedDestination stays false here and would run into
        // the frame limit.
        ASSERT_TRUE(RunUntil([&] { return !agent.hasPath(); }, &agent));
        const Vec3 at = agent.transform().position();
        EXPECT_FALSE(agent.reachedDestination());
        EXPECT_EQ(agent.pathStatus(), NavPathStatus::Partial);
        // Height is dropped so that only the distance across the floor counts. The lower bound
        // proves that the agent did not get onto the target itself.
        EXPECT_LT(glm::distance(Vec3(at.x, 0, at.z), c.target), 0.75f);
        EXPECT_GT(glm::distance(Vec3(at.x, 0, at.z), c.target), 0.05f);
        EXPECT_FALSE(TrailCrosses(pillar));
        scene->Destroy(agent.gameObject());
        Frames(1);
    }
}

TEST_F(AgentWalk, SpeedChangesTakeEffect) {
    NavMeshAgent& agent = SpawnAgent({0, 0, -7.5f}, 1.5f);
    agent.SetDestination({0, 0, 7.5f});
    // Measures by walking: each call advances 6 frames, or 0.1 s, so at 1.5 m/s the agent covers
    // 0.15 m. The whole test uses up little more than 3 m of the 15 m way, so the approach to the
    // target does not disturb the readings.
    const auto perSecond = [&] {
        const float from = agent.transform().position().z;
        Frames(6);
        return (agent.transform().position().z - from) / (6 * kDt);
    };
    Frames(30);  // up to speed
    EXPECT_NEAR(perSecond(), 1.5f, 0.01f);
    agent.SetSpeed(3.5f);
    // Speeding up takes time: the extra 2 m/s have to be gained within these 0.5 s. Slowing down
    // below gets no such frames.
    Frames(30);
    EXPECT_NEAR(perSecond(), 3.5f, 0.01f);
    agent.SetSpeed(agent.speed() - 2);  // a lowered speed holds from the next step on
    EXPECT_NEAR(perSecond(), 1.5f, 0.01f);
    EXPECT_NEAR(glm::length(agent.velocity()), 1.5f, 1e-4f);
    agent.SetSpeed(0);
    // Exactly zero, so the agent may not coast for even one frame.
    EXPECT_EQ(perSecond(), 0.0f);
    EXPECT_TRUE(agent.hasPath()) << "a speed of 0 stands, still on its way";
}

TEST_F(AgentWalk, FrozenTimeHoldsIt) {
    NavMeshAgent& agent = SpawnAgent({0, 0, -5});
    agent.SetDestination({0, 0, 5});
    Frames(20);
    engine.time().SetTimeScale(0);
    const Vec3 held = agent.transform().position();
    const Quat facing = agent.transform().rotation();
    Frames(30);
    agent.SetDestination({3, 0, 5});  // planned, but not walked while frozen
    Frames(30);
    EXPECT_EQ(agent.transform().position(), held);
    EXPECT_EQ(agent.transform().rotation(), facing);
    engine.time().SetTimeScale(1);
    ASSERT_TRUE(RunUntil([&] { return agent.reachedDestination(); }));
    // The x of the second destination, so the one set while time stood still replaced the first.
    EXPECT_EQ(agent.transform().position().x, 3.0f);
}

TEST_F(AgentWalk, ADestinationSetBeforeTheMeshExistsIsKept) {
    // The scene's first build runs in the first frame's update; set the destination before it.
    NavMeshAgent& agent = SpawnAgent({-2, 0, -2});
    agent.SetDestination({2, 0, 3});
    EXPECT_EQ(nav->navMesh(), nullptr);
    EXPECT_TRUE(agent.pathPending());
    EXPECT_FALSE(agent.hasPath());
    Frames(1);
    EXPECT_FALSE(agent.pathPending());
    EXPECT_TRUE(agent.hasPath());
    ASSERT_TRUE(RunUntil([&] { return agent.reachedDestination(); }));
    EXPECT_EQ(agent.transform().position().x, 2.0f);
    EXPECT_EQ(agent.transform().position().z, 3.0f);
}

TEST_F(AgentWalk, MovedByCodeItWalksOnFromWhereItWasPut) {
    for (const bool warp : {true, false}) {
        SCOPED_TRACE(warp ? "Warp" : "transform set");
        NavMeshAgent& agent = SpawnAgent({0, 0, -6});
        agent.SetDestination({0, 0, 6});
        Frames(30);
        if (warp)
            EXPECT_TRUE(agent.Warp({4, 0, -2}));
        else
            agent.transform().SetPosition({4, 0, -2});
        Frames(1);
        // One frame at 3.5 m/s covers at most 0.06 m, so a larger offset would mean the agent was
        // pulled back toward its old path.
        EXPECT_NEAR(agent.transform().position().x, 4.0f, 0.1f);
        ASSERT_TRUE(RunUntil([&] { return agent.reachedDestination(); }));
        // The destination outlives both kinds of move; only the way to it is planned anew from the
        // new place.
        EXPECT_EQ(agent.transform().position().x, 0.0f);
        EXPECT_EQ(agent.transform().position().z, 6.0f);
        scene->Destroy(agent.gameObject());
        Frames(1);
    }
}

TEST_F(AgentWalk, StoppingDistanceEndsThatFarAlongTheWay) {
    NavMeshAgent& agent = SpawnAgent({0, 0, -5});
    Frames(1);
    agent.SetStoppingDistance(1.0f);
    agent.SetDestination({0, 0, 3});
    ASSERT_TRUE(RunUntil([&] { return !agent.hasPath(); }));
    EXPECT_TRUE(agent.reachedDestination());
    // The way is 8 m long and ends 1 m early, at z = 2. That counts as reached, with the last
    // metre still reported as remaining.
    EXPECT_NEAR(agent.transform().position().z, 2.0f, 0.01f);
    EXPECT_NEAR(agent.remainingDistance(), 1.0f, 0.01f);
}

TEST_F(AgentWalk, StoppedItSlowsDownAndStandsThenWalksOn) {
    NavMeshAgent& agent = SpawnAgent({0, 0, -6});
    agent.SetDestination({0, 0, 6});
    Frames(60);
    agent.SetStopped(true);
    // At 3.5 m/s two seconds cover at most 7 m of the 12 m way, so the agent stands because it was
    // stopped and not because it arrived.
    Frames(60);
    const Vec3 standing = agent.transform().position();
    Frames(10);
    EXPECT_EQ(agent.transform().position(), standing);
    EXPECT_TRUE(agent.hasPath());
    agent.SetStopped(false);
    ASSERT_TRUE(RunUntil([&] { return agent.reachedDestination(); }));
    EXPECT_EQ(agent.transform().position().z, 6.0f);
}

TEST_F(AgentWalk, TurnsTowardItsWayAtItsAngularSpeed) {
    NavMeshAgent& agent = SpawnAgent({0, 0, 4});
    agent.SetAngularSpeed(90);
    agent.SetDestination({0, 0, -6});  // straight behind it: a half turn to make
    float largestTurn = 0;
    // A half turn at 90 degrees per second takes 2 s, or 120 frames; 150 leave some to spare. The
    // 10 m way takes longer than these 2.5 s, so the agent is still walking when its heading is
    // read.
    for (int i = 0; i < 150; ++i) {
        const Quat before = agent.transform().rotation();
        Frames(1);
        largestTurn = std::max(largestTurn, math::Angle(before, agent.transform().rotation()));
    }
    // The limit for one frame is 90 / 60 = 1.5 degrees.
    EXPECT_LE(largestTurn, 90 * kDt + 1e-3f);
    EXPECT_NEAR(math::Heading(agent.transform().rotation()), 180.0f, 0.01f);
}

}  // namespace
}  // namespace teller::navtest
