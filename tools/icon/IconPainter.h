#pragma once
// Draws the game's icon: three handholds rising over a brick wall, on a
// rounded square. Each pixel is the average of a grid of samples, so every
// size, 16 pixels to 1024, is drawn for itself rather than scaled down.
#include <filesystem>
#include <string>
#include <vector>

namespace th::tools {

struct IconImage {
  int size = 0;
  std::vector<unsigned char> rgba;  // size x size, rows from the top, straight alpha
};

class IconPainter {
 public:
  static constexpr int kSmallest = 16, kLargest = 1024;
  static constexpr int kSamples = 4;  // per pixel along each axis

  // The icon at size x size pixels; an empty image for sizes outside
  // kSmallest..kLargest.
  static IconImage Draw(int size);
  // Writes the icon at each size as <dir>/<N>x<N>/apps/toehold.png, the icon
  // theme's layout. False with the reason in `error`.
  static bool WriteTheme(const std::filesystem::path& dir, const std::vector<int>& sizes, std::string& error);
};

}  // namespace th::tools
