/*
 * Steps rigid bodies through fixed frames of 0.02 s, 50 to the second, and checks how they fall,
 * sleep, freeze, get driven and share their pose with transforms. Bodies are placed first and
 * mostly configured afterwards, so settings have to take effect on bodies that are already live.
 * Frame counts set the time allowed for a fall or for falling asleep, and the limits are chosen to
 * fit; changing one calls for checking the other. Held axes and kinematic moves are compared
 * exactly, while free motion and contacts get a tolerance.
 */
#include "platform/physics/PhysicsFixture.h"

#include <string>
#include <vector>

namespace teller::fixture {
namespace {

using RigidbodyTest = PhysicsTest;

TEST_F(RigidbodyTest, FallsOnlyOnceGravityIsTurnedOnEvenAfterFallingAsleep) {
    GameObject& ball = Place(Make("Ball", {0, 5, 0}, Motion::Dynamic, Vec3(1), 0.5f));
    auto& body = *ball.GetComponent<Rigidbody>();
    // Set before the first frame, so gravity never acts and the exact position check below can
    // hold.
    body.useGravity = false;
    Run(150);
    EXPECT_EQ(ball.transform().position(), Vec3(0, 5, 0));
    EXPECT_TRUE(body.isSleeping()) << "three quiet seconds put a body to sleep";

    // Nothing else touches the ball, so this change alone has to wake the sleeping body.
    body.useGravity = true;
    Run(25);
    // Half a second of free fall is about 1.2 m.
    EXPECT_LT(ball.transform().position().y, 4.0f);
    // Half a second of free fall gives about 4.9 m/s; the limit leaves room for damping.
    EXPECT_LT(body.velocity().y, -4.0f);
}

// Pieces held on a card as the card blank's are (frozen, without gravity, scaled flat, side by
// side) under a card that stands turned and off its origin, a kinematic chip lying on one. When
// nothing moves they all fall asleep (an awake kinematic body wakes whatever it touches at every
// step, and their poses read back through the card differ by round-off alone); a move of the
// card wakes them, and the chip moved by code wakes and pushes what it meets.
TEST_F(RigidbodyTest, FrozenPiecesAndAKinematicChipUnderAStillCardFallAsleep) {
    GameObject& card = scene->CreateObject("Card");
    card.transform().SetPosition({0.37f, 1.1f, -2.3f});
    card.transform().SetEulerAngles({12, 33, -7});
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 3; ++i) {
        auto piece = Make("Piece" + std::to_string(i), {0, 0, 0}, Motion::Dynamic);
        auto& body = *piece->GetComponent<Rigidbody>();
        body.useGravity = false;
        body.freezePositionX = body.freezePositionY = body.freezePositionZ = true;
        body.freezeRotationX = body.freezeRotationY = body.freezeRotationZ = true;
        GameObject& placed = Place(std::move(piece), &card);
        // The step of 0.0851 equals the scaled width, so neighbours stand face to face, at local x
        // = -0.2571, -0.1720 and -0.0869. Local values are set after placing because they count
        // from the card.
        placed.transform().SetLocalPosition({-0.2571f + 0.0851f * i, 0, -0.213f});
        placed.transform().SetLocalScale({0.0851f, 0.0172f, 0.054f});
        bodies.push_back(placed.GetComponent<Rigidbody>());
    }
    GameObject& chip = Place(Make("Chip", {0, 0, 0}, Motion::Kinematic), &card);
    // The chip's underside is at 0.015 - 0.01 = 0.005 and the piece's top at 0.0086, so the two
    // overlap slightly and really are in contact.
    chip.transform().SetLocalPosition({-0.2571f, 0.015f, -0.213f});
    chip.transform().SetLocalScale({0.03f, 0.02f, 0.03f});
    // Has to come after the three pieces: the chip is looked up as bodies[3] further down.
    bodies.push_back(chip.GetComponent<Rigidbody>());
    Run(300);  // two quiet seconds for the chip, two more for what it touches
    for (const Rigidbody* b : bodies)
        EXPECT_TRUE(b->isSleeping()) << b->gameObject().name();

