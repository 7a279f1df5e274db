/*
 * Turns the world's off-screen markers and collected UI elements into ImGui draw commands. Draw
 * adds the markers first, then walks the elements in the order the UI system returns them, adding
 * each one's image and then its label. Positions arrive in pixels with y pointing up, and are
 * flipped and scaled to ImGui's points as they are emitted. When LoadFonts has not supplied a
 * font, text uses ImGui's current one.
 */
#include "app/UiPainter.h"

#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "app/GlTextures.h"
#include "engine/UISystem.h"
#include "platform/Camera.h"
#include "platform/Canvas.h"
#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/OffscreenIndicator.h"
#include "platform/Scene.h"
#include "platform/Sprites.h"
#include "platform/Text.h"
#include "platform/Transform.h"
#include "platform/UI.h"

namespace th {

namespace {

const char* const kUiFontDirs[] = {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu",
                                   "/usr/share/fonts/TTF"};

std::string UiFindFont(const char* file) {
  for (const char* dir : kUiFontDirs) {
    const std::filesystem::path p = std::filesystem::path(dir) / file;
    // With an error code the check does not throw; a folder that cannot be read counts as no
    // match.
    std::error_code ec;
    if (std::filesystem::is_regular_file(p, ec)) return p.string();
  }
  return {};
}

// Fades by multiplying alphas: a colour at 0.8 in a group at 0.5 is drawn at 0.4.
ImU32 UiColour(const Color& c, float alpha) {
  return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, std::clamp(c.a * alpha, 0.0f, 1.0f)));
}

// Scale of the element inside its canvas: local scales multiply down the
// tree and size the labels with their panels (a panel that pops in).
float UiInheritedScale(const GameObject& obj) {
  std::vector<const Transform*> chain;
  size_t rootCanvas = 0;
  for (const Transform* t = &obj.transform(); t; t = t->parent()) {
    // The last match on the way up wins, so the index ends at the outermost canvas and nested
    // canvases count as ordinary elements. For a label in a panel in a canvas it is 2, and label
    // and panel scales of 0.5 and 0.8 give 0.4.
    if (t->gameObject().GetComponent<Canvas>()) rootCanvas = chain.size();
    chain.push_back(t);
  }
  // The root canvas itself covers the screen, whatever its scale.
  float scale = 1;
  // The absolute value keeps a mirrored element's text size positive. With no canvas above, or on
  // the root canvas itself, the loop does not run and the scale stays 1.
  for (size_t i = 0; i < rootCanvas; ++i) scale *= std::abs(chain[i]->localScale().y);
  return scale;
}

}  // namespace

bool UiPainter::LoadFonts(std::string& error) {
  ImGuiIO& io = ImGui::GetIO();
  const std::string regular = UiFindFont("DejaVuSans.ttf");
  if (regular.empty()) {
    error = "DejaVuSans.ttf not found (install fonts-dejavu-core); labels use the built-in font";
    return false;
  }
  ImFontConfig config;
  config.OversampleH = 2;
  config.OversampleV = 2;
  // Latin with its supplements: names, prices and signs such as the euro.
  static const ImWchar ranges[] = {0x0020, 0x024F, 0x2000, 0x206F, 0x20A0, 0x20CF, 0x2190, 0x21FF, 0};
  // ImGui keeps the pointer to the ranges and reads them when the atlas is built, so the array has
  // to be static.
  regular_ = io.Fonts->AddFontFromFileTTF(regular.c_str(), kFontPixels, &config, ranges);
  if (!regular_) {
    error = regular + ": cannot be loaded as a font";
    return false;
  }
  return true;
}

