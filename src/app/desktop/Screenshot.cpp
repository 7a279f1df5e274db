/*
 * Reads the framebuffer back as RGB, turns the rows upside down and writes them with
 * stb_image_write. Failures come back as text that starts with the file name.
 */
#include "app/desktop/Screenshot.h"

#include <epoxy/gl.h>
#include <fmt/format.h>
#include <stb_image_write.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace th::Screenshot {

bool WritePng(const std::filesystem::path& file, int width, int height, std::string& error) {
  if (width <= 0 || height <= 0) {
    error = fmt::format("{}: nothing to capture ({} x {})", file.string(), width, height);
    return false;
  }
  const size_t row = static_cast<size_t>(width) * 3;
  std::vector<unsigned char> pixels(row * static_cast<size_t>(height));
  // Three-byte pixels rarely fill a multiple of four: a width of 541 makes 1623-byte rows, which
  // the default alignment would pad to 1624, running past the buffer.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  // OpenGL's rows start at the bottom, PNG's at the top.
  std::vector<unsigned char> flipped(pixels.size());
  for (int y = 0; y < height; ++y)
    std::memcpy(&flipped[static_cast<size_t>(y) * row], &pixels[static_cast<size_t>(height - 1 - y) * row], row);
  // Cleared first so that an older failure's code is not reported as the reason for this one.
  errno = 0;
  if (!stbi_write_png(file.string().c_str(), width, height, 3, flipped.data(), static_cast<int>(row))) {
    error = fmt::format("{}: cannot write the PNG{}", file.string(),
                        errno ? fmt::format(" ({})", std::strerror(errno)) : std::string());
    return false;
  }
  return true;
}

}  // namespace th::Screenshot
