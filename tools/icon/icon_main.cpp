// toehold_icon DIR [SIZE...]: draws the game's icon into DIR in the icon
// theme's layout (DIR/<N>x<N>/apps/toehold.png), at the given sizes or at
// 16, 24, 32, 48, 64, 128, 256 and 512 pixels.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "icon/IconPainter.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: toehold_icon DIR [SIZE...]\n");
    return 2;
  }
  std::vector<int> sizes;
  for (int i = 2; i < argc; ++i) {
    char* end = nullptr;
    const long size = std::strtol(argv[i], &end, 10);
    if (end == argv[i] || *end || size < th::tools::IconPainter::kSmallest || size > th::tools::IconPainter::kLargest) {
      std::fprintf(stderr, "toehold_icon: '%s' is not a size from %d to %d\n", argv[i],
                   th::tools::IconPainter::kSmallest, th::tools::IconPainter::kLargest);
      return 2;
    }
    sizes.push_back(static_cast<int>(size));
  }
  if (sizes.empty()) sizes = {16, 24, 32, 48, 64, 128, 256, 512};
  std::string error;
  if (!th::tools::IconPainter::WriteTheme(argv[1], sizes, error)) {
    std::fprintf(stderr, "toehold_icon: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
