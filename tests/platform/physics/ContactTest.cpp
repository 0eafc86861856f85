#include "platform/physics/PhysicsFixture.h"
#include "platform/physics/PhysicsSettings.h"

namespace teller::testing {
namespace {

using ContactTest = PhysicsTest;

struct PassCase {
    const char* name;
    Motion motion;
};

class TriggerPass : public PhysicsTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(TriggerPass, ReportsOneEnterAndOneExitPerPassToBothSides) {
    auto zone = Make("Zone", {0, 0, 0}, Motion::Static, Vec3(2));
    zone->GetComponent<BoxCollider>()->isTrigger = true;
    Log(Place(std::move(zone)));
    GameObject& visitor = Place(Make("Visitor", {-4, 0, 0}, GetParam().motion, Vec3(1), 0.25f));
    Log(visitor);
    auto& body = *visitor.GetComponent<Rigidbody>();
    body.useGravity = false;
    auto& mover = visitor.AddComponent<Mover>();
    for (const float speed : {4.0f, -4.0f}) {
        if (GetParam().motion == Motion::Kinematic)
            mover.velocity = {speed, 0, 0};
        else
            body.SetVelocity({speed, 0, 0});
        Run(100);
    }
    EXPECT_NEAR(visitor.transform().position().x, -4, 0.1f);
    EXPECT_EQ(lines, (std::vector<std::string>{"Zone: enter Visitor", "Visitor: enter Zone",
                                               "Zone: exit Visitor", "Visitor: exit Zone",
                                               "Zone: enter Visitor", "Visitor: enter Zone",
                                               "Zone: exit Visitor", "Visitor: exit Zone"}));
}

INSTANTIATE_TEST_SUITE_P(Physics, TriggerPass,
                         ::testing::Values(PassCase{"KinematicMovedByCode", Motion::Kinematic},
                                           PassCase{"DynamicWithVelocity", Motion::Dynamic}),
                         [](const auto& info) { return std::string(info.param.name); });

enum class Leave { Destroy, Deactivate, DisableCollider };

struct LeaveCase {
    const char* name;
    Leave how;
    bool zoneLeaves;  // else the visitor
};

class LeavingATrigger : public PhysicsTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeavingATrigger, ReportsTheExitToTheSideThatStaysOnly) {
    const LeaveCase& c = GetParam();
    auto zoneMade = Make("Zone", {0, 0, 0}, Motion::Static, Vec3(2));
    zoneMade->GetComponent<BoxCollider>()->isTrigger = true;
    GameObject& zone = Place(std::move(zoneMade));
    Log(zone);
    GameObject& visitor = Place(Make("Visitor", {0, 0, 0}, Motion::Kinematic, Vec3(1), 0.25f));
    Log(visitor);
    Run(2);
    ASSERT_EQ(lines, (std::vector<std::string>{"Zone: enter Visitor", "Visitor: enter Zone"}));
    lines.clear();

