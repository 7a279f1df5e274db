/*
 * Paints the game's UI into an ImGui draw list: first the off-screen indicators, then each
 * element's image and label in the order UISystem collects them. LoadFonts belongs before the
 * drawing; without its fonts the painter falls back to ImGui's current one. Positions arrive in
 * pixels from the bottom left and are flipped and scaled to ImGui's top-left points. Button tints
 * and text layouts persist between frames in maps keyed by component address, and each entry
 * carries the frame_ number in which it was last used, so Draw can continue fades, reuse layouts
 * and discard what was not drawn.
 */
#include "app/desktop/UiPainter.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "app/desktop/GlTextures.h"
#include "engine/render/TextLayout.h"
#include "engine/ui/UISystem.h"
#include "platform/Button.h"
#include "platform/Camera.h"
#include "platform/Canvas.h"
#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/Input.h"
#include "platform/Markup.h"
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

// Latin-1, dashes, quotes and the euro; bold, for rich-text emphasis, in
// ASCII. Kept short: every glyph costs atlas memory at the label size.
const ImWchar kUiGlyphRanges[] = {0x0020, 0x00FF, 0x2010, 0x2027, 0x20AC, 0x20AC, 0};
// ImGui reads these as inclusive first and last pairs up to the closing 0. It keeps the pointer
// until the atlas is built, so the arrays must outlive LoadFonts.
const ImWchar kUiBoldGlyphRanges[] = {0x0020, 0x007E, 0};

constexpr float kUiItalicSlant = 0.2f;  // horizontal shift per pixel above the baseline

// Multipliers of a button's own image colour, by state.
constexpr Color kUiTintNormal{1, 1, 1, 1};
constexpr Color kUiTintHover{0.96f, 0.96f, 0.96f, 1};
constexpr Color kUiTintPressed{0.78f, 0.78f, 0.78f, 1};
constexpr Color kUiTintDisabled{0.78f, 0.78f, 0.78f, 0.5f};

// The first folder that has the file wins, and an empty string means none does. The error_code
// overload makes an unreadable folder count as a miss instead of throwing.
std::string UiFindFont(const char* file) {
  for (const char* dir : kUiFontDirs) {
    const std::filesystem::path p = std::filesystem::path(dir) / file;
    std::error_code ec;
    if (std::filesystem::is_regular_file(p, ec)) return p.string();
  }
  return {};
}

ImU32 UiColour(const Color& c, float alpha) {
  return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, std::clamp(c.a * alpha, 0.0f, 1.0f)));
}

Color UiMultiply(const Color& a, const Color& b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Stops at the target rather than overshooting: from 0.96 towards 0.78 by 0.1 gives 0.86, then
// 0.78.
float UiTowards(float from, float to, float step) {
  return from < to ? std::min(from + step, to) : std::max(from - step, to);
}

// Scale of the element inside its canvas: local scales multiply down the
// tree and size the labels with their panels (a panel that pops in).
float UiInheritedScale(const GameObject& obj) {
  // The root canvas itself covers the screen, whatever its scale: only the
  // scales below the outermost canvas count.
  float below = 1, scale = 1;
  // `scale` is taken before the canvas's own scale is multiplied in, and each canvas higher up
  // overwrites it, so the outermost one decides. A label at 1 in a panel at 0.5 under a canvas at
  // 2 gives 0.5. With no canvas above, the result is 1.
  for (const Transform* t = &obj.transform(); t; t = t->parent()) {
    if (t->gameObject().GetComponent<Canvas>()) scale = below;
    below *= std::abs(t->localScale().y);
  }
  return scale;
}

// The button a press at the pointer goes to, by the UI pass's own rule.
const Button* UiButtonUnderPointer() {
  // The hit object is often a child, such as a button's label, so the search climbs through the
  // parents to the nearest active, enabled button.
  for (GameObject* hit = UI::ObjectUnderPointer(); hit;) {
    for (const Button* b : hit->GetComponents<Button>())
      if (b->isActiveAndEnabled()) return b;
    Transform* parent = hit->transform().parent();
    hit = parent ? &parent->gameObject() : nullptr;
  }
  return nullptr;
}

}  // namespace

