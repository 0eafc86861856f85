#pragma once
// Rect: an axis-aligned rectangle by its lower-left corner and its size (y up).

#include "platform/base/Math.h"

namespace teller {

struct Rect {
    Vec2 min{0};
    Vec2 size{0};

    Vec2 max() const { return min + size; }
    Vec2 center() const { return min + size * 0.5f; }
    bool Contains(Vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
    static Rect FromMinMax(Vec2 lo, Vec2 hi) { return {lo, hi - lo}; }
    bool operator==(const Rect&) const = default;
};

}  // namespace teller
