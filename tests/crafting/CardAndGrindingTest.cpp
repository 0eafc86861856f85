// The card blank and the grinding stage: looks, pieces, the count, the flights, the grinder.

#include <gtest/gtest.h>

#include <algorithm>

#include "crafting/CraftingWorld.h"
#include "crafting/GrinderWithRotator.h"
#include "crafting/GrindingStage.h"
#include "platform/feedback/FeedbackPlayer.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/ParticleSystem.h"

namespace teller::craftingtest {
namespace {

class CardTest : public ::testing::Test {
protected:
    CraftingWorld w;
};

TEST_F(CardTest, ASingleMaterialGoesOnTheBodyAndEveryPiece) {
    const Asset<Material> only = MakeMaterial("Only");
    CreditCardBehaviour& card = w.SpawnCard({only});
    w.Frames(1);
    // Get is compared by pointer, so the renderers must share the very same material object and
    // not an equal one.
    for (MeshRenderer* r : card.gameObject().GetComponentsInChildren<MeshRenderer>())
        EXPECT_EQ(r->material.Get(), only.Get()) << r->gameObject().Path();
    EXPECT_EQ(card.piecesLeft(), CraftingWorld::kPieces);
}

TEST_F(CardTest, TheCountPassesThePiecesStillAttached) {
    struct Case {
        int ground;
        int expectedPoints;  // 4 of 4 left adds nothing, 3 of 4 adds 1 (75 %...), none left 4
    };
    // With four pieces, nothing ground expects 0 points, one ground expects 2 and all ground
    // expects 4.
    for (const Case c : {Case{0, 0}, Case{1, 2}, Case{CraftingWorld::kPieces, 4}}) {
        // A new world for each case starts the points and the log from nothing, so one case cannot
        // satisfy the checks of the next.
        CraftingWorld world;
        CreditCardBehaviour& card = world.SpawnCard();
        world.Frames(1);
        int fullyGround = 0;
        const Subscription counting = card.CardFullyGrindedEvent.Add([&] { ++fullyGround; });
        // Collected before the grinding, because a ground piece loses its parent and a later
        // search under the card would miss it.
        std::vector<Grindeable*> pieces = card.gameObject().GetComponentsInChildren<Grindeable>();
        for (int i = 0; i < c.ground; ++i)
            pieces[i]->BeGrinded();
        // Detaching a piece twice changes nothing.
        if (c.ground > 0)
            card.Detach(*pieces[0]);
        card.CountStage();
        EXPECT_EQ(card.piecesLeft(), CraftingWorld::kPieces - c.ground);
        EXPECT_EQ(world.points->points(), c.expectedPoints) << c.ground << " ground";
        // Raised once when the last piece goes and not at all before that. The repeated Detach
        // above must not raise it a second time.
        EXPECT_EQ(fullyGround, c.ground == CraftingWorld::kPieces ? 1 : 0);
        EXPECT_TRUE(world.f.logSink->Contains("Current amount of points " +
                                              std::to_string(c.expectedPoints)));
    }
}

TEST_F(CardTest, AGroundPieceLeavesTheCardFallsAndIsRemovedLater) {
    CreditCardBehaviour& card = w.SpawnCard();
    w.Seconds(0.6f);  // on the table
    Grindeable& piece = *card.gameObject().GetComponentsInChildren<Grindeable>().front();
    // The Ref turns false when the piece is destroyed, so the end of the test can ask about it
    // without touching the dead object.
    const Ref<Grindeable> ref(&piece);
    const float y = piece.transform().position().y;
    piece.BeGrinded();
    EXPECT_TRUE(piece.isGrinded);
    EXPECT_EQ(piece.gameObject().parent(), nullptr);
    EXPECT_EQ(w.f.haptics.played().size(), 1u);
    // The piece is checked twice: after 0.3 s it still exists and has dropped by more than 0.1,
    // and after 0.6 s it is gone. The ASSERT stops the test before the position is read through a
    // dangling reference.
    w.Seconds(0.3f);
    ASSERT_TRUE(ref);
    EXPECT_LT(piece.transform().position().y, y - 0.1f);
    w.Seconds(0.3f);
    EXPECT_FALSE(ref);
}

TEST_F(CardTest, TheCardLandsOnTheTableThenShowsItsGrindingLine) {
    CreditCardBehaviour& card = w.SpawnCard();
    // At 0.25 s the card is still on its way, so the line must be hidden; at 0.55 s it lies at the
    // origin and the line shows.
    w.Seconds(0.25f);
    EXPECT_FALSE(card.gameObject().transform().Find("grindingLine")->gameObject().activeSelf());
    w.Seconds(0.3f);
    EXPECT_NEAR(glm::length(card.transform().position()), 0, 1e-4f);
    EXPECT_TRUE(card.gameObject().transform().Find("grindingLine")->gameObject().activeSelf());
}

TEST_F(CardTest, AFlightToTheCameraFromThereOnlyWaitsItsTime) {
    CreditCardBehaviour& card = w.SpawnCard();
    w.Seconds(0.6f);  // landed on the table
    // This is the camera spot itself, so the flight has no distance to cover. It must still take
    // its usual time: unfinished after 0.4 s, done after 0.6 s, with the card in place meanwhile.
    card.transform().SetPosition({0, 2, 0});
    bool done = false;
    // The lambda captures nothing and takes the card and the flag as parameters. The closure is a
    // temporary that dies at the end of this statement, while the coroutine goes on; captures
    // would dangle, but reference parameters are kept in the coroutine's frame and refer to locals
    // of the test.
    [](CreditCardBehaviour& c, bool& d) -> Task<> {
        co_await c.FlyToCameraSpotAsync();
        d = true;
    }(card, done)
                                               .Forget();
    w.Seconds(0.4f);
    EXPECT_FALSE(done);
    EXPECT_NEAR(glm::length(card.transform().position() - Vec3(0, 2, 0)), 0, 1e-4f);
    w.Seconds(0.2f);
    EXPECT_TRUE(done);
}

TEST_F(CardTest, TheSlideIntoTheCashMachineStartsTurnedAtTheIntermediateSpot) {
    CreditCardBehaviour& card = w.SpawnCard();
    w.Frames(1);
    card.FlyToATMAsync().Forget();
    // Checked before a frame has run, so the jump to the intermediate spot and the quarter turn
    // must happen inside the call. Only the slide of one unit along z, to (5, 1, 1), takes time.
    EXPECT_NEAR(glm::length(card.transform().position() - Vec3(5, 1, 0)), 0, 1e-4f);
    EXPECT_NEAR(math::Heading(card.transform().rotation()), 90, 0.01f);
    w.Seconds(0.6f);
    EXPECT_NEAR(glm::length(card.transform().position() - Vec3(5, 1, 1)), 0, 1e-4f);
}

// A grinder: a dynamic box with a head, made from a template at `at`.
GrinderWithRotator& SpawnGrinder(CraftingWorld& w, Vec3 at) {
    auto root = std::make_unique<GameObject>("Grinder");
    Rigidbody& rb = root->AddComponent<Rigidbody>();
    // Without gravity and with rotation frozen, the body neither sinks nor tips on contact, so the
    // distances measured in the tests come from the flight and the stick.
    rb.useGravity = false;
    rb.freezeRotationX = rb.freezeRotationY = rb.freezeRotationZ = true;
    root->AddComponent<BoxCollider>().size = Vec3(0.2f);
    GrinderWithRotator& g = root->AddComponent<GrinderWithRotator>();
    auto headObject = std::make_unique<GameObject>("Head");
    root->AdoptChild(std::move(headObject));
    // The head was moved into the root, which leaves headObject empty, so it is reached through
    // the root's children.
    fixture::SetRef(g, "rotator", root->children().front().get());
    fixture::SetField<float>(g, "rotatingSpeed", 2);
    fixture::SetField<float>(g, "moveSpeed", 1);
    fixture::SetField<float>(g, "timeToFlyIn", 0.5f);
    // The scene takes ownership of the root as a template. The grinder handed back is a separate
    // object made from it by the factory, so later field changes on that grinder do not touch the
    // template.
    GameObject& t = w.scene->AddTemplate(std::move(root));
    return w.container->Resolve<SpawnFactory>().CreateObject<GrinderWithRotator>(
        Ref<GameObject>(&t), at, math::kIdentity);
}

// Call Spawn before using grinder or head, which are null until then. Both point into the scene of
// w, and head belongs to the spawned grinder, not to the template.
class GrinderTest : public ::testing::Test {
protected:
    CraftingWorld w;
    GrinderWithRotator* grinder = nullptr;
    GameObject* head = nullptr;

