#include "platform/base/Random.h"

namespace teller {

int Random::Range(int from, int toExclusive) {
    if (toExclusive <= from)
        return from;
    std::uniform_int_distribution<int> dist(from, toExclusive - 1);
    return dist(engine_);
}

float Random::Value() {
    // 2^24 + 1 evenly spaced values, so that both 0 and 1 can come out.
    constexpr std::uint32_t kSteps = 1u << 24;
    std::uniform_int_distribution<std::uint32_t> dist(0, kSteps);
    return static_cast<float>(dist(engine_)) / static_cast<float>(kSteps);
}

float Random::Range(float from, float toInclusive) {
    return from + (toInclusive - from) * Value();
}

}  // namespace teller
