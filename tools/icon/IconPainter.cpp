/*
 * Paints the application icon from formulas and saves it as PNG files, one per size. Draw takes a
 * grid of samples in every pixel; IconInside decides whether a sample belongs to the rounded
 * square, and IconSample colours it by laying the holds over the brick wall of IconWall. Shapes
 * are given in fractions of the icon's side, with y growing downwards, so every size shows the
 * same picture. WriteTheme calls Draw for each size and writes the result into the theme's
 * folders.
 */
#include "icon/IconPainter.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <system_error>

namespace th::tools {

namespace {

struct IconColor {
  float r = 0, g = 0, b = 0;
};

// Gives a at t = 0 and b at t = 1. It does not clamp, so callers keep t within that range.
IconColor IconMix(IconColor a, IconColor b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

constexpr float kIconMargin = 1.0f / 32;  // the theme's icons leave a little room
constexpr float kIconCorner = 0.19f;
constexpr IconColor kIconBrick{0.80f, 0.58f, 0.42f};
constexpr IconColor kIconBrickLight{0.88f, 0.70f, 0.53f};
constexpr IconColor kIconMortar{0.47f, 0.39f, 0.34f};
constexpr int kIconRows = 5;
constexpr float kIconMortarWidth = 0.022f;

// Centre and radius are fractions of the icon's side. IconSample paints the holds in array order,
// so a later one would cover an earlier one where they overlap.
struct IconHold {
  float x, y, radius;
  IconColor color;
};
// From the bottom left up: the lowest one already climbed past.
constexpr IconHold kIconHolds[] = {
    {0.30f, 0.74f, 0.115f, {0.18f, 0.58f, 0.68f}},
    {0.64f, 0.50f, 0.13f, {0.96f, 0.55f, 0.13f}},
    {0.36f, 0.25f, 0.13f, {0.96f, 0.55f, 0.13f}},
};

// Inside the rounded square whose corners are rounded by kIconCorner.
bool IconInside(float x, float y) {
  // lo and hi bound the inner square that holds the corner centres, about 0.221 to 0.779. dx and
  // dy are how far the point lies outside it, 0 within, so the distance test rounds the corners
  // and leaves the sides straight.
  const float lo = kIconMargin + kIconCorner, hi = 1 - kIconMargin - kIconCorner;
  const float dx = std::max({lo - x, 0.0f, x - hi}), dy = std::max({lo - y, 0.0f, y - hi});
  return dx * dx + dy * dy <= kIconCorner * kIconCorner;
}

IconColor IconWall(float x, float y) {
  const float rowHeight = (1 - 2 * kIconMargin) / kIconRows;
  const float inY = (y - kIconMargin) / rowHeight;
  const int row = static_cast<int>(std::floor(inY));
  const float across = inY - static_cast<float>(row);
  // Bricks are twice as wide as high, 0.375 by 0.1875, and odd rows shift by half a brick so that
  // the upright joints do not line up.
  const float brickWidth = 2 * rowHeight;
  const float inX = (x + (row % 2 ? brickWidth / 2 : 0)) / brickWidth;
  const float along = inX - std::floor(inX);
  // The same width is divided by each side of the brick, so joints come out equally thick both
  // ways. Mortar lies only on a brick's top and left; its neighbours close the other sides.
  const float mortarY = kIconMortarWidth / rowHeight, mortarX = kIconMortarWidth / brickWidth;
  if (across < mortarY || along < mortarX) return kIconMortar;
  // Lit from the top: each brick lighter along its upper edge.
  return IconMix(kIconBrickLight, kIconBrick, std::clamp((across - mortarY) * 3, 0.0f, 1.0f));
}

IconColor IconSample(float x, float y) {
  IconColor c = IconWall(x, y);
  for (const IconHold& h : kIconHolds) {
    // A soft shadow below and to the right, then the hold, round and lit from the top left.
    const float sx = x - h.x - h.radius * 0.18f, sy = y - h.y - h.radius * 0.25f;
    const float shadow = std::sqrt(sx * sx + sy * sy) / (h.radius * 1.08f);
    // Drawn before the test for the hold's circle, because the shadow reaches beyond it. It is
    // strongest at its own centre and fades to nothing at its rim.
    if (shadow < 1) c = IconMix(c, kIconMortar, 0.55f * (1 - shadow * shadow));
    const float dx = (x - h.x) / h.radius, dy = (y - h.y) / h.radius;
    const float d2 = dx * dx + dy * dy;
    if (d2 > 1) continue;
    // Treats the disc as a sphere seen from the front: nz is its height here. Points with d2 above
    // 1 are already gone, so the root is real.
    const float nz = std::sqrt(1 - d2);
    // The light's direction has a length close to 1, so it needs no scaling. The middle of a hold
    // gets 0.7, and the side turned away clamps to 0, leaving 55% of its colour.
    const float light = std::clamp((-dx * 0.45f - dy * 0.55f + nz * 0.7f), 0.0f, 1.0f);
    IconColor hold = IconMix(IconColor{h.color.r * 0.55f, h.color.g * 0.55f, h.color.b * 0.55f}, h.color, light);
    // A white spot up and to the left of the middle, 0.3 of the radius wide from centre to rim,
    // since 0.09 is 0.3 squared.
    const float hx = dx + 0.38f, hy = dy + 0.42f;
    const float highlight = std::clamp(1 - (hx * hx + hy * hy) / 0.09f, 0.0f, 1.0f);
    c = IconMix(hold, IconColor{1, 1, 1}, highlight * 0.8f);
  }
  return c;
}

// Clamped first, since a value outside 0 to 1 would not fit a byte. 0.5 becomes 128.
unsigned char IconByte(float v) {
  return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

}  // namespace

IconImage IconPainter::Draw(int size) {
  IconImage image;
  // A size out of range returns the image unfilled, which WriteTheme recognises by its size of 0.
  if (size < kSmallest || size > kLargest) return image;
  image.size = size;
  image.rgba.resize(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
  const float step = 1.0f / static_cast<float>(size * kSamples);
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      IconColor sum;
      int covered = 0;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
          // The half step puts each sample in the middle of its cell, so the grid sits evenly in
          // the pixel.
          const float x = (static_cast<float>(px * kSamples + sx) + 0.5f) * step;
          const float y = (static_cast<float>(py * kSamples + sy) + 0.5f) * step;
          if (!IconInside(x, y)) continue;
          const IconColor c = IconSample(x, y);
          sum.r += c.r;
          sum.g += c.g;
          sum.b += c.b;
          ++covered;
        }
      unsigned char* out =
          &image.rgba[(static_cast<size_t>(py) * static_cast<size_t>(size) + static_cast<size_t>(px)) * 4];
      if (covered > 0) {
        // Averages over covered samples only and leaves coverage to alpha; dividing by all samples
        // would darken the rim.
        const float n = static_cast<float>(covered);
        out[0] = IconByte(sum.r / n);
        out[1] = IconByte(sum.g / n);
        out[2] = IconByte(sum.b / n);
      }
      out[3] = IconByte(static_cast<float>(covered) / (kSamples * kSamples));
    }
  }
  return image;
}

// Stops at the first size that fails and sets error; icons already written stay on disk.
bool IconPainter::WriteTheme(const std::filesystem::path& dir, const std::vector<int>& sizes, std::string& error) {
  for (int size : sizes) {
    const IconImage image = Draw(size);
    if (image.size == 0) {
      error = "icon size " + std::to_string(size) + " is outside " + std::to_string(kSmallest) + ".." +
              std::to_string(kLargest);
      return false;
    }
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    const std::filesystem::path folder = dir / name / "apps";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path file = folder / "toehold.png";
    if (ec || !stbi_write_png(file.string().c_str(), size, size, 4, image.rgba.data(), size * 4)) {
      error = file.string() + ": cannot write the icon";
      return false;
    }
  }
  return true;
}

}  // namespace th::tools
