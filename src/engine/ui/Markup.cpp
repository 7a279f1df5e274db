/*
 * Turns text with b, i, color and size tags into runs of uniformly styled text. Parse cuts the
 * input at angle brackets, MarkupParseTag decodes what lies between them, and MarkupStyleStack
 * tracks the open tags and derives the style of each piece. Anything that is not a usable tag
 * stays in the output as literal text, so bad markup is shown rather than reported. Strip runs the
 * same parser and keeps just the text.
 */
#include "platform/Markup.h"

#include <charconv>
#include <cstdint>
#include <optional>

namespace th {

namespace {

enum class MarkupTagKind { Bold, Italic, Color, Size };

struct MarkupTag {
  MarkupTagKind kind = MarkupTagKind::Bold;
  bool closing = false;
  // Filled in for opening color tags only, as size is for opening size tags; closing tags are
  // matched by kind alone.
  Color color;
  float size = 0;
};

std::optional<int> MarkupHexByte(std::string_view two) {
  int v = 0;
  auto [end, ec] = std::from_chars(two.data(), two.data() + two.size(), v, 16);
  // The end check rejects a partly read pair: "1g" would otherwise pass as 1.
  if (ec != std::errc() || end != two.data() + two.size()) return std::nullopt;
  return v;
}

// Takes #RRGGBB or #RRGGBBAA, with alpha staying 1 in the short form. In #FF8000 the middle pair
// 80 is 128, so green becomes 128 / 255, about 0.502.
std::optional<Color> MarkupParseColor(std::string_view v) {
  if (v.empty() || v[0] != '#' || (v.size() != 7 && v.size() != 9)) return std::nullopt;
  float c[4] = {1, 1, 1, 1};
  // Length 7 runs i from 0 to 2 and length 9 from 0 to 3, so c is never overrun.
  for (size_t i = 0; i * 2 + 1 < v.size(); ++i) {
    auto byte = MarkupHexByte(v.substr(1 + i * 2, 2));
    if (!byte) return std::nullopt;
    c[i] = static_cast<float>(*byte) / 255.0f;
  }
  return Color{c[0], c[1], c[2], c[3]};
}

// `body` is what lies between '<' and '>'.
std::optional<MarkupTag> MarkupParseTag(std::string_view body) {
  MarkupTag tag;
  if (!body.empty() && body[0] == '/') {
    tag.closing = true;
    body.remove_prefix(1);
    if (body == "b")
      tag.kind = MarkupTagKind::Bold;
    else if (body == "i")
      tag.kind = MarkupTagKind::Italic;
    else if (body == "color")
      tag.kind = MarkupTagKind::Color;
    else if (body == "size")
      tag.kind = MarkupTagKind::Size;
    else
      return std::nullopt;
    return tag;
  }
  if (body == "b") return tag;
  if (body == "i") {
    tag.kind = MarkupTagKind::Italic;
    return tag;
  }
  if (body.starts_with("color=")) {
    auto c = MarkupParseColor(body.substr(6));
    if (!c) return std::nullopt;
    tag.kind = MarkupTagKind::Color;
    tag.color = *c;
    return tag;
  }
  if (body.starts_with("size=")) {
    const std::string_view v = body.substr(5);
    float size = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), size);
    // Written as !(size > 0) so that NaN, which from_chars accepts, is rejected too.
    if (ec != std::errc() || end != v.data() + v.size() || !(size > 0)) return std::nullopt;
    tag.kind = MarkupTagKind::Size;
    tag.size = size;
    return tag;
  }
  return std::nullopt;
}

class MarkupStyleStack {
 public:
  MarkupStyleStack(const Color& color, float size) : baseColor_(color), baseSize_(size) {}

  // False when a closing tag has nothing of its kind open.
  bool Apply(const MarkupTag& tag) {
    if (!tag.closing) {
      open_.push_back(tag);
      return true;
    }
    // Closes the newest open tag of the same kind even when tags overlap: after b, i, /b the
    // italic stays open.
    for (size_t i = open_.size(); i-- > 0;)
      if (open_[i].kind == tag.kind) {
        open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
      }
    return false;
  }

  TextRun Current() const {
    TextRun run;
    run.color = baseColor_;
    run.size = baseSize_;
    // Replays the open tags oldest first, so the innermost color or size wins and closing it
    // brings the outer one back.
    for (const MarkupTag& t : open_) {
      switch (t.kind) {
        case MarkupTagKind::Bold:
          run.bold = true;
          break;
        case MarkupTagKind::Italic:
          run.italic = true;
          break;
        case MarkupTagKind::Color:
          run.color = t.color;
          break;
        case MarkupTagKind::Size:
          run.size = t.size;
          break;
      }
    }
    return run;
  }

 private:
  Color baseColor_;
  float baseSize_;
  std::vector<MarkupTag> open_;
};

bool MarkupSameStyle(const TextRun& a, const TextRun& b) {
  return a.bold == b.bold && a.italic == b.italic && a.color == b.color && a.size == b.size;
}

}  // namespace

namespace Markup {

std::vector<TextRun> Parse(std::string_view text, const Color& color, float size) {
  std::vector<TextRun> runs;
  MarkupStyleStack style(color, size);
  auto append = [&](std::string_view piece) {
    if (piece.empty()) return;
    TextRun run = style.Current();
    // Merging equal styles rejoins text that was split around a literal bracket, so neighbouring
    // runs always differ in style.
    if (!runs.empty() && MarkupSameStyle(runs.back(), run)) {
      runs.back().text.append(piece);
      return;
    }
    run.text = std::string(piece);
    runs.push_back(std::move(run));
  };
  size_t i = 0;
  while (i < text.size()) {
    const size_t open = text.find('<', i);
    if (open == std::string_view::npos) {
      append(text.substr(i));
      break;
    }
    append(text.substr(i, open - i));
    const size_t close = text.find('>', open + 1);
    const size_t nextOpen = text.find('<', open + 1);
    // No '>' before the next '<' (or at all): the '<' is literal.
    if (close == std::string_view::npos || (nextOpen != std::string_view::npos && nextOpen < close)) {
      // Just this one character is consumed, so a tag that begins at the next '<' is still
      // recognised.
      append(text.substr(open, 1));
      i = open + 1;
      continue;
    }
    const auto tag = MarkupParseTag(text.substr(open + 1, close - open - 1));
    // A tag that does not parse, or that closes nothing, is kept whole with its brackets.
    if (!tag || !style.Apply(*tag)) append(text.substr(open, close - open + 1));
    i = close + 1;
  }
  return runs;
}

std::string Strip(std::string_view text) {
  std::string out;
  for (const TextRun& run : Parse(text, Color{}, 1)) out += run.text;
  return out;
}

}  // namespace Markup
}  // namespace th
