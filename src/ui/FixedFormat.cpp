/*
 * Rounds before printing, because fmt alone would turn 2.5 with 0 decimals into 2 instead of 3;
 * infinities and NaN skip the rounding.
 */
#include "ui/FixedFormat.h"

#include <fmt/format.h>

#include <cmath>

namespace TavloGames {

std::string FormatFixed(double value, int decimals) {
  if (!std::isfinite(value)) return fmt::format("{}", value);
  const double scale = std::pow(10.0, decimals);
  double rounded = std::round(value * scale) / scale;
  if (rounded == 0) rounded = 0;  // no "-0"
  return fmt::format("{:.{}f}", rounded, decimals);
}

}  // namespace TavloGames