bool UiPainter::LoadFonts(std::string& error) {
  ImGuiIO& io = ImGui::GetIO();
  const std::string regular = UiFindFont("DejaVuSans.ttf");
  // On this failure regular_ stays null, which the drawing methods take as the sign to use ImGui's
  // own font, so a caller can report the error and carry on.
  if (regular.empty()) {
    error = "DejaVuSans.ttf not found (install fonts-dejavu-core); labels use the built-in font";
    return false;
  }
  // No oversampling: labels are drawn at or below the atlas size nearly
  // always, and a quarter of the atlas keeps the game well inside its memory.
  ImFontConfig config;
  config.OversampleH = 1;
  config.OversampleV = 1;
  regular_ = io.Fonts->AddFontFromFileTTF(regular.c_str(), kFontPixels, &config, kUiGlyphRanges);
  if (!regular_) {
    error = regular + ": cannot be loaded as a font";
    return false;
  }
  const std::string bold = UiFindFont("DejaVuSans-Bold.ttf");
  // A missing bold face is no failure: bold_ stays null and DrawText imitates it.
  if (!bold.empty()) bold_ = io.Fonts->AddFontFromFileTTF(bold.c_str(), kFontPixels, &config, kUiBoldGlyphRanges);
  return true;
}

const SpriteSource& UiPainter::SpriteOf(const std::string& name) {
  // Resolving happens once per name; later frames get the stored result.
  if (auto it = sprites_.find(name); it != sprites_.end()) return it->second;
  return sprites_.emplace(name, Sprites::Resolve(name)).first->second;
}

Color UiPainter::ButtonTint(const Button& button, const Button* underPointer, float seconds) {
  Color target = kUiTintNormal;
  if (!button.IsClickable())
    target = kUiTintDisabled;
  else if (&button == underPointer)
    target = Input::PointerHeld() ? kUiTintPressed : kUiTintHover;
  // try_emplace both finds and creates the entry, and `first` tells the two cases apart.
  auto [known, first] = tints_.try_emplace(&button);
  Tint& tint = known->second;
  Color now = target;  // a button seen for the first time starts in its state
  // Fades only continue from the frame just before. A button that was hidden in between takes its
  // target colour at once instead of finishing an old fade.
  if (!first && tint.frame == frame_ - 1) {
    // The step is a share of the full 0 to 1 range, so a channel going from 1 to 0.78 needs only
    // 0.22 of kTintSeconds.
    const float step = seconds / kTintSeconds;
    const Color& was = tint.color;
    now = {UiTowards(was.r, target.r, step), UiTowards(was.g, target.g, step), UiTowards(was.b, target.b, step),
           UiTowards(was.a, target.a, step)};
  }
  tint.color = now;
  tint.frame = frame_;
  return now;
}

