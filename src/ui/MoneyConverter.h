#pragma once
// Writes a large amount as a short text: 1500 -> "1.50K", 2e6 -> "2.00M",
// then two-letter suffixes "aa", "ab", ... past trillions.
#include <string>
#include <vector>

class MoneyConverter {
 public:
  MoneyConverter();
  std::string GetMoneyString(double money) const;

  // Shared by every converter; each construction refills them.
  static inline std::vector<std::string> _InitialDigitLetters;
  static inline std::vector<std::string> _ExtendedDigitLetters;

 private:
  std::string NumberToTruncatedDigits(double number) const;
};
