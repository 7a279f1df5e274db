#pragma once
// Draws the UI layer of the current world through an ImGui draw list, in the
// UI pass's back-to-front order: images as coloured rectangles, rounded
// rectangles, circles or image files, and labels in DejaVu Sans (bold from
// DejaVu Sans Bold, italics slanted), each faded by its canvas groups. Text
// sizes follow the canvas scale, so the UI keeps its proportions at any
// window size.
//
// A button tints its own image by its state: a little lighter under the
// mouse, darker while pressed, darker and half transparent while it cannot be
// clicked (its panel fading in or out); tints ease over a tenth of a second.
//
// Off-screen indicators are drawn first, under the panels: a disc with an
// arrow at the screen edge toward each marked object, and its description.
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/TextLayout.h"
#include "platform/Markup.h"
#include "platform/Math.h"
#include "platform/Sprites.h"

struct ImDrawList;
struct ImFont;

namespace th {

class Button;
class GlTextures;
class GameObject;
class Text;
struct UIRect;

class UiPainter {
 public:
  static constexpr float kFontPixels = 64;  // the atlas size; drawn larger or smaller as needed
  static constexpr float kTintSeconds = 0.1f;

  explicit UiPainter(GlTextures& textures) : textures_(textures) {}

  // Adds the label fonts to ImGui's atlas (before it is built). False with
  // the reason when no DejaVu Sans file is found; labels then use ImGui's
  // own font, bold ones drawn twice.
  bool LoadFonts(std::string& error);
  // Screen size in drawable pixels; `pointsPerPixel` converts to ImGui's
  // display coordinates; `seconds` since the last draw, unscaled.
  void Draw(ImDrawList& list, int width, int height, float pointsPerPixel, float seconds);

 private:
  void DrawIndicators(ImDrawList& list, int width, int height, float pointsPerPixel);
  void DrawText(ImDrawList& list, const Text& text, const UIRect& rect, float alpha, float scale, int height,
                float pointsPerPixel);
  // Resolved once per name: resolving builds a path.
  const SpriteSource& SpriteOf(const std::string& name);
  Color ButtonTint(const Button& button, const Button* underPointer, float seconds);

  GlTextures& textures_;
  ImFont* regular_ = nullptr;
  ImFont* bold_ = nullptr;
  // Kept from frame to frame, so a steady frame allocates nothing; entries
  // not drawn in a frame are dropped at its end.
  struct Tint {
    Color color;
    long frame = 0;
  };
  // A label's layout, made again only when what it is laid out from changes.
  struct Layout {
    std::string text;
    bool richText = false;
    Color color;
    float fontSize = 0;
    int alignment = 0;
    Vec2 box{0, 0};
    float pixels = 0;
    std::vector<TextRun> runs;
    std::vector<TextPiece> pieces;  // views into runs
    long frame = 0;
  };
  std::unordered_map<const Button*, Tint> tints_;
  std::unordered_map<const Text*, Layout> layouts_;
  long frame_ = 0;
  std::map<std::string, SpriteSource, std::less<>> sprites_;
};

}  // namespace th
