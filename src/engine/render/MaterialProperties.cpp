/*
 * Stores named floats and texture offsets, plus an optional colour, as overrides for a material.
 * The named values sit in plain vectors searched from the front; setters overwrite an existing
 * name or append a new one, so each name occurs once.
 */
#include "platform/MaterialProperties.h"

namespace th {

namespace {
template <class V>
V* MaterialPropertyFind(std::vector<std::pair<std::string, V>>& list, std::string_view name) {
  for (auto& [n, v] : list)
    if (n == name) return &v;
  return nullptr;
}
template <class V>
const V* MaterialPropertyFind(const std::vector<std::pair<std::string, V>>& list, std::string_view name) {
  for (const auto& [n, v] : list)
    if (n == name) return &v;
  return nullptr;
}
}  // namespace

void MaterialProperties::SetFloat(std::string_view name, float value) {
  if (float* v = MaterialPropertyFind(floats_, name))
    *v = value;
  else
    floats_.emplace_back(std::string(name), value);
}

float MaterialProperties::GetFloat(std::string_view name, float fallback) const {
  const float* v = MaterialPropertyFind(floats_, name);
  return v ? *v : fallback;
}

bool MaterialProperties::HasFloat(std::string_view name) const {
  // Tests the pointer, not the value, so a float stored as 0 still counts as present.
  return MaterialPropertyFind(floats_, name);
}

void MaterialProperties::SetTextureOffset(std::string_view name, Vec2 offset) {
  if (Vec2* v = MaterialPropertyFind(offsets_, name))
    *v = offset;
  else
    offsets_.emplace_back(std::string(name), offset);
}

Vec2 MaterialProperties::GetTextureOffset(std::string_view name) const {
  const Vec2* v = MaterialPropertyFind(offsets_, name);
  return v ? *v : Vec2(0, 0);
}

bool MaterialProperties::HasTextureOffset(std::string_view name) const {
  return MaterialPropertyFind(offsets_, name);
}

// Values here win over those in other; names found only in other survive, and its colour changes
// only if one is set here.
void MaterialProperties::OverrideOnto(MaterialProperties& other) const {
  for (const auto& [n, v] : floats_) other.SetFloat(n, v);
  for (const auto& [n, v] : offsets_) other.SetTextureOffset(n, v);
  if (color_) other.color_ = color_;
}

}  // namespace th
