#pragma once
// Named shader inputs: floats, texture offsets and an optional colour. A
// material keeps its own; a draw call may bring a set that overrides them.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Math.h"

namespace th {

class MaterialProperties {
 public:
  void SetFloat(std::string_view name, float value);
  // `fallback` when the property was never set.
  float GetFloat(std::string_view name, float fallback = 0) const;
  bool HasFloat(std::string_view name) const;

  void SetTextureOffset(std::string_view name, Vec2 offset);
  Vec2 GetTextureOffset(std::string_view name) const;  // (0, 0) when never set
  bool HasTextureOffset(std::string_view name) const;

  void SetColor(const Color& c) { color_ = c; }
  const std::optional<Color>& color() const { return color_; }

  // In the order the names were first set.
  const std::vector<std::pair<std::string, float>>& floats() const { return floats_; }
  const std::vector<std::pair<std::string, Vec2>>& textureOffsets() const { return offsets_; }

  // Copies every value set here over `other`'s.
  void OverrideOnto(MaterialProperties& other) const;

 private:
  std::vector<std::pair<std::string, float>> floats_;
  std::vector<std::pair<std::string, Vec2>> offsets_;
  std::optional<Color> color_;
};

}  // namespace th
