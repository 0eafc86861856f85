/*
 * Small value types for a point along a ray and for a box held as two corners.
 */
#pragma once
// Ray and Bounds: a half-line, and an axis-aligned box.

#include "platform/base/Math.h"

namespace teller {

struct Ray {
    Vec3 origin{0};
    Vec3 direction{0, 0, 1};  // unit length
    Vec3 At(float distance) const { return origin + direction * distance; }
};

struct Bounds {
    Vec3 min{0};
    Vec3 max{0};
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 size() const { return max - min; }
    Vec3 extents() const { return (max - min) * 0.5f; }
    // Points on the faces count as inside.
    bool Contains(Vec3 p) const {
        return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y &&
               p.z <= max.z;
    }
    // Grows from the current corners, so a default box keeps the origin: adding (2, 3, 4) gives
    // (0, 0, 0) to (2, 3, 4).
    void Encapsulate(Vec3 p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
};

}  // namespace teller