void UiPainter::Draw(ImDrawList& list, int width, int height, float pointsPerPixel) {
  DrawIndicators(list, width, height, pointsPerPixel);
  UISystem* ui = UISystem::Current();
  if (!ui) return;
  const float canvasScale = UI::CanvasScale(width, height);
  // Flipping y swaps the corners: the rectangle's max.y becomes ImGui's min.y. In a window 1000
  // pixels high at 0.5 points per pixel, y from 700 to 900 becomes 50 to 150.
  auto toImGui = [&](const UIRect& r, ImVec2& min, ImVec2& max) {
    min = ImVec2(r.min.x * pointsPerPixel, (static_cast<float>(height) - r.max.y) * pointsPerPixel);
    max = ImVec2(r.max.x * pointsPerPixel, (static_cast<float>(height) - r.min.y) * pointsPerPixel);
  };
  for (const UISystem::Element& e : ui->Collect()) {
    const float alpha = e.groups.alpha;
    if (alpha <= 0) continue;
    ImVec2 min, max;
    toImGui(e.rect, min, max);
    if (const Image* image = e.object->GetComponent<Image>(); image && image->enabled()) {
      const ImU32 colour = UiColour(image->color, alpha);
      const SpriteSource source = Sprites::Resolve(image->sprite);
      if (source.kind == SpriteSource::Kind::None ||
          (source.kind == SpriteSource::Kind::Shape && source.shape == SpriteShape::Rect)) {
        list.AddRectFilled(min, max, colour);
      } else if (source.kind == SpriteSource::Kind::Shape && source.shape == SpriteShape::RoundedRect) {
        // A quarter of the shorter side: a box of 200 by 80 gets corners of 20.
        const float rounding = 0.25f * std::min(max.x - min.x, max.y - min.y);
        list.AddRectFilled(min, max, colour, rounding);
      } else {
        // The remaining shapes and the image files are textures. Their v = 1 edge goes to the top
        // of the box, the reverse of ImGui's default.
        const GLuint texture = textures_.Sprite(image->sprite);
        list.AddImage(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(texture)), min, max, ImVec2(0, 1),
                      ImVec2(1, 0), colour);
      }
    }
    // Added after the image, so a label on the same element lands on top of it.
    if (const Text* text = e.object->GetComponent<Text>(); text && text->enabled())
      DrawText(list, *text, e.rect, alpha, canvasScale * UiInheritedScale(*e.object), height, pointsPerPixel);
  }
}

void UiPainter::DrawIndicators(ImDrawList& list, int width, int height, float pointsPerPixel) {
  const std::vector<OffscreenIndicator*> indicators = Scene::FindAll<OffscreenIndicator>();
  if (indicators.empty()) return;
  const Camera* camera = Camera::Main();
  if (!camera) return;
  ImFont* font = regular_ ? regular_ : ImGui::GetFont();
  const float scale = UI::CanvasScale(width, height);
  auto toImGui = [&](Vec2 p) {
    return ImVec2(p.x * pointsPerPixel, (static_cast<float>(height) - p.y) * pointsPerPixel);
  };
  for (const OffscreenIndicator* indicator : indicators) {
    const OffscreenPlacement at = indicator->Placement(*camera);
    if (!at.shown) continue;
    const ImU32 colour = UiColour(indicator->color, 1);
    if (at.offScreen) {
      // A disc with an arrow on its rim pointing at the object.
      const float radius = 0.5f * indicator->markerSize * scale;
      // This is the direction turned by a quarter turn. With a unit direction and a radius of 20,
      // the tip lies 30 from the centre and the base corners 12 forward and 14 to each side. That
      // is about 18.4 out, inside the disc, so no gap shows.
      const Vec2 side(-at.direction.y, at.direction.x);
      const Vec2 tip = at.position + at.direction * (radius * 1.5f);
      const Vec2 left = at.position + at.direction * (radius * 0.6f) + side * (radius * 0.7f);
      const Vec2 right = at.position + at.direction * (radius * 0.6f) - side * (radius * 0.7f);
      list.AddCircleFilled(toImGui(at.position), radius * pointsPerPixel, colour, 24);
      list.AddTriangleFilled(toImGui(tip), toImGui(left), toImGui(right), colour);
      const float bang = radius * 1.3f * pointsPerPixel;
      const ImVec2 extent = font->CalcTextSizeA(bang, FLT_MAX, 0, "!");
      const ImVec2 centre = toImGui(at.position);
      list.AddText(font, bang, ImVec2(centre.x - extent.x * 0.5f, centre.y - extent.y * 0.5f),
                   IM_COL32(255, 255, 255, 255), "!");
    }
    // Not tied to offScreen, so a description can be drawn without the disc.
    if (at.showText) {
      const float size = 40 * scale * pointsPerPixel;
      const char* text = indicator->descriptionText.c_str();
      const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0, text);
      const ImVec2 centre = toImGui(at.textPosition);
      list.AddText(font, size, ImVec2(centre.x - extent.x * 0.5f, centre.y - extent.y * 0.5f), colour, text);
    }
  }
}

