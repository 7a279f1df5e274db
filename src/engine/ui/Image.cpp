/*
 * Registers the image type with its sprite, color and raycastTarget fields under those names.
 */
#include "platform/Image.h"

#include "platform/TypeRegistry.h"

namespace th {

void Image::Register() {
  TypeRegistry::Get()
      .Register<Image>()
      .Field("sprite", &Image::sprite)
      .Field("color", &Image::color)
      .Field("raycastTarget", &Image::raycastTarget);
}

}  // namespace th
