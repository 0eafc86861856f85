#pragma once
// Random: the engine's one seedable source of chance.
//
// Range(a, b) draws an integer from a up to but not including b, and gives a when b <= a.
// Value() draws a float in [0, 1], both ends included. Range(float a, float b) draws in [a, b].

#include <cstdint>
#include <random>

namespace teller {

class Random {
public:
    explicit Random(std::uint64_t seed = std::random_device{}()) : engine_(seed) {}

    void Seed(std::uint64_t seed) { engine_.seed(seed); }
    int Range(int from, int toExclusive);
    float Range(float from, float toInclusive);
    float Value();

private:
    std::mt19937_64 engine_;
};

}  // namespace teller
