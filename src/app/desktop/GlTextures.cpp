/*
 * Creates OpenGL textures on first request and hands out the same ids afterwards. Sprite and
 * Texture are caches by name in front of Shape, File and White, and these all create their
 * textures through Upload. Upload records each size in sizes_, which serves both Size and the
 * destructor, so a texture made by another route would be neither measured nor freed. Calls need a
 * current OpenGL context, and so does destruction once textures exist.
 */
#include "app/desktop/GlTextures.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/Assets.h"
#include "platform/Log.h"

namespace th {

namespace {
constexpr int kShapeTextureSize = 128;

// Coverage of a pixel by the shape, with a one-pixel soft edge.
float GlShapeCoverage(SpriteShape shape, float x, float y) {
  // Folding the position around the centre lets one quadrant stand for all four.
  const float half = kShapeTextureSize * 0.5f;
  const float px = std::abs(x - half), py = std::abs(y - half);
  float distance = 0;  // signed distance to the edge, negative inside
  switch (shape) {
    case SpriteShape::Rect:
      return 1;
    case SpriteShape::Circle:
      distance = std::sqrt(px * px + py * py) - half;
      break;
    case SpriteShape::RoundedRect: {
      // Only the part of the position beyond the straight sides counts. With half 64 and radius
      // 32, the corner pixel at (0.5, 0.5) has px and py 63.5, so qx and qy are 31.5, the distance
      // is about 12.5 and the coverage 0.
      const float radius = kShapeTextureSize * 0.25f;
      const float qx = std::max(px - (half - radius), 0.0f), qy = std::max(py - (half - radius), 0.0f);
      distance = std::sqrt(qx * qx + qy * qy) - radius;
      break;
    }
  }
  // Turns distance into a ramp one pixel wide: -0.5 or less gives 1, exactly on the edge gives
  // 0.5, and 0.5 or more gives 0.
  return std::clamp(0.5f - distance, 0.0f, 1.0f);
}
}  // namespace

GlTextures::~GlTextures() {
  for (auto& [texture, size] : sizes_) glDeleteTextures(1, &texture);
}

GLuint GlTextures::Upload(const unsigned char* rgba, int width, int height, bool repeat, bool mipmaps) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // The rows are passed without padding. Alignment is context-wide state, so it is set here rather
  // than assumed.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // A mipmap filter needs the whole chain of levels; without one the texture would be incomplete,
  // hence plain GL_LINEAR in that case.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
  sizes_[texture] = {width, height};
  return texture;
}

GLuint GlTextures::White() {
  if (!white_) {
    const unsigned char texel[4] = {255, 255, 255, 255};
    white_ = Upload(texel, 1, 1, true, false);
  }
  return white_;
}

GLuint GlTextures::Shape(SpriteShape shape) {
  // The enum value indexes shapes_ directly, so a new shape needs a larger array. The reference
  // lets the upload below fill the cache.
  GLuint& slot = shapes_[static_cast<int>(shape)];
  if (!slot) {
    // Colour stays white everywhere and only alpha carries the shape, so filtering at the soft
    // edge brings in no dark fringe.
    std::vector<unsigned char> pixels(static_cast<size_t>(kShapeTextureSize) * kShapeTextureSize * 4, 255);
    for (int y = 0; y < kShapeTextureSize; ++y)
      for (int x = 0; x < kShapeTextureSize; ++x)
        pixels[(static_cast<size_t>(y) * kShapeTextureSize + x) * 4 + 3] = static_cast<unsigned char>(
            std::lround(255 * GlShapeCoverage(shape, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f)));
    slot = Upload(pixels.data(), kShapeTextureSize, kShapeTextureSize, false, true);
  }
  return slot;
}

GLuint GlTextures::File(const std::string& path, bool repeat) {
  // The key is the path alone: the first request's `repeat` settles the wrapping for later ones.
  if (auto it = files_.find(path); it != files_.end()) return it->second ? it->second : White();
  int width = 0, height = 0, channels = 0;
  // Image rows start at the top; texture coordinates start at the bottom.
  stbi_set_flip_vertically_on_load(1);
  unsigned char* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
  if (!pixels) {
    Log::Error("texture {}: cannot be read ({})", path, stbi_failure_reason() ? stbi_failure_reason() : "unknown");
    files_[path] = 0;
    return White();
  }
  const GLuint texture = Upload(pixels, width, height, repeat, true);
  stbi_image_free(pixels);
  files_[path] = texture;
  return texture;
}

GLuint GlTextures::Sprite(const std::string& name) {
  // The answer is kept whatever it is, including 0 for no sprite and the white texture for an
  // invalid one.
  if (auto it = sprites_.find(name); it != sprites_.end()) return it->second;
  const GLuint texture = SpriteUncached(name);
  sprites_.emplace(name, texture);
  return texture;
}

GLuint GlTextures::Texture(const std::string& name) {
  if (auto it = textures_.find(name); it != textures_.end()) return it->second;
  const GLuint texture = File(Assets::Path(name));
  textures_.emplace(name, texture);
  return texture;
}

GLuint GlTextures::SpriteUncached(const std::string& name) {
  const SpriteSource source = Sprites::Resolve(name);
  switch (source.kind) {
    case SpriteSource::Kind::None:
      return 0;
    case SpriteSource::Kind::Shape:
      return Shape(source.shape);
    case SpriteSource::Kind::File:
      return File(Assets::Path("ui/" + source.file), false);
    case SpriteSource::Kind::Invalid:
      // The prefixed key shares files_ with real paths; emplace succeeds only the first time,
      // which limits the message to once per name.
      if (files_.emplace("sprite:" + name, 0).second) Log::Error("sprite \"{}\": {}", name, source.error);
      return White();
  }
  return 0;
}

void GlTextures::Size(GLuint texture, int& width, int& height) const {
  auto it = sizes_.find(texture);
  width = it == sizes_.end() ? 0 : it->second.first;
  height = it == sizes_.end() ? 0 : it->second.second;
}

}  // namespace th
