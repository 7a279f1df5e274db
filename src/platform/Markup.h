#pragma once
// Rich-text markup of labels: <b>..</b>, <i>..</i>, <color=#rrggbb> or
// <color=#rrggbbaa>..</color>, <size=n>..</size>. Tags nest; a closing tag
// ends the innermost open tag of its kind; a tag left open runs to the end.
// Anything else in angle brackets (unknown or malformed tags, a closing tag
// with nothing open) is literal text.
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"

namespace th {

struct TextRun {
  std::string text;
  bool bold = false;
  bool italic = false;
  Color color;
  float size = 0;
  bool operator==(const TextRun&) const = default;
};

namespace Markup {

// Runs of equal style in order; neighbours of the same style are merged and
// empty runs dropped.
std::vector<TextRun> Parse(std::string_view text, const Color& color, float size);
// The text alone.
std::string Strip(std::string_view text);

}  // namespace Markup
}  // namespace th
