/*
 * Runs small physics scenes and checks which contact and trigger calls reach which object, and in
 * what order. A test makes an object detached, sets its trigger flag or layer, places it in the
 * scene, attaches a log and runs the world for some steps. The logs append to one shared list,
 * lines, so its order is the order of the calls across objects. The list grows through the whole
 * test, and a test that wants only the later calls clears it first.
 */
#include "platform/physics/PhysicsFixture.h"

#include <functional>
#include "platform/physics/PhysicsSettings.h"

namespace teller::fixture {
namespace {

using ContactTest = PhysicsTest;

// One way of moving the visitor: by the Mover component when kinematic, by the body's own velocity
// when dynamic.
struct PassCase {
    const char* name;
    Motion motion;
};

class TriggerPass : public PhysicsTest, public ::testing::WithParamInterface<PassCase> {};

// The visitor crosses the zone and comes back, so each side hears enter and exit twice. The zone
// reaches from x = -1 to 1 and the visitor's radius is 0.25, so it has to get beyond 1.25 before
// it turns round.
TEST_P(TriggerPass, ReportsOneEnterAndOneExitPerPassToBothSides) {
    auto zone = Make("Zone", {0, 0, 0}, Motion::Static, Vec3(2));
    // Set before Place, so the zone is a trigger from its first step and never a solid box.
    zone->GetComponent<BoxCollider>()->isTrigger = true;
    Log(Place(std::move(zone)));
    GameObject& visitor = Place(Make("Visitor", {-4, 0, 0}, GetParam().motion, Vec3(1), 0.25f));
    Log(visitor);
    auto& body = *visitor.GetComponent<Rigidbody>();
    // With gravity a dynamic visitor would drop below the zone instead of passing through it.
    body.useGravity = false;
    auto& mover = visitor.AddComponent<Mover>();
    for (const float speed : {4.0f, -4.0f}) {
        if (GetParam().motion == Motion::Kinematic)
            mover.velocity = {speed, 0, 0};
        else
            body.SetVelocity({speed, 0, 0});
        // Both runs are equally long at opposite speeds, so the visitor must end where it began,
        // at x = -4. A zone that pushed back would spoil that.
        Run(100);
    }
    EXPECT_NEAR(visitor.transform().position().x, -4, 0.1f);
    EXPECT_EQ(lines, (std::vector<std::string>{"Zone: enter Visitor", "Visitor: enter Zone",
                                               "Zone: exit Visitor", "Visitor: exit Zone",
                                               "Zone: enter Visitor", "Visitor: enter Zone",
                                               "Zone: exit Visitor", "Visitor: exit Zone"}));
}

// The name of the case becomes the last part of the test's name, so GoogleTest needs it unique and
// made of letters, digits and underscores.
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

// The visitor sits at the zone's centre from the start. One of the two is then taken away, and the
// one that stays must hear a single exit while the one that leaves hears nothing.
TEST_P(LeavingATrigger, ReportsTheExitToTheSideThatStaysOnly) {
    const LeaveCase& c = GetParam();
    auto zoneMade = Make("Zone", {0, 0, 0}, Motion::Static, Vec3(2));
    zoneMade->GetComponent<BoxCollider>()->isTrigger = true;
    GameObject& zone = Place(std::move(zoneMade));
    Log(zone);
    GameObject& visitor = Place(Make("Visitor", {0, 0, 0}, Motion::Kinematic, Vec3(1), 0.25f));
    Log(visitor);
    Run(2);
    // Both sides must have heard the enter first, or a missing exit later would prove nothing.
    ASSERT_EQ(lines, (std::vector<std::string>{"Zone: enter Visitor", "Visitor: enter Zone"}));
    lines.clear();

    GameObject& leaving = c.zoneLeaves ? zone : visitor;
    const std::string stays = c.zoneLeaves ? "Visitor: exit Zone" : "Zone: exit Visitor";
    switch (c.how) {
        case Leave::Destroy:
            // The reference leaving must not be used after this. The code below touches it again
            // only in the Deactivate case, where the object still exists.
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
    // An object that comes back inside the zone is a new meeting: both sides hear enter again,
    // including the one that was not told of the exit.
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
    // The visitor is switched off in the middle of the zone's enter call, while the visitor's own
    // enter is still to come.
    zoneMade->AddComponent<Remover>();
    GameObject& zone = Place(std::move(zoneMade));
    Log(zone);
    GameObject& visitor = Place(Make("Visitor", {0, 0, 0}, Motion::Kinematic, Vec3(1), 0.25f));
    Log(visitor);
    Run(3);
    // The zone hears the enter and then the exit its own listener caused; the visitor, gone
    // before its turn, hears nothing.
    EXPECT_EQ(lines, (std::vector<std::string>{"Zone: enter Visitor", "Zone: exit Visitor"}));
    // Deactivating does not destroy, so the reference is still good here.
    EXPECT_FALSE(visitor.activeSelf());
}

// A crate asleep on the floor has to be woken and shoved by a body that code moves. The contact
// then lasts while the crate slides, yet each side must count one hit.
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
    // Waking up and sliding must not end and restart the contact with the floor, so the hit from
    // the first landing stays the only one.
    EXPECT_EQ(Count("Crate: hit Floor"), 1);
    EXPECT_EQ(Count("Pusher: hit Floor"), 0) << "kinematic and static never meet";
}

// Bodies frozen on every axis make no pairs with each other or with static colliders, as the
// pieces held on a card do; whatever can move still meets them, and a piece set free meets the
// neighbours and the floor it already overlapped.
struct FrozenCase {
    const char* name;
    // Runs once after the pieces have been held for ten steps, and either changes a piece or adds
    // something that moves.
    std::function<void(GameObject& a, GameObject& b)> act;
    std::vector<std::string> heard;  // A's and the pusher's lines, in order
    bool aOnTheFloor;                // A rests on the floor at the end (frozen or not)
};

class FrozenPieces : public PhysicsTest, public ::testing::WithParamInterface<FrozenCase> {};

// Holds two frozen pieces side by side on the floor, lets the case act on them, then compares what
// A and the pusher heard and where A ended up.
TEST_P(FrozenPieces, MeetOnlyWhatCanMove) {
    const FrozenCase& c = GetParam();
    Floor();
    auto frozen = [&](const char* name, Vec3 at) -> GameObject& {
        auto piece = Make(name, at, Motion::Dynamic);
        auto& body = *piece->GetComponent<Rigidbody>();
        body.useGravity = false;
        // Frozen before Place, so the piece is never free to move in the world and makes no pair
        // with the floor or its neighbour at the start.
        body.FreezeAll();
        GameObject& placed = Place(std::move(piece));
        Log(placed);
        return placed;
    };
    GameObject& a = frozen("A", {0, 0.5f, 0});
    GameObject& b = frozen("B", {1, 0.5f, 0});
    // The lines are not cleared after these steps, so a contact made by the frozen pieces alone
    // would show up in heard and fail the case.
    Run(10);
    c.act(a, b);
    Run(100);
    std::vector<std::string> heard;
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    // B's own lines are dropped: when A is set free, "A: hit B" is kept and B's side of it is not
    // compared.
    for (const std::string& line : lines)
        if (line.rfind("A:", 0) == 0 || line.rfind("Pusher:", 0) == 0)
            heard.push_back(line);
    EXPECT_EQ(heard, c.heard);
    // Compares two truths, so a case with aOnTheFloor false would demand that A has left its
    // height of 0.5.
    EXPECT_EQ(std::abs(a.transform().position().y - 0.5f) < 0.05f, c.aOnTheFloor)
        << "A at " << a.transform().position().y;
}

INSTANTIATE_TEST_SUITE_P(
    Physics, FrozenPieces,
    ::testing::Values(FrozenCase{"NothingMoves", [](GameObject&, GameObject&) {}, {}, true},
                      FrozenCase{"AKinematicPusherMeetsThem",
                                 [](GameObject& a, GameObject&) {
                                     // The pusher is 0.5 high, so its underside starts at 2 - 0.25
                                     // = 1.75 and comes down on A at 1 m/s.
                                     auto pusher = std::make_unique<GameObject>("Pusher");
                                     pusher->transform().SetPosition({0, 2, 0});
                                     pusher->AddComponent<Rigidbody>().isKinematic = true;
                                     pusher->AddComponent<BoxCollider>().size = Vec3(0.5f);
                                     pusher->AddComponent<Mover>().velocity = {0, -1, 0};
                                     // The case is built outside any fixture and cannot reach its
                                     // lines, so the list is borrowed from A's log.
                                     auto& lines = *a.GetComponent<ContactLog>()->lines;
                                     GameObject& placed = a.scene()->Insert(std::move(pusher));
                                     // The log gets its list between Insert and Awaken, so it is
                                     // ready before the pusher wakes and can hit anything.
                                     placed.AddComponent<ContactLog>().lines = &lines;
                                     a.scene()->Awaken(placed);
                                 },
                                 {"A: hit Pusher", "Pusher: hit A"},
                                 true},
                      FrozenCase{"SetFreeItLandsOnTheFloorItOverlapped",
                                 [](GameObject& a, GameObject&) {
                                     // Nothing moves A into place: it already touches the floor
                                     // and B. Both contacts must be reported once A can move, and
                                     // the floor must then carry it against gravity.
                                     auto& body = *a.GetComponent<Rigidbody>();
                                     body.UnfreezeAll();
                                     body.useGravity = true;
                                 },
                                 {"A: hit Floor", "A: hit B"},
                                 true},
                      FrozenCase{"AFreeBallFallsOnOne",
                                 [](GameObject& a, GameObject&) {
                                     // The ball has no log, so A's line is all that is heard. A is
                                     // still frozen and must not give way under the impact.
                                     auto ball = std::make_unique<GameObject>("Ball");
                                     ball->transform().SetPosition({0, 3, 0});
                                     ball->AddComponent<Rigidbody>();
                                     ball->AddComponent<SphereCollider>().radius = 0.3f;
                                     GameObject& placed = a.scene()->Insert(std::move(ball));
                                     a.scene()->Awaken(placed);
                                 },
                                 {"A: hit Ball"},
                                 true}),
    [](const auto& info) { return std::string(info.param.name); });

// Keeps the names of everything hit, but only the latest contact's normal and whether that other
// side had a body.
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

// The ball drops 1.5 m from y = 2 until its radius of 0.5 meets the floor at y = 0. The single
// entry in others also means that the landing was reported once.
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
    // The pairs are filled in while the object is inactive, so they are already there when the
    // component is switched on.
    settings.SetActive(false);
    settings.AddComponent<PhysicsSettings>().ignoredLayerPairs = {{1, 2}};
    settings.SetActive(true);
    // Asked in the reverse order of the pair {1, 2}, since an ignored pair holds both ways.
    EXPECT_FALSE(physics->LayersCollide(2, 1));

