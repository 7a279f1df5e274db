#pragma once
// Writes what the bound framebuffer holds as a PNG.
#include <filesystem>
#include <string>

namespace th::Screenshot {

// Reads width x height pixels from the framebuffer being drawn (call before
// the buffers are swapped). False with the reason in `error`.
bool WritePng(const std::filesystem::path& file, int width, int height, std::string& error);

}  // namespace th::Screenshot
