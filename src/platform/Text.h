#pragma once
// A text label. With richText set, the text may carry markup (see Markup.h).
#include <string>

#include "platform/Component.h"
#include "platform/Math.h"

namespace th {

enum class TextAlignment : int { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

class Text : public Component {
 public:
  static constexpr const char* kTypeName = "Text";
  static void Register();

  std::string text;
  float fontSize = 36;  // reference pixels
  Color color;
  TextAlignment alignment = TextAlignment::Center;
  bool richText = false;
  // Labels let presses through unless asked; a label on a button still
  // clicks it through the button's image below.
  bool raycastTarget = false;

  // The text as read, without markup when richText is set.
  std::string PlainText() const;
};

}  // namespace th
