/*
 * Pins down the easing functions by sampling them: their end points, their values half way, and
 * how far they leave the range from 0 to 1. It also covers the mapping between eases and names,
 * and the wrapper that takes either a curve or a default ease.
 */
#include <gtest/gtest.h>

#include "platform/runtime/Ease.h"

namespace teller {
namespace {

TEST(Ease, EveryEaseRunsFromZeroToOneAndKnowsItsName) {
    const auto names = EnumNames<Ease>::Names();
    // The loop casts each index to an Ease, so the values must run from 0 without gaps and
    // InOutBounce must stay last. An ease added after it fails here.
    ASSERT_EQ(names.size(), static_cast<std::size_t>(Ease::InOutBounce) + 1);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const Ease ease = static_cast<Ease>(i);
        SCOPED_TRACE(names[i]);
        EXPECT_NEAR(EaseValue(ease, 0), 0, 1e-3f);
        EXPECT_NEAR(EaseValue(ease, 1), 1, 1e-3f);
        EXPECT_EQ(EaseName(ease), names[i]);
        EXPECT_EQ(EaseFromName(names[i]), ease);
    }
    EXPECT_EQ(EaseFromName("outQuad"), std::nullopt) << "names are exact";
    EXPECT_EQ(EaseFromName(""), std::nullopt);
}

TEST(Ease, ShapesAtTheMiddle) {
    struct Case {
        Ease ease;
        float atHalf;
    };
    // The values follow from the formulas: 0.5 squared is 0.25, its Out form is 1 - 0.25 = 0.75,
    // and OutSine gives sin(45°), about 0.70711.
    const Case cases[] = {{Ease::Linear, 0.5f},    {Ease::InQuad, 0.25f},
                          {Ease::OutQuad, 0.75f},  {Ease::InOutQuad, 0.5f},
                          {Ease::InCubic, 0.125f}, {Ease::OutCubic, 0.875f},
                          {Ease::InOutSine, 0.5f}, {Ease::OutSine, 0.70711f}};
    for (const Case& c : cases)
        EXPECT_NEAR(EaseValue(c.ease, 0.5f), c.atHalf, 1e-4f) << EaseName(c.ease);
}

TEST(Ease, BackOvershootsAndBounceStaysInside) {
    float peak = 0, low = 0, bounceMin = 1, bounceMax = 0;
    for (int i = 0; i <= 1000; ++i) {
        const float t = i / 1000.0f;
        peak = std::max(peak, EaseValue(Ease::OutBack, t));
        low = std::min(low, EaseValue(Ease::InBack, t));
        bounceMin = std::min(bounceMin, EaseValue(Ease::OutBounce, t));
        bounceMax = std::max(bounceMax, EaseValue(Ease::OutBounce, t));
    }
    EXPECT_NEAR(peak, 1.1f, 0.01f);
    EXPECT_NEAR(low, -0.1f, 0.01f);
    EXPECT_GE(bounceMin, 0);
    EXPECT_LE(bounceMax, 1.0001f);
}

TEST(Easing, ACurveIsReadAcrossItsKeysAndAnEmptyOneEasesByDefault) {
    const Easing curve(AnimationCurve::Linear(0, 0, 2, 4));
    EXPECT_TRUE(curve.usesCurve());
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 2);  // time 1 of the curve
    EXPECT_FLOAT_EQ(curve.Evaluate(1), 4);
    // The keys start at time 1, so progress 0.5 must map to time 2, half way between the first and
    // last key, and not to half of the end time.
    const Easing shifted(AnimationCurve::Linear(1, 0, 3, 1));
    EXPECT_FLOAT_EQ(shifted.Evaluate(0.5f), 0.5f);
    // The braces are needed: with round brackets this line would declare a function instead of an
    // object.
    const Easing empty{AnimationCurve()};
    EXPECT_FALSE(empty.usesCurve());
    EXPECT_FLOAT_EQ(empty.Evaluate(0.5f), EaseValue(kDefaultEase, 0.5f));
    EXPECT_EQ(kDefaultEase, Ease::OutQuad);
}

}  // namespace
}  // namespace teller