    // The barrier fills x from 1.75 to 2.25 and z from -3 to 3, so it stands across both balls'
    // paths. With a radius of 0.3 the held ball should stop near x = 1.45. The paths are 2 m
    // apart, so the balls do not touch each other.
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

// The zone and the visitor still overlap when their scene is replaced. No exit may be called, and
// the world must hold no body or collider of theirs afterwards.
TEST_F(ContactTest, TheWorldOutlivesASceneAndForgetsItsObjectsSilently) {
    auto zone = Make("Zone", {0, 0, 0}, Motion::Static, Vec3(2));
    zone->GetComponent<BoxCollider>()->isTrigger = true;
    Log(Place(std::move(zone)));
    Log(Place(Make("Visitor", {0, 0, 0}, Motion::Kinematic, Vec3(1), 0.25f)));
    Run(2);
    lines.clear();
    // The fixture's pointer has to follow the new scene before anything more is made in it.
    scene = &engine->NewScene("Next");
    EXPECT_TRUE(lines.empty()) << "nothing is called in a scene that goes away";
    EXPECT_EQ(physics->bodyCount(), 0u);
    EXPECT_EQ(physics->colliderCount(), 0u);

    Floor();
    // The ball comes to rest where the old zone was, which reached up to y = 1. A zone left behind
    // in the world would add an enter line to the ball's log.
    GameObject& ball = Place(Make("Ball", {0, 2, 0}, Motion::Dynamic, Vec3(1), 0.5f));
    Log(ball);
    Run(60);
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.02f);
    EXPECT_EQ(lines, std::vector<std::string>{"Ball: hit Floor"});
}

}  // namespace
}  // namespace teller::fixture

