#pragma once
// PCG32 (XSH-RR, 64-bit state): small, fast and fully specified, so a seed
// gives the same stream everywhere.
#include <cstdint>

namespace th {

class Pcg32 {
 public:
  // `stream` picks one of 2^63 independent sequences.
  explicit Pcg32(std::uint64_t seed, std::uint64_t stream = kDefaultStream);

  std::uint32_t Next();

  static constexpr std::uint64_t kDefaultStream = 0x70656f6c64ULL;

 private:
  std::uint64_t state_ = 0;
  std::uint64_t inc_ = 1;
};

}  // namespace th
