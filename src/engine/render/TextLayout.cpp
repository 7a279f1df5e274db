/*
 * Lays out styled text in three steps: LayoutTokens cuts the runs into measured words, spaces and
 * newlines, LayoutLines packs those into lines, and Place aligns the lines and joins neighbouring
 * fragments into pieces. Fragments and pieces are views into the text of the runs, so that text
 * must outlive the result.
 */
#include "engine/render/TextLayout.h"

#include <algorithm>

namespace th {

namespace {

struct LayoutFrag {
  size_t run = 0;
  std::string_view text;
  float width = 0, size = 0;
};

struct LayoutItem {
  enum Kind { Word, Space, Newline } kind = Word;
  std::vector<LayoutFrag> frags;  // a word may span runs ("<b>to</b>ehold" is one word)
};

struct LayoutLine {
  std::vector<LayoutFrag> frags;
  // Left edge of each fragment from the start of the line, index for index with frags.
  std::vector<float> x;
  // The width ends at the last fragment placed, so trailing spaces don't shift aligned text; the
  // size is the largest on the line and serves as its height.
  float width = 0, size = 0;
};

// Byte length of a UTF-8 character, read from its first byte: 0xE2 gives 3.
size_t LayoutCharLength(unsigned char c) {
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) return 2;
  if ((c & 0xF0) == 0xE0) return 3;
  return 4;
}

bool LayoutIsSpace(char c) {
  return c == ' ' || c == '\t';
}

// Words glue across runs; spaces and newlines end them.
std::vector<LayoutItem> LayoutTokens(const std::vector<TextRun>& runs, float scale,
                                     const TextLayout::Measure& measure) {
  std::vector<LayoutItem> items;
  bool inWord = false;
  for (size_t r = 0; r < runs.size(); ++r) {
    const std::string_view t = runs[r].text;
    const float size = runs[r].size * scale;
    auto frag = [&](size_t at, size_t end) {
      const std::string_view part = t.substr(at, end - at);
      return LayoutFrag{r, part, measure(part, runs[r], size), size};
    };
    size_t i = 0;
    while (i < t.size()) {
      size_t j = i;
      if (t[i] == '\n') {
        inWord = false;
        // A newline has no width but carries its run's size, which gives an empty line its height.
        items.push_back({LayoutItem::Newline, {LayoutFrag{r, t.substr(i, 1), 0, size}}});
        ++i;
        continue;
      }
      if (LayoutIsSpace(t[i])) {
        while (j < t.size() && LayoutIsSpace(t[j])) ++j;
        inWord = false;
        items.push_back({LayoutItem::Space, {frag(i, j)}});
        i = j;
        continue;
      }
      while (j < t.size() && t[j] != '\n' && !LayoutIsSpace(t[j])) ++j;
      if (!inWord) items.push_back({LayoutItem::Word, {}});
      items.back().frags.push_back(frag(i, j));
      inWord = true;
      i = j;
    }
  }
  return items;
}

class LayoutLines {
 public:
  LayoutLines(float boxWidth, const std::vector<TextRun>& runs, float scale, const TextLayout::Measure& measure)
      : width_(boxWidth), runs_(runs), scale_(scale), measure_(measure) {}

  void Space(const LayoutFrag& f) {
    if (wrapped_ && line_.frags.empty()) return;  // a wrapped line starts at its first word
    // Spaces are held back until a word follows on the same line; Finish drops them otherwise.
    pending_ += f.width;
  }
  void Word(const std::vector<LayoutFrag>& frags) {
    float w = 0;
    for (const LayoutFrag& f : frags) w += f.width;
    // With a box of 100, x_ at 60, 5 of pending space and a word of 40, the sum is 105, so the
    // word moves to a new line.
    if (!line_.frags.empty() && x_ + pending_ + w > width_) Finish(true, 0);
    // The second case keeps a word whole if it fits the box by itself, even when leading spaces
    // push it past the edge.
    if (x_ + pending_ + w <= width_ || (w <= width_ && line_.frags.empty())) {
      x_ += pending_;
      pending_ = 0;
      for (const LayoutFrag& f : frags) Put(f);
      return;
    }
    // Wider than the box: break it between characters.
    x_ += pending_;
    pending_ = 0;
    for (const LayoutFrag& f : frags) Split(f);
  }
  void Newline(const LayoutFrag& f) {
    if (line_.frags.empty()) line_.size = std::max(line_.size, f.size);
    Finish(false, f.size);
  }
  std::vector<LayoutLine> Done(bool endedWithNewline) {
    // Text ending in a newline gets one more empty line, so "a\n" counts as two lines in the
    // vertical alignment.
    if (!line_.frags.empty() || endedWithNewline) Finish(false, 0);
    return std::move(lines_);
  }

