#pragma once
// Draws the UI layer of the current world through an ImGui draw list, in the
// UI pass's back-to-front order: images as coloured rectangles, rounded
// rectangles, circles or image files, and labels in DejaVu Sans, each faded
// by its canvas groups. Text sizes follow the canvas scale, so the UI keeps
// its proportions at any window size.
//
// Off-screen indicators are drawn first, under the panels: a disc with an
// arrow at the screen edge toward each marked object, and its description.
#include <string>

struct ImDrawList;
struct ImFont;

namespace th {

class GlTextures;
class GameObject;
class Text;
struct UIRect;

class UiPainter {
 public:
  static constexpr float kFontPixels = 64;  // the atlas size; drawn larger or smaller as needed

  explicit UiPainter(GlTextures& textures) : textures_(textures) {}

  // Adds the label fonts to ImGui's atlas (before it is built). False with
  // the reason when no DejaVu Sans file is found; labels then use ImGui's
  // own font.
  bool LoadFonts(std::string& error);
  // Screen size in drawable pixels; `pointsPerPixel` converts to ImGui's
  // display coordinates.
  void Draw(ImDrawList& list, int width, int height, float pointsPerPixel);

 private:
  void DrawIndicators(ImDrawList& list, int width, int height, float pointsPerPixel);
  void DrawText(ImDrawList& list, const Text& text, const UIRect& rect, float alpha, float scale, int height,
                float pointsPerPixel);

  GlTextures& textures_;
  ImFont* regular_ = nullptr;
};

}  // namespace th
