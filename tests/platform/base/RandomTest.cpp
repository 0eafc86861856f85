/*
 * Checks the ranges, end points and repeatability of Random. Every generator gets a fixed seed, so
 * a run draws the same numbers each time and the statistical checks do not flicker.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/base/Random.h"

namespace teller {
namespace {

TEST(RandomRange, IntegersStopBeforeTheUpperBound) {
    Random random(42);
    std::set<int> seen;
    // With four possible values, 2000 draws make missing one of them vanishingly unlikely, and the
    // set comparison needs all four.
    for (int i = 0; i < 2000; ++i) {
        const int v = random.Range(3, 7);
        ASSERT_GE(v, 3);
        ASSERT_LT(v, 7);
        seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<int>{3, 4, 5, 6}));
}

TEST(RandomRange, AnEmptyRangeGivesItsLowerBound) {
    Random random(1);
    EXPECT_EQ(random.Range(5, 5), 5);
    EXPECT_EQ(random.Range(-2, -2), -2);
    EXPECT_EQ(random.Range(0, 1), 0);
    EXPECT_EQ(random.Range(2.5f, 2.5f), 2.5f);
}

TEST(RandomValue, BothEndsCanComeOut) {
    // 2^24 + 1 equally likely values: a seeded run meets both ends within a few tens of millions.
    Random random(7);
    bool zero = false;
    bool one = false;
    // 2^28 draws over about 2^24 values meet each end some 16 times on average; the loop stops
    // once both have appeared.
    for (long i = 0; i < (1L << 28) && !(zero && one); ++i) {
        const float v = random.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        zero = zero || v == 0.0f;
        one = one || v == 1.0f;
    }
    EXPECT_TRUE(zero);
    EXPECT_TRUE(one);
}

TEST(RandomSeed, TheSameSeedDrawsTheSame) {
    Random a(99);
    Random b(1);
    b.Seed(99);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(a.Range(0, 1000), b.Range(0, 1000));
        EXPECT_EQ(a.Value(), b.Value());
    }
}

}  // namespace
}  // namespace teller