 private:
  void Put(const LayoutFrag& f) {
    line_.frags.push_back(f);
    line_.x.push_back(x_);
    x_ += f.width;
    line_.width = x_;
    line_.size = std::max(line_.size, f.size);
  }
  void Split(const LayoutFrag& f) {
    const TextRun& run = runs_[f.run];
    size_t start = 0;
    while (start < f.text.size()) {
      size_t end = start;
      float taken = 0;
      while (end < f.text.size()) {
        const size_t next = std::min(end + LayoutCharLength(static_cast<unsigned char>(f.text[end])), f.text.size());
        // Measures the whole stretch from start instead of adding up characters, so any spacing
        // between them counts. At 10 per character and a width of 25, "abcde" splits into "ab",
        // "cd" and "e".
        const float w = measure_(f.text.substr(start, next - start), run, f.size);
        // At least one character per line, so a narrow box still moves on.
        if (x_ + w > width_ && (end > start || !line_.frags.empty())) break;
        end = next;
        taken = w;
      }
      // Not even one character fitted after the earlier fragments. The retry starts on an empty
      // line, where one character is taken regardless, so the loop ends.
      if (end == start) {
        Finish(true, 0);
        continue;
      }
      Put(LayoutFrag{f.run, f.text.substr(start, end - start), taken, f.size});
      start = end;
      // The last part leaves its line open, so following text continues beside it.
      if (start < f.text.size()) Finish(true, 0);
    }
  }
  // Closes the current line and resets the state for the next. The wrap flag makes Space skip
  // leading spaces after an automatic break but keep them as indentation after an explicit
  // newline.
  void Finish(bool wrap, float nextSize) {
    if (line_.size <= 0) line_.size = nextSize > 0 ? nextSize : (runs_.empty() ? 0 : runs_.back().size * scale_);
    lines_.push_back(std::move(line_));
    line_ = LayoutLine{};
    x_ = pending_ = 0;
    wrapped_ = wrap;
  }

  float width_;
  const std::vector<TextRun>& runs_;
  float scale_;
  const TextLayout::Measure& measure_;
  std::vector<LayoutLine> lines_;
  LayoutLine line_;
  float x_ = 0, pending_ = 0;
  bool wrapped_ = false;
};

}  // namespace

std::vector<TextPiece> TextLayout::Place(const std::vector<TextRun>& runs, Vec2 box, TextAlignment alignment,
                                         float scale, float ascent, const Measure& measure) {
  const std::vector<LayoutItem> items = LayoutTokens(runs, scale, measure);
  if (items.empty()) return {};
  LayoutLines builder(std::max(box.x, 1.0f), runs, scale, measure);
  for (const LayoutItem& item : items) {
    if (item.kind == LayoutItem::Word)
      builder.Word(item.frags);
    else if (item.kind == LayoutItem::Space)
      builder.Space(item.frags.front());
    else
      builder.Newline(item.frags.front());
  }
  const std::vector<LayoutLine> lines = builder.Done(items.back().kind == LayoutItem::Newline);

  float total = 0;
  for (const LayoutLine& l : lines) total += l.size;
  const int a = static_cast<int>(alignment);
  // Relies on the enum counting row by row: value 5 gives column 2 and row 1, right and vertically
  // centred.
  const int column = a % 3, row = a / 3;  // 0 left / top, 1 centre, 2 right / bottom
  // Goes negative when the text is taller than the box: 60 in a box of 40, centred, starts at -10
  // and overflows equally at both ends.
  float top = row == 0 ? 0 : row == 1 ? (box.y - total) * 0.5f : box.y - total;

  std::vector<TextPiece> pieces;
  for (const LayoutLine& l : lines) {
    const float left = column == 0 ? 0 : column == 1 ? (box.x - l.width) * 0.5f : box.x - l.width;
    for (size_t i = 0; i < l.frags.size(); ++i) {
      const LayoutFrag& f = l.frags[i];
      // Lowers smaller text onto the shared baseline. With ascent 0.8, size 20 on a line of 40
      // moves down 16, and 16 + 16 equals the line's baseline at 32.
      const Vec2 at(left + l.x[i], top + ascent * (l.size - f.size));
      // Neighbours of one run on one line are one piece with the spaces between.
      if (!pieces.empty() && i > 0 && pieces.back().run == f.run && l.frags[i - 1].run == f.run) {
        TextPiece& p = pieces.back();
        // Both fragments view the same run's text, so stretching from the first start to the
        // latest end takes in the spaces between.
        p.text = std::string_view(p.text.data(), static_cast<size_t>(f.text.data() + f.text.size() - p.text.data()));
        continue;
      }
      pieces.push_back({f.run, f.text, at, f.size});
    }
    top += l.size;
  }
  return pieces;
}

}  // namespace th
