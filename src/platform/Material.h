#pragma once
// How a surface is drawn: a shader kind, a colour, an optional texture and
// named properties. Shared materials are assets, assets/materials/<name>.json
// (format in docs/architecture.md), loaded on first use and shared by every
// renderer that names them: changing one changes them all. A renderer that
// needs its own values takes a copy (MeshRenderer::MaterialCopy).
#include <string>
#include <string_view>

#include "platform/MaterialProperties.h"
#include "platform/Math.h"

namespace th {

enum class ShaderKind {
  Lit,          // directional light and fog
  Unlit,        // colour and texture only, with fog
  Transparent,  // unlit, alpha blended, drawn after opaque surfaces
  Clouds        // blended slices that read "_cloudsPosition" and "_cloudsHeight"
};
// "lit", "unlit", "transparent", "clouds".
const char* ShaderKindName(ShaderKind kind);
bool ShaderKindFromName(std::string_view name, ShaderKind& out);

class Material {
 public:
  // The property whose texture offset moves the main texture unless the asset names another.
  static constexpr const char* kDefaultTextureProperty = "_MainTex";

  Material() = default;
  explicit Material(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }

  ShaderKind shader = ShaderKind::Lit;
  Color color;
  std::string texture;  // image file relative to the assets directory; empty: none
  std::string textureProperty = kDefaultTextureProperty;
  Vec2 textureScale{1, 1};  // repeats of the texture across the surface

  void SetFloat(std::string_view name, float value) { properties_.SetFloat(name, value); }
  float GetFloat(std::string_view name, float fallback = 0) const { return properties_.GetFloat(name, fallback); }
  bool HasFloat(std::string_view name) const { return properties_.HasFloat(name); }
  void SetTextureOffset(std::string_view name, Vec2 offset) { properties_.SetTextureOffset(name, offset); }
  Vec2 GetTextureOffset(std::string_view name) const { return properties_.GetTextureOffset(name); }
  // The offset of the main texture, under textureProperty.
  Vec2 mainTextureOffset() const { return properties_.GetTextureOffset(textureProperty); }

  const MaterialProperties& properties() const { return properties_; }
  MaterialProperties& properties() { return properties_; }

  // The shared material of that name. An unknown or broken one is logged
  // (once per name) and answered with Default(); an empty name is Default().
  static Material& Find(std::string_view name);
  // Null, without a message, when there is no usable asset of that name.
  static Material* FindOrNull(std::string_view name);
  // White and lit.
  static Material& Default();

 private:
  std::string name_;
  MaterialProperties properties_;
};

}  // namespace th
