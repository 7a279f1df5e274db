/*
 * Registers the text fields, with alignment exposed by name, and gives the text without its
 * markup.
 */
#include "platform/Text.h"

#include "platform/Markup.h"
#include "platform/TypeRegistry.h"

namespace th {

void Text::Register() {
  TypeRegistry::Get()
      .Register<Text>()
      .Field("text", &Text::text)
      .Field("fontSize", &Text::fontSize)
      .Field("color", &Text::color)
      .EnumField("alignment", &Text::alignment,
                 {"TopLeft", "Top", "TopRight", "Left", "Center", "Right", "BottomLeft", "Bottom", "BottomRight"})
      .Field("richText", &Text::richText)
      .Field("raycastTarget", &Text::raycastTarget);
}

// With richText off, angle brackets are ordinary characters, so the string comes back unchanged.
std::string Text::PlainText() const {
  return richText ? Markup::Strip(text) : text;
}

}  // namespace th