    GameObject& leaving = c.zoneLeaves ? zone : visitor;
    const std::string stays = c.zoneLeaves ? "Visitor: exit Zone" : "Zone: exit Visitor";
    switch (c.how) {
        case Leave::Destroy:
            scene->Destroy(leaving);
            break;
        case Leave::Deactivate:
            leaving.SetActive(false);
            break;
        case Leave::DisableCollider:
            leaving.GetComponent<Collider>()->SetEnabled(false);
            break;
    }
    Run(5);
    EXPECT_EQ(lines, std::vector<std::string>{stays});
    if (c.how == Leave::Deactivate) {
        lines.clear();
        leaving.SetActive(true);
        Run(2);
        EXPECT_EQ(lines, (std::vector<std::string>{"Zone: enter Visitor", "Visitor: enter Zone"}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Physics, LeavingATrigger,
    ::testing::Values(LeaveCase{"VisitorDestroyed", Leave::Destroy, false},
                      LeaveCase{"VisitorDeactivated", Leave::Deactivate, false},
                      LeaveCase{"VisitorColliderDisabled", Leave::DisableCollider, false},
                      LeaveCase{"ZoneDestroyed", Leave::Destroy, true},
                      LeaveCase{"ZoneDeactivated", Leave::Deactivate, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Deactivates the other object from inside the enter call.
struct Remover : Component, TriggerListener {
    TELLER_COMPONENT(Remover)
    void OnTriggerEnter(Collider& other) override { other.gameObject().SetActive(false); }
};

TEST_F(ContactTest, AListenerThatRemovesTheOtherSideStopsItsPendingCalls) {
    auto zoneMade = Make("Zone", {0, 0, 0}, Motion::Static, Vec3(2));
    zoneMade->GetComponent<BoxCollider>()->isTrigger = true;
    zoneMade->AddComponent<Remover>();
    GameObject& zone = Place(std::move(zoneMade));
    Log(zone);
    GameObject& visitor = Place(Make("Visitor", {0, 0, 0}, Motion::Kinematic, Vec3(1), 0.25f));
    Log(visitor);
    Run(3);
    // The zone hears the enter and then the exit its own listener caused; the visitor, gone
    // before its turn, hears nothing.
    EXPECT_EQ(lines, (std::vector<std::string>{"Zone: enter Visitor", "Zone: exit Visitor"}));
    EXPECT_FALSE(visitor.activeSelf());
}

TEST_F(ContactTest, AKinematicBodyMovedByCodeTouchesARestingBodyOnce) {
    Floor();
    GameObject& crate = Place(Make("Crate", {0, 0.5f, 0}, Motion::Dynamic));
    Log(crate);
    Run(120);  // settled and asleep
    EXPECT_TRUE(crate.GetComponent<Rigidbody>()->isSleeping());
    GameObject& pusher = Place(Make("Pusher", {-3, 0.6f, 0}, Motion::Kinematic));
    Log(pusher);
    pusher.AddComponent<Mover>().velocity = {1, 0, 0};
    Run(150);
    EXPECT_GT(crate.transform().position().x, 0.5f) << "the crate was pushed along";
    EXPECT_EQ(Count("Crate: hit Pusher"), 1);
    EXPECT_EQ(Count("Pusher: hit Crate"), 1);
    EXPECT_EQ(Count("Crate: hit Floor"), 1);
    EXPECT_EQ(Count("Pusher: hit Floor"), 0) << "kinematic and static never meet";
}

struct Probe : Component, CollisionListener {
    TELLER_COMPONENT(Probe)
    std::vector<std::string> others;
    Vec3 normal{0};
    bool staticOther = false;
    void OnCollisionEnter(const Collision& c) override {
        others.push_back(c.gameObject.name());
        normal = c.normal;
        staticOther = c.rigidbody == nullptr;
    }
};

TEST_F(ContactTest, CollisionCarriesTheOtherSideAndANormalTowardsThisOne) {
    Floor();
    GameObject& ball = Place(Make("Ball", {0, 2, 0}, Motion::Dynamic, Vec3(1), 0.5f));
    auto& probe = ball.AddComponent<Probe>();
    Run(60);
    EXPECT_EQ(probe.others, std::vector<std::string>{"Floor"});
    EXPECT_NEAR(probe.normal.y, 1.0f, 1e-3f) << "the floor pushes the ball up";
    EXPECT_TRUE(probe.staticOther) << "the floor has no body";
}

TEST_F(ContactTest, ABarrierHoldsOneLayerAndLetsAnIgnoredLayerPass) {
    GameObject& settings = scene->CreateObject("Settings");
    settings.SetActive(false);
    settings.AddComponent<PhysicsSettings>().ignoredLayerPairs = {{1, 2}};
    settings.SetActive(true);
    EXPECT_FALSE(physics->LayersCollide(2, 1));

    auto barrier = Make("Barrier", {2, 0, 0}, Motion::Static, {0.5f, 4, 6});
    barrier->GetComponent<BoxCollider>()->layer = 1;
    Place(std::move(barrier));
    GameObject& held = Place(Make("Held", {0, 0, -1}, Motion::Dynamic, Vec3(1), 0.3f));
    auto passMade = Make("Passer", {0, 0, 1}, Motion::Dynamic, Vec3(1), 0.3f);
    passMade->GetComponent<SphereCollider>()->layer = 2;
    GameObject& passer = Place(std::move(passMade));
    Log(held);
    Log(passer);
    for (GameObject* o : {&held, &passer}) {
        o->GetComponent<Rigidbody>()->useGravity = false;
        o->GetComponent<Rigidbody>()->SetVelocity({3, 0, 0});
    }
    Run(100);
    EXPECT_LT(held.transform().position().x, 2.0f);
    EXPECT_GT(passer.transform().position().x, 4.0f);
    EXPECT_EQ(Count("Held: hit Barrier"), 1);
    EXPECT_EQ(Count("Passer: hit Barrier"), 0);

    // Turned back on at run time, the barrier holds the passer on its way back.
    physics->SetLayerCollision(1, 2, true);
    passer.GetComponent<Rigidbody>()->SetVelocity({-3, 0, 0});
    Run(100);
    EXPECT_GT(passer.transform().position().x, 2.0f);
    EXPECT_EQ(Count("Passer: hit Barrier"), 1);
}

TEST_F(ContactTest, TheWorldOutlivesASceneAndForgetsItsObjectsSilently) {
    auto zone = Make("Zone", {0, 0, 0}, Motion::Static, Vec3(2));
    zone->GetComponent<BoxCollider>()->isTrigger = true;
    Log(Place(std::move(zone)));
    Log(Place(Make("Visitor", {0, 0, 0}, Motion::Kinematic, Vec3(1), 0.25f)));
    Run(2);
    lines.clear();
    scene = &engine->NewScene("Next");
    EXPECT_TRUE(lines.empty()) << "nothing is called in a scene that goes away";
    EXPECT_EQ(physics->bodyCount(), 0u);
    EXPECT_EQ(physics->colliderCount(), 0u);

    Floor();
    GameObject& ball = Place(Make("Ball", {0, 2, 0}, Motion::Dynamic, Vec3(1), 0.5f));
    Log(ball);
    Run(60);
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.02f);
    EXPECT_EQ(lines, std::vector<std::string>{"Ball: hit Floor"});
}

}  // namespace
}  // namespace teller::testing

namespace teller::testing {
namespace {

TEST_F(ContactTest, AFloorTurnedIntoATriggerEndsItsContactAndLetsTheBallFallThrough) {
    GameObject& floor = Floor();
    GameObject& ball = Place(Make("Ball", {0, 1, 0}, Motion::Dynamic, Vec3(1), 0.5f));
    Log(ball);
    Run(60);
    ASSERT_EQ(lines, std::vector<std::string>{"Ball: hit Floor"});
    lines.clear();
    floor.GetComponent<Collider>()->isTrigger = true;
    Run(30);
    EXPECT_EQ(lines, (std::vector<std::string>{"Ball: unhit Floor", "Ball: enter Floor"}));
    EXPECT_LT(ball.transform().position().y, 0.0f);
}

struct Thrower : Component, TriggerListener {
    TELLER_COMPONENT(Thrower)
    void OnTriggerEnter(Collider&) override { throw std::runtime_error("door jammed"); }
};

TEST_F(ContactTest, AThrowingListenerIsLoggedAndTheOthersStillHear) {
    auto sink = std::make_shared<MemoryLogSink>();
    engine->log().AddSink(sink);
    engine->log().SetStderr(false);
    auto zone = Make("Zone", {0, 0, 0}, Motion::Static, Vec3(2));
    zone->GetComponent<BoxCollider>()->isTrigger = true;
    zone->AddComponent<Thrower>();
    Log(Place(std::move(zone)));
    Place(Make("Visitor", {0, 0, 0}, Motion::Kinematic, Vec3(1), 0.25f));
    Run(2);
    EXPECT_TRUE(sink->Contains("OnTriggerEnter of Thrower on Zone: door jammed"));
    EXPECT_EQ(lines, std::vector<std::string>{"Zone: enter Visitor"});
}

}  // namespace
}  // namespace teller::testing
