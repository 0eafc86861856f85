#pragma once
// ExpectNear: a vector expectation, component by component within a tolerance.

#include <gtest/gtest.h>

#include "platform/base/Math.h"

namespace teller {

inline void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace teller
