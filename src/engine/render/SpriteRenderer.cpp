/*
 * Makes the sprite, material, colour and size fields known to the type registry under the string
 * names given here.
 */
#include "platform/SpriteRenderer.h"

#include "platform/TypeRegistry.h"

namespace th {

void SpriteRenderer::Register() {
  TypeRegistry::Get()
      .Register<SpriteRenderer>()
      .Field("sprite", &SpriteRenderer::sprite)
      .Field("material", &SpriteRenderer::material)
      .Field("color", &SpriteRenderer::color)
      .Field("size", &SpriteRenderer::size);
}

}  // namespace th
