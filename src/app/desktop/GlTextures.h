#pragma once
// Textures the renderer and the UI painter share: image files decoded once
// (PNG and the other formats stb_image reads), the generated sprite shapes
// and a white texel for surfaces without a texture.
#include <epoxy/gl.h>

#include <map>
#include <string>

#include "platform/Sprites.h"

namespace th {

class GlTextures {
 public:
  GlTextures() = default;
  ~GlTextures();
  GlTextures(const GlTextures&) = delete;
  GlTextures& operator=(const GlTextures&) = delete;

  GLuint White();
  GLuint Shape(SpriteShape shape);
  // A file by path; one that cannot be read is logged once and answered
  // with White(). `repeat` wraps the texture (scrolling materials).
  GLuint File(const std::string& path, bool repeat = true);
  // A sprite name as the UI and sprite renderers use it; 0 for no sprite.
  GLuint Sprite(const std::string& name);
  // A material's texture, a path inside the assets.
  GLuint Texture(const std::string& name);
  // Pixel size of a texture this cache made, (0, 0) if unknown.
  void Size(GLuint texture, int& width, int& height) const;

 private:
  GLuint SpriteUncached(const std::string& name);
  GLuint Upload(const unsigned char* rgba, int width, int height, bool repeat, bool mipmaps);

  GLuint white_ = 0;
  GLuint shapes_[3] = {0, 0, 0};
  std::map<std::string, GLuint> files_;  // 0 remembers a file that failed
  std::map<GLuint, std::pair<int, int>> sizes_;
  // By name, so a frame's lookups build no paths; std::less<> finds without a key copy.
  std::map<std::string, GLuint, std::less<>> sprites_, textures_;
};

}  // namespace th
