/*
 * Shortens an amount by dividing it by 1000 until it is below 1000, then adds the suffix for the
 * number of divisions.
 */
#include "ui/MoneyConverter.h"

#include <fmt/format.h>

#include <cmath>

namespace {
// "{0:N2}": two decimals with group separators.
std::string FormatGroupedTwoDecimals(double value) {
  std::string digits = fmt::format("{:.2f}", value);
  const bool negative = !digits.empty() && digits[0] == '-';
  const size_t start = negative ? 1 : 0;
  const size_t point = digits.find('.');
  // Works leftwards from the point, so an insertion never shifts the positions still to come:
  // "1234567.00" becomes "1234,567.00", then "1,234,567.00".
  for (size_t i = point; i > start + 3; i -= 3) digits.insert(i - 3, ",");
  return digits;
}
}  // namespace

MoneyConverter::MoneyConverter() {
  _InitialDigitLetters = {"", "K", "M", "B", "T"};
  // The list is shared, so without clearing it a second converter would append another alphabet.
  _ExtendedDigitLetters.clear();
  for (char c = 'a'; c <= 'z'; ++c) _ExtendedDigitLetters.emplace_back(1, c);
}

std::string MoneyConverter::GetMoneyString(double money) const {
  return NumberToTruncatedDigits(money);
}

std::string MoneyConverter::NumberToTruncatedDigits(double number) const {
  // Dividing an endless amount never brings it below 1000: fixed texts instead.
  if (std::isnan(number)) return "NaN";
  if (std::isinf(number)) return number > 0 ? "Infinity" : "-Infinity";
  size_t power = 0;
  while (number >= 1000) {
    number /= 1000;
    ++power;
  }
  std::string text = FormatGroupedTwoDecimals(number);
  if (power < _InitialDigitLetters.size()) return text + _InitialDigitLetters[power];
  // Five divisions give q = 0 and "aa"; 32 give q = 27 and "bb".
  const size_t q = power - _InitialDigitLetters.size();
  return text + _ExtendedDigitLetters[q / 26] + _ExtendedDigitLetters[q % 26];
}
