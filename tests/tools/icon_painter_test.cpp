// The icon tool: every size drawn for itself, transparent outside its
// rounded square, the holds where they belong, and written in the icon
// theme's layout.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <string>

#include "icon/IconPainter.h"
#include "support/TestTempDir.h"

namespace th::tools {
namespace {

// x and y are fractions of the side and must stay below 1, as 1.0 would land one past the last
// column or row. Truncation picks the pixel: 0.999 at size 16 is 15.98, so 15. The result points
// at four bytes inside image.rgba, red first and alpha at [3], so the image must outlive it.
const unsigned char* IconPixel(const IconImage& image, float x, float y) {
  const int px = static_cast<int>(x * static_cast<float>(image.size));
  const int py = static_cast<int>(y * static_cast<float>(image.size));
  return &image.rgba[(static_cast<size_t>(py) * static_cast<size_t>(image.size) + static_cast<size_t>(px)) * 4];
}

class IconPainterSizeTest : public ::testing::TestWithParam<int> {};

TEST_P(IconPainterSizeTest, OpaqueSquareWithClearCornersAndAnOrangeHold) {
  const int size = GetParam();
  const IconImage image = IconPainter::Draw(size);
  ASSERT_EQ(image.size, size);
  ASSERT_EQ(image.rgba.size(), static_cast<size_t>(size * size * 4));
  for (const auto& [x, y] : {std::pair{0.0f, 0.0f}, {0.999f, 0.0f}, {0.0f, 0.999f}, {0.999f, 0.999f}})
    EXPECT_EQ(IconPixel(image, x, y)[3], 0) << "corner " << x << "," << y;
  EXPECT_EQ(IconPixel(image, 0.5f, 0.5f)[3], 255);
  EXPECT_EQ(IconPixel(image, 0.5f, 0.08f)[3], 255) << "near the square's top edge";
  // The middle hold, away from its highlight: orange, not the wall's tan.
  const unsigned char* hold = IconPixel(image, 0.68f, 0.54f);
  // Bounds instead of one exact colour, since the sampled pixel differs by size: (10, 8) at 16,
  // (174, 138) at 256.
  EXPECT_GT(hold[0], 150);
  EXPECT_LT(hold[2], 60);
}

INSTANTIATE_TEST_SUITE_P(Sizes, IconPainterSizeTest, ::testing::Values(16, 32, 48, 256),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

TEST(IconPainterTest, SizesOutsideTheRangeDrawNothing) {
  // A size of 0 is how Draw reports a refusal; the lower limit itself is still drawn.
  EXPECT_EQ(IconPainter::Draw(IconPainter::kSmallest - 1).size, 0);
  EXPECT_EQ(IconPainter::Draw(IconPainter::kLargest + 1).size, 0);
  EXPECT_EQ(IconPainter::Draw(0).size, 0);
  EXPECT_EQ(IconPainter::Draw(IconPainter::kSmallest).size, IconPainter::kSmallest);
}

TEST(IconPainterTest, DrawingIsRepeatable) {
  EXPECT_EQ(IconPainter::Draw(64).rgba, IconPainter::Draw(64).rgba);
}

TEST(IconPainterTest, WritesEachSizeInTheThemeLayout) {
  test::TestTempDir tmp;
  std::string error;
  ASSERT_TRUE(IconPainter::WriteTheme(tmp.path(), {16, 48}, error)) << error;
  for (int size : {16, 48}) {
    const std::string file = (tmp / (std::to_string(size) + "x" + std::to_string(size) + "/apps/toehold.png")).string();
    int w = 0, h = 0, channels = 0;
    // The last argument makes stb return four channels, while channels still reports what the file
    // holds, so the check below proves that alpha was written.
    unsigned char* pixels = stbi_load(file.c_str(), &w, &h, &channels, 4);
    ASSERT_NE(pixels, nullptr) << file;
    EXPECT_EQ(w, size);
    EXPECT_EQ(h, size);
    EXPECT_EQ(channels, 4);
    const IconImage drawn = IconPainter::Draw(size);
    // This form of std::equal reads as many bytes from pixels as drawn.rgba holds; size by size
    // with four channels gives both the same length.
    EXPECT_TRUE(std::equal(drawn.rgba.begin(), drawn.rgba.end(), pixels)) << file;
    stbi_image_free(pixels);
  }
}

TEST(IconPainterTest, ABadSizeOrAnUnwritableFolderIsAnError) {
  test::TestTempDir tmp;
  std::string error;
  EXPECT_FALSE(IconPainter::WriteTheme(tmp.path(), {8}, error));
  EXPECT_NE(error.find("icon size 8"), std::string::npos) << error;
  // A plain file stands where the folder should be, so the write fails whatever the user's
  // permissions.
  test::WriteWholeFile(tmp / "file", "");
  error.clear();
  EXPECT_FALSE(IconPainter::WriteTheme(tmp / "file", {16}, error));
  EXPECT_NE(error.find("cannot write the icon"), std::string::npos) << error;
}

}  // namespace
}  // namespace th::tools
