/*
 * Turns a sprite name into a built-in shape, an image path or an error with its reason. Only the
 * text is examined, so a path to a missing image still resolves as a File.
 */
#include "platform/Sprites.h"

#include <filesystem>

namespace th::Sprites {

SpriteSource Resolve(std::string_view name) {
  SpriteSource out;
  if (name.empty()) return out;
  auto invalid = [&](const std::string& why) {
    out.kind = SpriteSource::Kind::Invalid;
    out.error = "sprite '" + std::string(name) + "': " + why;
    return out;
  };
  if (name.starts_with("shape:")) {
    const std::string_view shape = name.substr(6);
    out.kind = SpriteSource::Kind::Shape;
    if (shape == "rect")
      out.shape = SpriteShape::Rect;
    else if (shape == "rounded")
      out.shape = SpriteShape::RoundedRect;
    else if (shape == "circle")
      out.shape = SpriteShape::Circle;
    else
      return invalid("unknown shape (known: rect, rounded, circle)");
    return out;
  }
  if (name.find('\\') != std::string_view::npos) return invalid("use '/' between folders");
  const std::filesystem::path path{std::string(name)};
  if (path.is_absolute()) return invalid("must be relative to assets/ui/");
  // Compares whole path components, so "a..b" passes while "a/../b" is refused.
  for (const auto& part : path)
    if (part == "..") return invalid("must stay inside assets/ui/");
  // A trailing slash, as in "icons/", leaves the filename empty.
  if (path.filename().empty()) return invalid("names a folder, not an image");
  out.kind = SpriteSource::Kind::File;
  // "icons/star" becomes "icons/star.png"; "icons/star.jpg" keeps its extension.
  out.file = path.has_extension() ? path.generic_string() : path.generic_string() + ".png";
  return out;
}

}  // namespace th::Sprites