void UiPainter::Draw(ImDrawList& list, int width, int height, float pointsPerPixel, float seconds) {
  // Drawn first so that the UI covers the indicators, and ahead of the early return so that they
  // appear even without a UISystem.
  DrawIndicators(list, width, height, pointsPerPixel);
  UISystem* ui = UISystem::Current();
  if (!ui) return;
  const float canvasScale = UI::CanvasScale(width, height);
  const Button* underPointer = UiButtonUnderPointer();
  // Must advance before any tint or layout is touched, since both are stamped with this number and
  // compared with the one before it.
  ++frame_;
  auto toImGui = [&](const UIRect& r, ImVec2& min, ImVec2& max) {
    // The flip swaps the vertical ends: the rectangle's upper edge becomes ImGui's smaller y. At
    // height 960 and 0.5 points per pixel, y from 100 to 200 becomes 380 to 430.
    min = ImVec2(r.min.x * pointsPerPixel, (static_cast<float>(height) - r.max.y) * pointsPerPixel);
    max = ImVec2(r.max.x * pointsPerPixel, (static_cast<float>(height) - r.min.y) * pointsPerPixel);
  };
  for (const UISystem::Element& e : ui->Collect()) {
    const float alpha = e.groups.alpha;
    // A fully transparent element is not stamped either, so its tint and layout are dropped below
    // and start afresh when it shows again.
    if (alpha <= 0) continue;
    ImVec2 min, max;
    toImGui(e.rect, min, max);
    if (const Image* image = e.object->GetComponent<Image>(); image && image->enabled()) {
      Color colour = image->color;
      if (const Button* button = e.object->GetComponent<Button>(); button && button->isActiveAndEnabled())
        colour = UiMultiply(colour, ButtonTint(*button, underPointer, seconds));
      const ImU32 packed = UiColour(colour, alpha);
      const SpriteSource& source = SpriteOf(image->sprite);
      // An image without a sprite is a plain filled rectangle, the same as the Rect shape, and
      // neither needs a texture.
      if (source.kind == SpriteSource::Kind::None ||
          (source.kind == SpriteSource::Kind::Shape && source.shape == SpriteShape::Rect)) {
        list.AddRectFilled(min, max, packed);
      } else if (source.kind == SpriteSource::Kind::Shape && source.shape == SpriteShape::RoundedRect) {
        // A quarter of the shorter side, so corners stay round at any proportion: a 200 by 80
        // panel gets a radius of 20, where a stretched texture would give oval ones.
        const float rounding = 0.25f * std::min(max.x - min.x, max.y - min.y);
        list.AddRectFilled(min, max, packed, rounding);
      } else {
        const GLuint texture = textures_.Sprite(image->sprite);
        // The textures hold their bottom row first, so v runs from 1 at the top to 0 at the bottom
        // to show the picture upright.
        list.AddImage(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(texture)), min, max, ImVec2(0, 1),
                      ImVec2(1, 0), packed);
      }
    }
    // The label comes after the image of the same object so that it lies on top.
    if (const Text* text = e.object->GetComponent<Text>(); text && text->enabled())
      DrawText(list, *text, e.rect, alpha, canvasScale * UiInheritedScale(*e.object), height, pointsPerPixel);
  }
  // Buttons and labels no longer drawn are forgotten.
  std::erase_if(tints_, [this](const auto& entry) { return entry.second.frame != frame_; });
  std::erase_if(layouts_, [this](const auto& entry) { return entry.second.frame != frame_; });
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
      // The direction turned by a quarter, which spreads the arrow's base. For radius 20 pointing
      // right, the tip lies 30 from the centre and the base corners 12 along and 14 to either
      // side. Those corners are about 18.4 from the centre, inside the disc, so no gap shows
      // between disc and arrow.
      const Vec2 side(-at.direction.y, at.direction.x);
      const Vec2 tip = at.position + at.direction * (radius * 1.5f);
      const Vec2 left = at.position + at.direction * (radius * 0.6f) + side * (radius * 0.7f);
      const Vec2 right = at.position + at.direction * (radius * 0.6f) - side * (radius * 0.7f);
      list.AddCircleFilled(toImGui(at.position), radius * pointsPerPixel, colour, 24);
      list.AddTriangleFilled(toImGui(tip), toImGui(left), toImGui(right), colour);
      const float bang = radius * 1.3f * pointsPerPixel;
      // The mark is measured at its drawn size, then moved back by half its extent to centre it on
      // the disc.
      const ImVec2 extent = font->CalcTextSizeA(bang, FLT_MAX, 0, "!");
      const ImVec2 centre = toImGui(at.position);
      list.AddText(font, bang, ImVec2(centre.x - extent.x * 0.5f, centre.y - extent.y * 0.5f),
                   IM_COL32(255, 255, 255, 255), "!");
    }
    if (at.showText) {
      // The size is in canvas units: a canvas scale of 0.5 at one point per pixel gives 20.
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
  if (text.text.empty()) return;
  const float pixels = scale * pointsPerPixel;
  // Skips text that would be under one unit tall, as in a panel scaled to nearly nothing. No
  // layout is stamped, so any earlier one is dropped at the end of Draw.
  if (text.fontSize * pixels < 1) return;
  ImFont* regular = regular_ ? regular_ : ImGui::GetFont();
  // Measuring and drawing both choose the font here; if they differed, the pieces would not fit
  // the places computed for them.
  auto fontFor = [&](const TextRun& run) { return run.bold && bold_ ? bold_ : regular; };
  const ImVec2 min(rect.min.x * pointsPerPixel, (static_cast<float>(height) - rect.max.y) * pointsPerPixel);
  const ImVec2 max(rect.max.x * pointsPerPixel, (static_cast<float>(height) - rect.min.y) * pointsPerPixel);
  // Ascent as a fraction of the font size, so that it can be multiplied by any piece's size. The
  // regular face's value serves bold text too.
  const float ascent = regular->Ascent / regular->FontSize;
  const Vec2 box(max.x - min.x, max.y - min.y);
  auto [entry, first] = layouts_.try_emplace(&text);
  Layout& layout = entry->second;
  // Seen last frame with the same inputs: the same pieces, not laid out again.
  const bool same = !first && layout.frame == frame_ - 1 && layout.text == text.text &&
                    layout.richText == text.richText && layout.color == text.color &&
                    layout.fontSize == text.fontSize && layout.alignment == static_cast<int>(text.alignment) &&
                    layout.box == box && layout.pixels == pixels;
  // Stamped whether or not the layout is reused, otherwise Draw would erase it and the next frame
  // would have to lay the text out again.
  layout.frame = frame_;
  if (!same) {
    layout.text = text.text;
    layout.richText = text.richText;
    layout.color = text.color;
    layout.fontSize = text.fontSize;
    layout.alignment = static_cast<int>(text.alignment);
    layout.box = box;
    layout.pixels = pixels;
    // Plain text becomes a single run without emphasis, so both kinds go through the same
    // placement and drawing.
    layout.runs = text.richText ? Markup::Parse(text.text, text.color, text.fontSize)
                                : std::vector<TextRun>{{text.text, false, false, text.color, text.fontSize}};
    // Pieces refer to runs by index, so the two are always replaced together. The callback
    // measures a range given by its start and end, since a string_view need not end in a zero.
    layout.pieces = TextLayout::Place(
        layout.runs, box, text.alignment, pixels, ascent, [&](std::string_view s, const TextRun& run, float size) {
          return fontFor(run)->CalcTextSizeA(size, FLT_MAX, 0, s.data(), s.data() + s.size()).x;
        });
  }
  const std::vector<TextRun>& runs = layout.runs;
  const std::vector<TextPiece>& pieces = layout.pieces;
  for (const TextPiece& p : pieces) {
    const TextRun& run = runs[p.run];
    ImFont* font = fontFor(run);
    const ImVec2 at(min.x + p.position.x, min.y + p.position.y);
    const ImU32 colour = UiColour(run.color, alpha);
    // Remembered before any glyph is added, so the slant below covers both copies of an imitated
    // bold piece.
    const int firstVertex = list.VtxBuffer.Size;
    list.AddText(font, p.size, at, colour, p.text.data(), p.text.data() + p.text.size());
    // Without the bold face, bold is the regular one drawn twice, a pixel apart.
    if (run.bold && !bold_)
      list.AddText(font, p.size, ImVec2(at.x + std::max(1.0f, p.size / 32), at.y), colour, p.text.data(),
                   p.text.data() + p.text.size());
    if (run.italic) {
      const float baseline = at.y + ascent * p.size;
      // Each vertex moves in proportion to its height above the baseline: 10 above shifts 2 to the
      // right, on the baseline it stays, and descenders move left.
      for (int v = firstVertex; v < list.VtxBuffer.Size; ++v)
        list.VtxBuffer[v].pos.x += (baseline - list.VtxBuffer[v].pos.y) * kUiItalicSlant;
    }
  }
}

}  // namespace th
