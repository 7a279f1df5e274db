#pragma once
// Draws a sprite on a quad in the scene. Sprites and materials are named
// assets that the renderer resolves.
#include <string>

#include "platform/Component.h"
#include "platform/Math.h"

namespace th {

class SpriteRenderer : public Component {
 public:
  static constexpr const char* kTypeName = "SpriteRenderer";
  static void Register();

  std::string sprite;
  std::string material;
  Color color;
  Vec2 size{1, 1};
};

}  // namespace th
