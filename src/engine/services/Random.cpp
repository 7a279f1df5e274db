/*
 * Serves floats and ints from one shared generator, built on first use with a fixed seed, so an
 * unseeded run repeats the same sequence; Seed replaces its whole state.
 */
#include "platform/Random.h"

#include "engine/services/Pcg32.h"
#include "engine/services/RandomMapping.h"

namespace th::Random {
namespace {

constexpr std::uint64_t kRandomDefaultSeed = 0x746f65686f6c64ULL;

Pcg32& RandomGenerator() {
  static Pcg32 gen(kRandomDefaultSeed);
  return gen;
}

}  // namespace

float Range(float a, float b) {
  return RandomMapping::FloatBetween(a, b, RandomMapping::UnitFromBits(RandomGenerator().Next()));
}

// When b <= a the generator is not advanced, so such a call leaves later draws unchanged.
int Range(int a, int b) {
  return RandomMapping::IntBetween(a, b, RandomGenerator());
}

float Value() {
  return RandomMapping::UnitFromBits(RandomGenerator().Next());
}

void Seed(std::uint64_t seed) {
  RandomGenerator() = Pcg32(seed);
}

}  // namespace th::Random
