/*
 * Checks what geometry the navigation system takes from box colliders, with no geometry source
 * registered by the fixture. One test compares the gathered vertices of boxes that count and boxes
 * that do not; the other lets an agent walk on a mesh built from such boxes while engine frames
 * run. Whether a box becomes floor, obstacle or nothing depends on its own flags and on the
 * components beside it.
 */
#include <gtest/gtest.h>

#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshMember.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Engine.h"

namespace teller::navtest {
namespace {

class NavFromColliders : public ::testing::Test {
protected:
    NavFromColliders() {
        nav = &engine.EmplaceSystem<NavigationSystem>(engine);
        scene = &engine.NewScene("Colliders");
    }

    BoxCollider& AddBox(const char* name, Vec3 center, Vec3 size, bool walkable = false) {
        GameObject& object = scene->CreateObject(name);
        object.transform().SetPosition(center);
        BoxCollider& box = object.AddComponent<BoxCollider>();
        box.size = size;
        box.walkable = walkable;
        return box;
    }

    Engine engine{EngineOptions{1, true}};
    NavigationSystem* nav = nullptr;
    Scene* scene = nullptr;
};

TEST_F(NavFromColliders, StaticCollidersCountAndWhatMovesOrWalksDoesNot) {
    AddBox("Floor", {0, -0.1f, 0}, {12, 0.2f, 16}, true);
    AddBox("Counter", {0, 0.55f, 4}, {8, 1.1f, 0.8f});
    AddBox("Door zone", {0, 1, -7.5f}, {2, 2, 1}).isTrigger = true;
    // Solid and enabled, but a Rigidbody marks it as something that moves; being kinematic does
    // not bring it back in.
    AddBox("Door leaf", {0, 1, -8}, {2, 2, 0.1f})
        .gameObject()
        .AddComponent<Rigidbody>()
        .isKinematic = true;
    AddBox("Client", {0, 1, 0}, {0.6f, 2, 0.6f}).gameObject().AddComponent<NavMeshAgent>();
    AddBox("Crate", {3, 0.5f, 0}, {1, 1, 1}).gameObject().AddComponent<NavMeshMember>().kind =
        NavMemberKind::Ignore;
    AddBox("Switched off", {-3, 0.5f, 0}, {1, 1, 1}).SetEnabled(false);

    const NavGeometry gathered = nav->GatherGeometry();
    // An entry is one corner of a triangle: 6 faces of 2 triangles make 12, and 12 * 3 = 36.
    EXPECT_EQ(gathered.walkable.size(), 36u) << "the floor's twelve triangles";
    EXPECT_EQ(gathered.obstacles.size(), 36u) << "the counter's";
}

TEST_F(NavFromColliders, AgentsWalkAroundABoxCollider) {
    AddBox("Floor", {0, -0.1f, 0}, {12, 0.2f, 16}, true);
    // Spans x from -4 to 6 and z from -0.4 to 0.4, leaving a gap 2 m wide at the floor's west
    // edge.
    AddBox("Counter", {1, 0.55f, 0}, {10, 1.1f, 0.8f});
    GameObject& client = scene->CreateObject("Client");
    client.transform().SetPosition({1, 0, -4});
    NavMeshAgent& agent = client.AddComponent<NavMeshAgent>();
    // This box must stay out of the obstacles, or the agent would start on blocked ground.
    client.AddComponent<BoxCollider>().size = {0.6f, 1.8f, 0.6f};
    agent.SetDestination({1, 0, 4});
    bool crossed = false;
    for (int i = 0; i < 60 * 30 && !agent.reachedDestination(); ++i) {
        engine.Frame(1.0f / 60);
        const Vec3 p = client.transform().position();
        crossed = crossed || (p.x > -4 && p.x < 6 && p.z > -0.4f && p.z < 0.4f);
    }
    EXPECT_TRUE(agent.reachedDestination());
    EXPECT_FALSE(crossed);
    EXPECT_EQ(client.transform().position().x, 1.0f);
    EXPECT_EQ(client.transform().position().z, 4.0f);
}

}  // namespace
}  // namespace teller::navtest
