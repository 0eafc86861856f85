#pragma once
// AnimationCurve: keyframes joined by cubic Hermite segments.
//
// Each key has a time, a value and in/out tangents (slopes). Between two keys the curve follows
// the Hermite spline of their values and tangents, so it may overshoot the keys' values. Before
// the first key and after the last it holds their values. An empty curve evaluates to 0.

#include <vector>

namespace teller {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
    bool operator==(const Keyframe&) const = default;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);

    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

    float Evaluate(float time) const;
    const std::vector<Keyframe>& Keys() const { return keys_; }
    void SetKeys(std::vector<Keyframe> keys);
    bool Empty() const { return keys_.empty(); }
    float Duration() const { return keys_.empty() ? 0 : keys_.back().time - keys_.front().time; }
    bool operator==(const AnimationCurve&) const = default;

private:
    std::vector<Keyframe> keys_;  // sorted by time
};

}  // namespace teller
