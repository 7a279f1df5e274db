#pragma once
// Places a label's styled runs inside its rectangle: words wrap at spaces to
// the box width, explicit newlines break, a word wider than the box breaks
// between characters, and each line sits by the label's alignment. Pieces of
// different sizes on one line share its baseline. Coordinates are pixels from
// the box's top left corner, y growing downwards, as a UI draw list counts.
//
// The measuring is the caller's (the font lives in the front end), which
// keeps this testable without one.
#include <functional>
#include <string_view>
#include <vector>

#include "platform/Markup.h"
#include "platform/Math.h"
#include "platform/Text.h"

namespace th {

struct TextPiece {
  size_t run = 0;         // index into the runs given
  std::string_view text;  // a part of that run's text; no spaces at either end of a line
  Vec2 position{0, 0};    // top left of the piece
  float size = 0;         // pixel size it is drawn at
};

class TextLayout {
 public:
  // Width in pixels of `text` drawn in the style of `run` at `pixelSize`.
  using Measure = std::function<float(std::string_view text, const TextRun& run, float pixelSize)>;

  // `scale` turns run sizes into pixels; `ascent` is the baseline's depth
  // below a line's top as a fraction of its size.
  static std::vector<TextPiece> Place(const std::vector<TextRun>& runs, Vec2 box, TextAlignment alignment, float scale,
                                      float ascent, const Measure& measure);
};

}  // namespace th
