#pragma once
// A sprite is a name that the renderer resolves: "shape:rect",
// "shape:rounded" or "shape:circle" for generated shapes; any other name is
// an image file under assets/ui/, ".png" added when it has no extension
// ("icons/gold" is assets/ui/icons/gold.png). An empty name is no sprite.
#include <string>
#include <string_view>

namespace th {

enum class SpriteShape { Rect, RoundedRect, Circle };

struct SpriteSource {
  enum class Kind { None, Shape, File, Invalid };
  Kind kind = Kind::None;
  SpriteShape shape = SpriteShape::Rect;
  std::string file;   // File: path relative to assets/ui/
  std::string error;  // Invalid: what is wrong with the name
};

namespace Sprites {
SpriteSource Resolve(std::string_view name);
}  // namespace Sprites

}  // namespace th
