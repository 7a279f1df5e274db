#pragma once
// The game's random source. Sequences depend only on the seed, the same on
// every machine; until Seed is called a fixed default seed is used, so
// headless runs repeat exactly. The desktop app seeds from the clock.
#include <cstdint>

namespace th::Random {

float Range(float a, float b);  // uniform; can return a and b themselves
int Range(int a, int b);        // a .. b-1; a when b <= a
float Value();                  // [0, 1], both ends included
void Seed(std::uint64_t seed);

}  // namespace th::Random
