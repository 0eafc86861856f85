/*
 * Fixes the conventions of the math helpers: Euler order and sign, angle ranges, rounding of
 * halves, and how rotations are blended and aimed. Angles are in degrees, and positive yaw turns
 * forward towards the right. Where several Euler triples or quaternion signs describe one
 * rotation, the tests compare the rotations themselves or a direction they turn.
 */
#include <gtest/gtest.h>
#include "platform/base/ExpectNear.h"

#include <cmath>

#include "platform/base/Math.h"

namespace teller {
namespace {

using math::FromEuler;
using math::ToEuler;

// Measures the angle between the two instead of comparing components, since a quaternion and its
// negation are the same rotation.
void ExpectSameRotation(const Quat& a, const Quat& b, float degrees = 0.01f) {
    EXPECT_LT(math::Angle(a, b), degrees) << "rotations differ";
}

TEST(MathEuler, AppliesZThenXThenY) {
    const Vec3 euler{30, 50, 70};
    // A quaternion product applies its rightmost factor first, so this rolls about forward, then
    // pitches about right, then yaws about up.
    const Quat expected = math::AngleAxis(euler.y, math::kUp) *
                          math::AngleAxis(euler.x, math::kRight) *
                          math::AngleAxis(euler.z, math::kForward);
    ExpectSameRotation(FromEuler(euler), expected);
    // Yaw last: the roll and pitch happen in the object's frame before it turns.
    const Vec3 v = FromEuler({0, 90, 90}) * math::kRight;  // roll turns right to up, yaw leaves up
    ExpectNear(v, math::kUp);
}

TEST(MathEuler, PositiveYawTurnsForwardToTheRight) {
    ExpectNear(FromEuler({0, 90, 0}) * math::kForward, math::kRight);
    ExpectNear(FromEuler({90, 0, 0}) * math::kForward, -math::kUp);  // pitch down
}

TEST(MathEuler, ReadsBackWhatWasWrittenInZeroTo360) {
    struct Case {
        Vec3 in;
        Vec3 out;
    };
    // Pitch stays within 90 degrees of level, where the triple is unique up to full turns. Beyond
    // that two triples fit: (100, 0, 0) and (80, 180, 180) are the same rotation.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{10, 20, 30}, {10, 20, 30}},
        {{-10, -20, -30}, {350, 340, 330}},
        {{0, 370, 0}, {0, 10, 0}},
        {{45, 180, 270}, {45, 180, 270}},
        {{89, 135, 10}, {89, 135, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
        const Vec3 e = ToEuler(FromEuler(c.in));
        ExpectNear(e, c.out, 0.01f);
        ExpectSameRotation(FromEuler(e), FromEuler(c.in));
    }
}

TEST(MathEuler, StraightUpOrDownStillRoundTrips) {
    // At a pitch of 90 or -90, yaw and roll turn about the same axis, so many pairs give one
    // rotation. The angles read back may differ; the rotation may not.
    for (const Vec3 in : {Vec3{90, 30, 20}, Vec3{-90, 10, 40}}) {
        ExpectSameRotation(FromEuler(ToEuler(FromEuler(in))), FromEuler(in), 0.05f);
    }
}

TEST(MathEuler, HeadingIsTheYaw) {
    EXPECT_NEAR(math::Heading(FromEuler({20, 135, 40})), 135, 0.01f);
    EXPECT_NEAR(math::Heading(FromEuler({0, -90, 0})), 270, 0.01f);
    EXPECT_NEAR(math::Heading(math::LookRotation({-1, 0, 0})), 270, 0.01f);
}

TEST(MathRound, HalvesGoToEven) {
    // Ties go to the even neighbour, so 1.5 and 2.5 both give 2. The last two rows are not ties
    // and go to the nearest integer.
    const std::pair<float, int> cases[] = {{0.5f, 0},   {1.5f, 2},   {2.5f, 2}, {-0.5f, 0},
                                           {-1.5f, -2}, {-2.5f, -2}, {2.4f, 2}, {2.6f, 3}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(math::Round(in), out) << in;
}

TEST(MathAngles, WrapAndDeltaTakeTheShortWay) {
    // Results lie above -180 and up to 180 inclusive: 190 - 360 = -170, while -180 becomes 180.
    EXPECT_FLOAT_EQ(math::WrapAngle(190), -170);
    EXPECT_FLOAT_EQ(math::WrapAngle(-180), 180);
    // The sign runs from the first angle to the second: 10 - 350 = -340, which wraps to 20.
    EXPECT_FLOAT_EQ(math::DeltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(math::DeltaAngle(10, 350), -20);
}

TEST(MathSlerp, TakesTheShortestWay) {
    const Quat from = FromEuler({0, 350, 0});
    const Quat to = FromEuler({0, 10, 0});
    EXPECT_NEAR(math::Heading(math::Slerp(from, to, 0.5f)), 0, 0.01f);
    // The same through a quaternion of the opposite sign.
    EXPECT_NEAR(math::Heading(math::Slerp(from, -to, 0.5f)), 0, 0.01f);
    ExpectSameRotation(math::Slerp(from, to, 2.0f), to);  // clamped
    // The arc from 350 to 10 is 20 degrees, so 1.5 of it ends at 350 + 30 = 380, a heading of 20.
    EXPECT_NEAR(math::Heading(math::SlerpUnclamped(from, to, 1.5f)), 20, 0.01f);
}

TEST(MathRotateTowards, StepsTheShortWayAndStopsOnTheTarget) {
    const Quat from = FromEuler({0, 340, 0});
    const Quat to = FromEuler({0, 30, 0});  // 50 degrees away through 0
    const Quat step = math::RotateTowards(from, to, 20);
    // 340 + 20 reaches 360, which is heading 0, and leaves 30 of the 50 degrees.
    EXPECT_NEAR(math::Heading(step), 0, 0.01f);
    EXPECT_NEAR(math::Angle(step, to), 30, 0.01f);
    ExpectSameRotation(math::RotateTowards(from, to, 500), to);
}

TEST(MathLookRotation, PointsForwardAndKeepsUpUp) {
    // The direction is not of unit length, so LookRotation has to cope with that itself.
    const Quat q = math::LookRotation({1, 0, 1});
    ExpectNear(q * math::kForward, glm::normalize(Vec3{1, 0, 1}));
    ExpectNear(q * math::kUp, math::kUp);
    // Straight up has no heading to keep; forward still points where asked.
    ExpectNear(math::LookRotation({0, 1, 0}) * math::kForward, math::kUp);
}

}  // namespace
}  // namespace teller
