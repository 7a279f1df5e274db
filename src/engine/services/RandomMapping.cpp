#include "engine/services/RandomMapping.h"

#include <algorithm>
#include <cmath>

#include "engine/services/Pcg32.h"

namespace th::RandomMapping {

float UnitFromBits(std::uint32_t bits) {
  return static_cast<float>(bits >> 8u) / 16777215.0f;
}

float FloatBetween(float a, float b, float unit) {
  if (unit >= 1.0f) return b;
  if (unit <= 0.0f) return a;
  float span = b - a;
  // Ranges wider than the largest float overflow the difference; the two-term
  // form cannot.
  float r = std::isfinite(span) ? a + span * unit : a * (1.0f - unit) + b * unit;
  return std::clamp(r, std::min(a, b), std::max(a, b));
}

int IntBetween(int a, int b, Pcg32& gen) {
  if (b <= a) return a;
  auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(b) - a);
  // Multiply-shift with rejection of the few low values that would bias it.
  std::uint64_t m = std::uint64_t{gen.Next()} * span;
  auto low = static_cast<std::uint32_t>(m);
  if (low < span) {
    std::uint32_t threshold = (0u - span) % span;
    while (low < threshold) {
      m = std::uint64_t{gen.Next()} * span;
      low = static_cast<std::uint32_t>(m);
    }
  }
  return static_cast<int>(static_cast<std::int64_t>(a) + static_cast<std::int64_t>(m >> 32u));
}

}  // namespace th::RandomMapping