void UiPainter::DrawText(ImDrawList& list, const Text& text, const UIRect& rect, float alpha, float scale, int height,
                         float pointsPerPixel) {
  ImFont* font = regular_ ? regular_ : ImGui::GetFont();
  const std::string content = text.PlainText();
  if (content.empty()) return;
  const float size = text.fontSize * scale * pointsPerPixel;
  // A panel scaled to 0 ends here, before a zero size reaches the font scale and the wrapping.
  if (size < 1) return;
  ImVec2 min, max;
  min = ImVec2(rect.min.x * pointsPerPixel, (static_cast<float>(height) - rect.max.y) * pointsPerPixel);
  max = ImVec2(rect.max.x * pointsPerPixel, (static_cast<float>(height) - rect.min.y) * pointsPerPixel);
  const float boxWidth = std::max(max.x - min.x, 1.0f);

  // Lines broken at the box width, each placed by the alignment.
  struct Line {
    const char* begin;
    const char* end;
    float width;
  };
  std::vector<Line> lines;
  const char* s = content.c_str();
  const char* end = s + content.size();
  // The wrap call takes a scale, not a size: 32 points with a 64-pixel font is 0.5.
  const float fontScale = size / font->FontSize;
  while (s < end) {
    const char* lineEnd = font->CalcWordWrapPositionA(fontScale, s, end, boxWidth);
    if (lineEnd == s) lineEnd = s + 1;  // a word wider than the box still moves on
    const char* cut = lineEnd;
    // The wrap position can lie beyond a newline, so the first newline found ends the line early.
    for (const char* p = s; p < lineEnd; ++p)
      if (*p == '\n') {
        cut = p;
        break;
      }
    const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0, s, cut);
    lines.push_back({s, cut, extent.x});
    s = cut;
    // Drops the spaces at a break but at most one newline, so blank lines survive: "a", two
    // newlines and "b" give three lines, the middle one empty. Stepping over that newline is also
    // what moves the outer loop past an empty line.
    while (s < end && (*s == ' ' || *s == '\n')) {
      const bool newline = *s == '\n';
      ++s;
      if (newline) break;
    }
  }
  const float lineHeight = size;
  const float blockHeight = lineHeight * static_cast<float>(lines.size());
  const int a = static_cast<int>(text.alignment);
  // The alignment counts row by row: 5 gives column 2 and row 1, right-aligned and centred
  // vertically.
  const int column = a % 3, row = a / 3;  // 0 left/top, 1 centre, 2 right/bottom
  // Three lines of 20 centred in a box from 100 to 200 start at 120. A block taller than its box
  // spills out, since nothing clips it here.
  float y = row == 0 ? min.y : row == 1 ? (min.y + max.y - blockHeight) * 0.5f : max.y - blockHeight;
  const ImU32 colour = UiColour(text.color, alpha);
  for (const Line& line : lines) {
    const float x = column == 0 ? min.x : column == 1 ? (min.x + max.x - line.width) * 0.5f : max.x - line.width;
    list.AddText(font, size, ImVec2(x, y), colour, line.begin, line.end);
    y += lineHeight;
  }
}

}  // namespace th
