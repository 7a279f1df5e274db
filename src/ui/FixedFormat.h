#pragma once
// Fixed-point number texts ("F0", "F1"): halves round away from zero, with a
// '.' decimal point and no group separators.
#include <string>

namespace TavloGames {

std::string FormatFixed(double value, int decimals);

}  // namespace TavloGames
