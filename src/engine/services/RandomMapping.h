#pragma once
// Turns raw 32-bit generator output into the ranges the game asks for. Kept
// apart from the generator so the mapping can be checked on chosen inputs.
#include <cstdint>

namespace th {

class Pcg32;

namespace RandomMapping {

// Top 24 bits over 2^24 - 1: 0 maps to 0.0f and 0xFFFFFFFF to exactly 1.0f.
float UnitFromBits(std::uint32_t bits);
// Between a and b (either order) for unit in [0, 1]: unit 0 gives a, unit 1
// gives b exactly, and nothing lands outside.
float FloatBetween(float a, float b, float unit);
// Uniform over a .. b-1 without modulo bias; a when b <= a.
int IntBetween(int a, int b, Pcg32& gen);

}  // namespace RandomMapping
}  // namespace th
