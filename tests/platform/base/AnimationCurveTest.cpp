#include <gtest/gtest.h>

#include "platform/base/AnimationCurve.h"

namespace teller {
namespace {

TEST(AnimationCurve, FollowsHermiteTangentsAndMayOvershoot) {
    // Flat at both ends with a steep start: rises past 1 before settling on the last key.
    const AnimationCurve curve({{0, 0, 0, 6}, {1, 1, 0, 0}});
    float peak = 0;
    for (int i = 0; i <= 100; ++i)
        peak = std::max(peak, curve.Evaluate(i / 100.0f));
    EXPECT_NEAR(peak, 1.25f, 1e-3f);  // 4s^3 - 9s^2 + 6s peaks at s = 0.5
    EXPECT_FLOAT_EQ(curve.Evaluate(0), 0);
    EXPECT_FLOAT_EQ(curve.Evaluate(1), 1);
    // Hermite at s = 0.5: (h00, h10, h01, h11) = (0.5, 0.125, 0.5, -0.125).
    EXPECT_NEAR(curve.Evaluate(0.5f), 0.5f + 0.125f * 6, 1e-6f);
}

TEST(AnimationCurve, HoldsOutsideItsKeysAndSortsThem) {
    const AnimationCurve curve({{2, 5, 0, 0}, {1, 3, 0, 0}});
    EXPECT_FLOAT_EQ(curve.Evaluate(-10), 3);
    EXPECT_FLOAT_EQ(curve.Evaluate(10), 5);
    EXPECT_FLOAT_EQ(curve.Evaluate(1.5f), 4);  // flat tangents: symmetric about the middle
    EXPECT_FLOAT_EQ(curve.Duration(), 1);
}

TEST(AnimationCurve, LinearIsAStraightLineAndEmptyIsZero) {
    const AnimationCurve line = AnimationCurve::Linear(0, 2, 4, 10);
    for (float t : {0.0f, 1.0f, 2.5f, 4.0f})
        EXPECT_NEAR(line.Evaluate(t), 2 + 2 * t, 1e-5f);
    EXPECT_EQ(AnimationCurve().Evaluate(0.3f), 0);
}

TEST(AnimationCurve, PicksTheRightSegmentAmongSeveral) {
    const AnimationCurve curve({{0, 0, 1, 1}, {1, 1, 1, 1}, {2, 0, -1, -1}});
    EXPECT_NEAR(curve.Evaluate(0.5f), 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(curve.Evaluate(1), 1);
    EXPECT_GT(curve.Evaluate(1.5f), 0.5f);  // bows up between 1 and 0 with these tangents
}

}  // namespace
}  // namespace teller
