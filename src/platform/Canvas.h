#pragma once
// Root of a UI tree. Root canvases draw in order of sortOrder (ties in
// creation order), later ones on top; inside one, parents draw before their
// children and earlier siblings before later ones. A canvas inside another
// canvas is an ordinary part of the outer one.
#include "platform/Component.h"

namespace th {

class Canvas : public Component {
 public:
  static constexpr const char* kTypeName = "Canvas";
  static void Register();

  int sortOrder = 0;
};

}  // namespace th