    card.transform().SetPosition({0.37f, 1.2f, -2.3f});
    // Three frames are enough for the move to arrive and far too few for anything to fall asleep
    // again.
    Run(3);
    for (const Rigidbody* b : bodies)
        EXPECT_FALSE(b->isSleeping()) << b->gameObject().name() << ": the card's move wakes it";

    // Asleep again, then the chip alone is moved into a loose ball.
    Run(300);
    ASSERT_TRUE(bodies[3]->isSleeping());
    GameObject& ball = Place(Make("Ball", {0, 3, 0}, Motion::Dynamic, Vec3(1), 0.2f));
    ball.GetComponent<Rigidbody>()->useGravity = false;
    Run(300);
    // Makes sure that the ball is at rest and asleep first, so a later rise can only come from the
    // chip.
    ASSERT_TRUE(ball.GetComponent<Rigidbody>()->isSleeping());
    // Takes the chip off the card, so that the position and scale set next are free of the card's
    // own pose.
    chip.transform().SetParent(nullptr);
    chip.transform().SetPosition({0, 2.5f, 0});
    chip.transform().SetLocalScale(Vec3(0.5f));
    // Raises the chip's centre by 20 * 0.05 = 1 m, from 2.5 to 3.5 and so through the ball's place
    // at y = 3. One small move for each frame gives a push at 2.5 m/s instead of a single jump.
    for (int i = 0; i < 20; ++i) {
        chip.transform().SetPosition(chip.transform().position() + Vec3(0, 0.05f, 0));
        Run(1);
    }
    EXPECT_GT(ball.transform().position().y, 3.05f) << "the moving chip pushed the ball";
}

// One way of freezing a body, with the push and spin it then gets. The held arrays are indexed x,
// y, z and name the axes that must not move at all.
struct FreezeCase {
    const char* name;
    std::function<void(Rigidbody&)> freeze;
    Vec3 push;  // velocity change
    Vec3 spin;  // degrees per second
    bool gravity;
    std::array<bool, 3> positionHeld;
    std::array<bool, 3> rotationHeld;
};

class FrozenAxes : public PhysicsTest, public ::testing::WithParamInterface<FreezeCase> {};

TEST_P(FrozenAxes, HoldUnderAPush) {
    const FreezeCase& c = GetParam();
    GameObject& block = Place(Make("Block", {0, 2, 0}, Motion::Dynamic));
    auto& body = *block.GetComponent<Rigidbody>();
    body.useGravity = c.gravity;
    // Runs on a body that is already live, so the freeze flags must be picked up after
    // registration.
    c.freeze(body);
    Run(1);
    // A velocity change does not depend on mass: a push of 1 moves a free axis about 0.5 m in the
    // 25 frames, well over the 0.1 asked for below.
    body.AddForce(c.push, ForceMode::VelocityChange);
    body.SetAngularVelocity(c.spin);
    Run(25);
    const Vec3 moved = block.transform().position() - Vec3(0, 2, 0);
    const Vec3 spin = body.angularVelocity();
    for (int axis = 0; axis < 3; ++axis) {
        // A held axis must read exactly zero. A free axis is checked only if it was pushed or, for
        // y, if gravity pulls on it; an idle free axis is left unchecked.
        if (c.positionHeld[axis]) {
            EXPECT_EQ(moved[axis], 0.0f) << "position axis " << axis;
        } else if (c.push[axis] != 0 || (axis == 1 && c.gravity)) {
            EXPECT_GT(std::abs(moved[axis]), 0.1f) << "position axis " << axis;
        }
        if (c.rotationHeld[axis]) {
            EXPECT_EQ(spin[axis], 0.0f) << "rotation axis " << axis;
        } else if (c.spin[axis] != 0) {
            // Far below the 90 degrees per second given, so damping does not matter, only that the
            // spin survived.
            EXPECT_GT(std::abs(spin[axis]), 10.0f) << "rotation axis " << axis;
        }
    }
}

// The single-axis cases also drive an axis that stays free, so a freeze that holds too much fails
// as well. PositionX, for instance, pushes x and z alike and expects only z to move.
INSTANTIATE_TEST_SUITE_P(
    Physics, FrozenAxes,
    ::testing::Values(FreezeCase{"PositionX",
                                 [](Rigidbody& b) { b.freezePositionX = true; },
                                 {3, 0, 3},
                                 {},
                                 false,
                                 {true, false, false},
                                 {false, false, false}},
                      FreezeCase{"PositionYAgainstGravity",
                                 [](Rigidbody& b) { b.freezePositionY = true; },
                                 {1, 0, 0},
                                 {},
                                 true,
                                 {false, true, false},
                                 {false, false, false}},
                      FreezeCase{"RotationY",
                                 [](Rigidbody& b) { b.freezeRotationY = true; },
                                 {},
                                 {0, 90, 90},
                                 false,
                                 {false, false, false},
                                 {false, true, false}},
                      FreezeCase{"All",
                                 [](Rigidbody& b) { b.FreezeAll(); },
                                 {2, 2, 2},
                                 {90, 90, 90},
                                 true,
                                 {true, true, true},
                                 {true, true, true}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RigidbodyTest, AFrozenPieceHoldsWhenHitAndFallsOnceReleased) {
    GameObject& piece = Place(Make("Piece", {0, 2, 0}, Motion::Dynamic, Vec3(0.5f)));
    auto& pieceBody = *piece.GetComponent<Rigidbody>();
    pieceBody.useGravity = false;
    pieceBody.FreezeAll();
    GameObject& ball = Place(Make("Ball", {-3, 2, 0}, Motion::Dynamic, Vec3(1), 0.3f));
    auto& ballBody = *ball.GetComponent<Rigidbody>();
    ballBody.useGravity = false;
    // Heavy and fast, so that a piece which gave way even a little would show it in the exact
    // checks below.
    ballBody.mass = 20;
    ballBody.SetVelocity({6, 0, 0});
    // The ball meets the piece's face at x = -0.25 when its centre is at -0.55, after 2.45 m or
    // about 0.4 s. The 1.2 s run here would carry an unstopped ball to about x = 4.
    Run(60);
    EXPECT_EQ(piece.transform().position(), Vec3(0, 2, 0));
    EXPECT_EQ(piece.transform().rotation(), math::kIdentity);
    EXPECT_LT(ball.transform().position().x, -0.5f) << "the frozen piece stopped the ball";

    pieceBody.UnfreezeAll();
    // Gravity was off as well, so unfreezing alone would leave the piece hanging.
    pieceBody.useGravity = true;
    // Half a second of falling is about 1.2 m, from y = 2 to about 0.8.
    Run(25);
    EXPECT_LT(piece.transform().position().y, 1.0f);
}

struct DriveCase {
    const char* name;
    bool wall;
};

class MovePositionDrive : public PhysicsTest, public ::testing::WithParamInterface<DriveCase> {};

TEST_P(MovePositionDrive, ReachesTheTargetOrStopsAtTheWallWithoutMomentum) {
    if (GetParam().wall) {
        Floor();
        // Its near face at x = 2.5; the driven box's far face reaches it at x = 2.
        Place(Make("Wall", {3, 1, 0}, Motion::Static, {1, 3, 3}));
    }
    GameObject& box = Place(Make("Box", {0, 0.5f, 0}, Motion::Dynamic));
    auto& body = *box.GetComponent<Rigidbody>();
    // Only the wall case has a floor; in the free case the box would drop away under gravity.
    body.useGravity = GetParam().wall;
    // Keeps the box from tipping against the floor or wall, so its half width stays 0.5 along x.
    body.freezeRotationX = body.freezeRotationY = body.freezeRotationZ = true;
    int steps = 0;
    auto& driver = box.AddComponent<FixedDriver>();
    // Captures locals by reference, so frames may run only while this test body is active. The
    // target is taken from the current position, so against the wall it stays one step of 0.04
    // ahead and does not build up. After 75 calls the counter goes on but the drive ends.
    driver.onFixed = [&] {
        if (steps++ < 75)
            body.MovePosition(body.position() + Vec3(2, 0, 0) * kStep);
    };
    Run(80);  // FixedUpdate starts the frame after the box went live
    ASSERT_GE(steps, 75);
    const float x = box.transform().position().x;
    if (GetParam().wall) {
        EXPECT_GT(x, 1.9f);
        EXPECT_LT(x, 2.02f) << "pushed into the wall";
    } else {
        // 75 steps of 0.04 make 3 m.
        EXPECT_NEAR(x, 75 * 2 * kStep, 1e-3f);
    }
    Run(25);
    // No MovePosition is issued in these frames, so speed left over from the drive would show up
    // as drift.
    EXPECT_NEAR(box.transform().position().x, x, 0.02f) << "the drive leaves no momentum";
    EXPECT_NEAR(body.velocity().x, 0.0f, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Physics, MovePositionDrive,
                         ::testing::Values(DriveCase{"Free", false}, DriveCase{"IntoAWall", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A kinematic body reaches its target within one step, whatever the distance, and the transform
// must match it exactly in the same frame.
TEST_F(RigidbodyTest, KinematicMovePositionCarriesTheBodyAndItsTransform) {
    GameObject& tool = Place(Make("Tool", {0, 1, 0}, Motion::Kinematic));
    auto& body = *tool.GetComponent<Rigidbody>();
    body.MovePosition({1, 2, 3});
    Run(1);
    EXPECT_EQ(tool.transform().position(), Vec3(1, 2, 3));
    EXPECT_EQ(body.position(), Vec3(1, 2, 3));
}

struct PoseCase {
    const char* name;
    bool underParent;
    float radius;  // 0.5 in the world either way
};

class PoseWriteBack : public PhysicsTest, public ::testing::WithParamInterface<PoseCase> {};

TEST_P(PoseWriteBack, AFreeBodyWritesItsWorldPoseAndFollowsMovesByCode) {
    Floor();
    GameObject* parent = nullptr;
    // Turned, shifted and scaled, so a world pose written as if it were local would land visibly
    // elsewhere.
    if (GetParam().underParent) {
        parent = &scene->CreateObject("Holder");
        parent->transform().SetPosition({5, 0, 0});
        parent->transform().SetEulerAngles({0, 90, 0});
        parent->transform().SetLocalScale(Vec3(2));
    }
    auto made = Make("Ball", {0, 3, 0}, Motion::Dynamic, Vec3(1), GetParam().radius);
    GameObject& ball = Place(std::move(made), parent);
    // Sets the world position again after parenting, so both cases start from the same point.
    ball.transform().SetPosition({1, 3, 0});
    auto& body = *ball.GetComponent<Rigidbody>();
    Run(1);
    body.SetVelocity({0, 0, 2});
    body.SetAngularVelocity({0, 0, 180});
    // Two seconds cover the 2.5 m drop, about 0.7 s, and the settling. The ball covers about 1.4 m
    // along z in the air alone, hence the check for more than 0.5.
    Run(100);
    const Transform& t = ball.transform();
    EXPECT_NEAR(glm::distance(t.position(), body.position()), 0.0f, 1e-4f);
    EXPECT_LT(math::Angle(t.rotation(), body.rotation()), 0.01f);
    EXPECT_NEAR(t.position().y, 0.5f, 0.02f) << "resting on the floor";
    EXPECT_GT(t.position().z, 0.5f);

    // Moves a live dynamic body through its transform. The body must take over this pose and not
    // write its old one, near y = 0.5, back over it.
    ball.transform().SetPosition({-4, 6, -4});
    Run(1);
    // Placed there, then one step of its own motion.
    EXPECT_NEAR(body.position().x, -4, 0.05f);
    // Even the full starting speed of 2 m/s adds just 0.04 in one step, within the tolerance.
    EXPECT_NEAR(body.position().z, -4, 0.05f);
    EXPECT_LT(body.position().y, 6.0f);
    EXPECT_GT(body.position().y, 5.9f);
}

// The parent's scale of 2 turns radius 0.25 into 0.5, so both balls rest at the same height.
INSTANTIATE_TEST_SUITE_P(Physics, PoseWriteBack,
                         ::testing::Values(PoseCase{"AtTheTop", false, 0.5f},
                                           PoseCase{"UnderAScaledTurnedParent", true, 0.25f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace teller::fixture