namespace teller::fixture {
namespace {

// The flag changes under a ball already at rest. The solid contact must end first, then the
// overlap begins as a trigger, in that order.
TEST_F(ContactTest, AFloorTurnedIntoATriggerEndsItsContactAndLetsTheBallFallThrough) {
    GameObject& floor = Floor();
    GameObject& ball = Place(Make("Ball", {0, 1, 0}, Motion::Dynamic, Vec3(1), 0.5f));
    Log(ball);
    Run(60);
    ASSERT_EQ(lines, std::vector<std::string>{"Ball: hit Floor"});
    lines.clear();
    floor.GetComponent<Collider>()->isTrigger = true;
    // Short enough that the ball is still inside the floor at the end: once it had fallen through,
    // an exit line would follow.
    Run(30);
    EXPECT_EQ(lines, (std::vector<std::string>{"Ball: unhit Floor", "Ball: enter Floor"}));
    EXPECT_LT(ball.transform().position().y, 0.0f);
}

struct Thrower : Component, TriggerListener {
    TELLER_COMPONENT(Thrower)
    void OnTriggerEnter(Collider&) override { throw std::runtime_error("door jammed"); }
};

// The thrower and the log sit on the same zone. The exception must be caught around the one
// listener, so that the log after it still gets its call and the run goes on.
TEST_F(ContactTest, AThrowingListenerIsLoggedAndTheOthersStillHear) {
    auto sink = std::make_shared<MemoryLogSink>();
    engine->log().AddSink(sink);
    // The error is expected, so it goes to the memory sink and not to the test's output.
    engine->log().SetStderr(false);
    auto zone = Make("Zone", {0, 0, 0}, Motion::Static, Vec3(2));
    zone->GetComponent<BoxCollider>()->isTrigger = true;
    zone->AddComponent<Thrower>();
    Log(Place(std::move(zone)));
    Place(Make("Visitor", {0, 0, 0}, Motion::Kinematic, Vec3(1), 0.25f));
    Run(2);
    // The logged message names the callback, the component, the object and the exception's own
    // text.
    EXPECT_TRUE(sink->Contains("OnTriggerEnter of Thrower on Zone: door jammed"));
    EXPECT_EQ(lines, std::vector<std::string>{"Zone: enter Visitor"});
}

}  // namespace
}  // namespace teller::fixture
