#pragma once
// A coloured rectangle, optionally showing a sprite (see Sprites.h).
#include <string>

#include "platform/Component.h"
#include "platform/Math.h"

namespace th {

class Image : public Component {
 public:
  static constexpr const char* kTypeName = "Image";
  static void Register();

  std::string sprite;  // empty: a plain rectangle of `color`
  Color color;
  // Catches presses over its rect (subject to the canvas groups above it).
  bool raycastTarget = true;
};

}  // namespace th