    void Spawn(Vec3 at) {
        grinder = &SpawnGrinder(w, at);
        head = grinder->gameObject().children().front().get();
    }
};

TEST_F(GrinderTest, SteersWhileReadyStopsOnReleaseAndSpinsItsHead) {
    GameObject& floor = w.scene->CreateObject("Floor");
    floor.transform().SetPosition({0, -0.6f, 0});
    floor.AddComponent<BoxCollider>().size = {20, 1, 20};
    Spawn({3, 1, 0});
    // The stick is held before the flight begins, so the test covers a push that is already there
    // when the grinder becomes ready.
    w.HoldJoystick({1, 0});
    grinder->MoveToSpotOnTableAsync().Forget();
    // The flight takes 0.5 s: at 0.3 s the grinder is not ready yet, at 0.6 s it is.
    w.Seconds(0.3f);
    EXPECT_FALSE(grinder->ReadyToUse);  // flying in ignores the stick
    w.Seconds(0.3f);
    EXPECT_TRUE(grinder->ReadyToUse);
    const float x0 = grinder->transform().position().x;
    w.Seconds(0.5f);
    // At a moveSpeed of 1, half a second covers 0.5, and a push along x must leave z alone.
    EXPECT_NEAR(grinder->transform().position().x - x0, 0.5f, 0.08f);
    EXPECT_NEAR(grinder->transform().position().z, 0, 0.01f);
    const float heading = math::Heading(head->transform().localRotation());
    EXPECT_GT(heading, 10);
    w.ReleaseJoystick();
    // Gives the release two frames to take effect before the resting position is noted.
    w.Frames(2);
    const Vec3 stopped = grinder->transform().position();
    w.Seconds(0.3f);
    EXPECT_NEAR(grinder->transform().position().x, stopped.x, 1e-3f);
    // Letting go of the stick stops the travel but not the head, which turns as long as the
    // grinder is ready.
    EXPECT_NE(math::Heading(head->transform().localRotation()), heading);

    grinder->MoveToStartSpot().Forget();
    const float spinAtLeave = math::Heading(head->transform().localRotation());
    // Holding the stick runs a few frames by itself, so the two checks below see the grinder after
    // the push. Its head must have stopped at the angle it had when it left.
    w.HoldJoystick({0, 1});
    EXPECT_FLOAT_EQ(math::Heading(head->transform().localRotation()), spinAtLeave);
    EXPECT_NEAR(grinder->transform().position().z, 0, 0.01f) << "the stick no longer steers";
}

// How far a grinder at 1 m/s goes in the first tenth of a second of a full push, then in 0.2 s
// once up to speed, and after the stick is let go.
struct SteerRun {
    float firstTenth = 0, atSpeed = 0, afterRelease = 0;
};

SteerRun Steer(float response) {
    CraftingWorld w;
    GameObject& floor = w.scene->CreateObject("Floor");
    floor.transform().SetPosition({0, -0.6f, 0});
    floor.AddComponent<BoxCollider>().size = {20, 1, 20};
    GrinderWithRotator& g = SpawnGrinder(w, {1, 0, 0});
    // Set on the spawned grinder before it flies in, so the whole steered run uses this response
    // time.
    fixture::SetField<float>(g, "steerResponseTime", response);
    g.MoveToSpotOnTableAsync().Forget();
    w.Seconds(0.6f);
    EXPECT_TRUE(g.ReadyToUse);
    SteerRun run;
    const auto x = [&] { return g.transform().position().x; };
    const float x0 = x();
    w.HoldJoystick({1, 0});  // three frames
    w.Seconds(0.05f);        // 0.1 s in all
    // The three frames inside HoldJoystick take 0.05 s at 60 frames a second, and the wait adds
    // the other 0.05 s.
    run.firstTenth = x() - x0;
    // Takes the push to 0.6 s, well past a response time of 0.1 s, so the next stretch is measured
    // at full speed: 0.2 s at 1 m/s is 0.2.
    w.Seconds(0.5f);
    const float x1 = x();
    w.Seconds(0.2f);
    run.atSpeed = x() - x1;
    w.ReleaseJoystick();
    // Read after the release call, so any movement during the call itself is not counted as drift.
    const float x2 = x();
    w.Seconds(0.2f);
    run.afterRelease = x() - x2;
    return run;
}

// The drive eases up to the stick's speed over the response time instead of jumping to it, and
// letting go still stops the grinder in the same physics step.
TEST(GrinderSteering, EasesUpToTheSticksSpeedAndStopsAtOnceOnRelease) {
    // A response time of 0 serves as the yardstick. As an example, a steady ramp over 0.1 s would
    // cover about 0.05 where an immediate start covers 0.1, well under the 0.7 limit.
    const SteerRun jump = Steer(0);
    const SteerRun eased = Steer(0.1f);
    EXPECT_LT(eased.firstTenth, jump.firstTenth * 0.7f);
    EXPECT_GT(eased.firstTenth, 0.01f) << "it does set off";
    for (const SteerRun& run : {jump, eased}) {
        EXPECT_NEAR(run.atSpeed, 0.2f, 0.02f);
        EXPECT_NEAR(run.afterRelease, 0, 0.003f);
    }
}

TEST(GrinderFlight, FliesBackToTheToolSpotOnItsSideAndRemovesItself) {
    struct Case {
        float x;
        Vec3 expected;
    };
    // The sign of x picks the side. Exactly 0 goes left to (-3, 1, 0), and 0.01 is already enough
    // for the right.
    for (const Case c : {Case{0, {-3, 1, 0}}, Case{0.01f, {3, 1, 0}}, Case{-0.5f, {-3, 1, 0}}}) {
        CraftingWorld w;
        GrinderWithRotator& g = SpawnGrinder(w, {c.x, 0, 0});
        const Ref<GrinderWithRotator> ref(&g);
        bool arrived = false;
        // Filled in by the coroutine right after the flight, while the grinder can still be read.
        // By the time of the checks it has removed itself, and reading its transform would be too
        // late.
        Vec3 at{0};
        [](GrinderWithRotator& grinder, bool& done, Vec3& where) -> Task<> {
            co_await grinder.MoveToStartSpot();
            where = grinder.transform().position();
            done = true;
        }(g, arrived, at)
                                                                        .Forget();
        w.Seconds(0.6f);
        EXPECT_TRUE(arrived) << c.x;
        EXPECT_NEAR(glm::length(at - c.expected), 0, 1e-3f) << c.x;
        EXPECT_FALSE(ref) << c.x;
    }
}

TEST_F(GrinderTest, TouchingAPieceGrindsItOnceAndOtherBodiesNot) {
    CreditCardBehaviour& card = w.SpawnCard();
    w.Seconds(0.6f);
    // Starts clear of the first piece and is then set to z = -0.45, where its 0.2 box reaches up
    // to -0.35.
    Spawn({-0.3f, 0, -0.6f});
    // Has a collider and a body like a piece but no Grindeable, so contact with it must change
    // nothing.
    GameObject& stone = w.scene->CreateObject("Stone");
    stone.transform().SetPosition({3, 0, 3});
    stone.AddComponent<SphereCollider>().radius = 0.1f;
    stone.AddComponent<Rigidbody>().useGravity = false;
    grinder->transform().SetPosition({-0.3f, 0, -0.45f});  // into the first piece
    // Contact lasts for several frames, yet the count may drop by one only.
    w.Frames(3);
    EXPECT_EQ(card.piecesLeft(), CraftingWorld::kPieces - 1);
    // The box then spans z from 3.0 to 3.2 and the stone from 2.9 to 3.1, so the two do overlap.
    grinder->transform().SetPosition({3, 0, 3.1f});  // into a body without Grindeable
    w.Frames(3);
    EXPECT_EQ(card.piecesLeft(), CraftingWorld::kPieces - 1);
}

// The grinder hums while it is ready; a bitten piece flies off the card's edge and up, with a
// crack and sparks where the disc bit.
TEST_F(GrinderTest, HumsWhileReadyAndABittenPieceFliesOffWithACrackAndSparks) {
    CreditCardBehaviour& card = w.SpawnCard();
    w.Seconds(0.6f);
    Spawn({1, 0, -1});  // it flies in to (1, 0, 0), clear of the card
    // The hum and bite objects hang under the grinder, and the two feedback fields are pointed at
    // them further down, before the flight starts.
    GameObject& hum = w.scene->CreateObject("Hum", &grinder->gameObject());
    FeedbackPlayer& humming = hum.AddComponent<FeedbackPlayer>();
    // The hum has to outlast its own short sound, hence the true here; the crack is set to false
    // and is heard once per bite.
    humming.sounds.push_back({MakeSound("Hum.wav"), 1, true});
    GameObject& bite = w.scene->CreateObject("Bite", &grinder->gameObject());
    ParticleSystem& sparks = bite.AddComponent<ParticleSystem>();
    FeedbackPlayer& biting = bite.AddComponent<FeedbackPlayer>();
    biting.particles.push_back(Ref<ParticleSystem>(&sparks));
    biting.sounds.push_back({MakeSound("Crack.wav"), 1, false});
    fixture::SetRef(*grinder, "spinFeedback", &hum);
    fixture::SetRef(*grinder, "biteFeedback", &bite);
    fixture::SetField<float>(*grinder, "chipFlySpeed", 1);
    fixture::SetField<float>(*grinder, "chipLiftSpeed", 1);
    // Shortens the flight to 0.1 s, so the 0.2 s below are enough to be ready.
    fixture::SetField<float>(*grinder, "timeToFlyIn", 0.1f);

    grinder->MoveToSpotOnTableAsync().Forget();  // to (1, 0, 0), away from the pieces
    w.Seconds(0.2f);
    ASSERT_TRUE(grinder->ReadyToUse);
    w.Seconds(0.5f);  // much longer than the hum's one tenth of a second
    EXPECT_TRUE(humming.isPlaying());

    // The first piece sits at (-0.3, 0, -0.35) on the card's near edge; the grinder comes at it
    // from outside the card.
    Transform& piece = *card.transform().Find("Piece0");
    // The piece was looked up by name before this move, because once bitten it is no longer found
    // under the card.
    grinder->transform().SetPosition({-0.3f, 0, -0.45f});
    w.Frames(3);
    ASSERT_EQ(card.piecesLeft(), CraftingWorld::kPieces - 1);
    ASSERT_TRUE(piece.gameObject().GetComponent<Grindeable>()->isGrinded);
    // The bite object is moved to the point of contact. The grinder's box covers z from -0.55 to
    // -0.35 here, and the accepted range follows from that.
    const Vec3 bitAt = bite.transform().position();
    EXPECT_NEAR(bitAt.x, -0.3f, 0.1f);
    EXPECT_GT(bitAt.z, -0.55f);
    EXPECT_LT(bitAt.z, -0.3f) << "where the disc meets the piece";
    EXPECT_FALSE(sparks.particles().empty());
    EXPECT_EQ(std::count(w.audio->played().begin(), w.audio->played().end(), "sounds/Crack.wav"),
              1);
    // Takes the grinder out of the way, so the movement measured next is the piece's own flight
    // and not a push from the box.
    grinder->transform().SetPosition({1, 0, 0});
    const Vec3 broken = piece.position();
    w.Frames(3);
    // Three frames at a chipFlySpeed of 1 make about 0.05, comfortably more than the 0.02 asked
    // for.
    EXPECT_LT(piece.position().z, broken.z - 0.02f) << "off the near edge, away from the card";
    EXPECT_GT(piece.position().y, broken.y) << "and up";

    grinder->MoveToStartSpot().Forget();
    // No frame runs between the two lines, so the hum must stop inside the call, not at the end of
    // the flight.
    EXPECT_FALSE(humming.isPlaying()) << "silent from the moment it leaves";
}

TEST(GrindingStageTest, PressingDoneBeforeGrindingCountsEveryPieceAndHandsTheCardOn) {
    CraftingWorld w;
    CreditCardBehaviour& card = w.SpawnCard();
    w.Frames(1);
    GrindingStage& stage = w.scene->CreateObject("Stage").AddComponent<GrindingStage>();
    // Hands the card straight to the stage, which lets the test finish the stage without ever
    // starting it.
    fixture::SetRef(stage, "creditCard", &card.gameObject());
    std::vector<std::string> order;
    const Subscription finish =
        stage.FinishGrindingStageEvent.Add([&] { order.push_back("finish"); });
    const Subscription finished = stage.GrindingStageFinishedEvent.Add([&](CreditCardContract& c) {
        // Compares addresses, so the event must carry this very card.
        order.push_back(&c == &card ? "finished with the card" : "finished with another card");
    });
    stage.PrepereForNextStageAsync().Forget();  // no grinder left: nothing to fly back
    // No frame has run, so with no grinder to wait for both events are raised within the call, in
    // this order.
    EXPECT_EQ(order, (std::vector<std::string>{"finish", "finished with the card"}));
    // 4 of 4 left is above 95 %: nothing is added, but the count is logged.
    EXPECT_EQ(w.points->points(), 0);
    EXPECT_TRUE(w.f.logSink->Contains("Current amount of points 0"));
}

// Its finish event hands the card on; with the card gone there is nothing to hand on, and a
// silent end would leave the chain waiting for ever.
TEST(GrindingStageTest, ACardGoneBeforeTheFinishEndsTheStageWithAnError) {
    CraftingWorld w;
    GrindingStage& stage = w.scene->CreateObject("Stage").AddComponent<GrindingStage>();
    // The creditCard reference was never set, which stands for a card that is gone. The task is
    // forgotten, so its error surfaces as an unobserved one in the engine.
    stage.PrepereForNextStageAsync().Forget();
    EXPECT_EQ(w.f.engine.unobservedErrors(), 1);
    EXPECT_TRUE(w.f.logSink->Contains("GrindingStage: the card is gone"));
}

}  // namespace
}  // namespace teller::craftingtest
