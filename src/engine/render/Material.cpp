/*
 * Loads named materials from JSON files and shares one instance per file path. Find and FindOrNull
 * both go through MaterialLoad, which tries the name cache, turns the name into a path, tries the
 * path cache and only then reads and parses the file. Failures are cached as null, and Find turns
 * null into the shared default material. Pointers and references handed out point into the path
 * cache, so they last until MaterialLibrary::Clear.
 */
#include "platform/Material.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/files/JsonAsset.h"
#include "engine/render/MaterialLibrary.h"
#include "platform/Assets.h"
#include "platform/Log.h"

namespace th {

namespace {

constexpr std::array<std::pair<std::string_view, ShaderKind>, 4> kShaderKindNames = {{
    {"lit", ShaderKind::Lit},
    {"unlit", ShaderKind::Unlit},
    {"transparent", ShaderKind::Transparent},
    {"clouds", ShaderKind::Clouds},
}};
// Parse spells out the same keys in its unknown-key message, so a new key has to be added there as
// well.
constexpr std::array<std::string_view, 7> kMaterialKeys = {"shader",       "color",  "texture",       "textureProperty",
                                                           "textureScale", "floats", "textureOffsets"};

struct MaterialCache {
  // Null entries remember names already reported as unusable.
  std::map<std::string, std::unique_ptr<Material>, std::less<>> byPath;
  // Renderers look their materials up every frame: names already resolved
  // under the current assets root skip building the path.
  std::string root;
  // Non-owning: the pointers refer to materials owned by byPath, or are null for names that
  // failed.
  std::map<std::string, Material*, std::less<>> byName;
};
MaterialCache& MaterialCacheStorage() {
  static MaterialCache cache;
  return cache;
}

bool MaterialNumber(const nlohmann::json& v, float& out) {
  if (!v.is_number()) return false;
  out = v.get<float>();
  // Rejects numbers that became infinite on the way to float, such as 1e300. out has been written
  // by then, so callers must not use it after false.
  return std::isfinite(out);
}

// Needs exactly n finite numbers. Parse passes the address of a Vec2's x with n = 2, which relies
// on y following x directly. Earlier elements may already be written when a later one fails.
bool MaterialFloats(const nlohmann::json& v, int n, float* out) {
  if (!v.is_array() || static_cast<int>(v.size()) != n) return false;
  for (int i = 0; i < n; ++i)
    if (!MaterialNumber(v[static_cast<size_t>(i)], out[i])) return false;
  return true;
}

int MaterialHex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool MaterialColour(const nlohmann::json& v, Color& out) {
  // Alpha starts at 1, so three-component and \"#rrggbb\" colours are opaque. Values gather here
  // first, which leaves out untouched on failure.
  float c[4] = {1, 1, 1, 1};
  if (v.is_string()) {
    const std::string& s = v.get_ref<const std::string&>();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    // i walks the digit pairs after the '#' and k the channels: \"#ff8000\" gives 255/255 = 1,
    // 128/255 = about 0.502, and 0.
    for (size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
      const int hi = MaterialHex(s[i]), lo = MaterialHex(s[i + 1]);
      if (hi < 0 || lo < 0) return false;
      c[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
  } else {
    if (!v.is_array() || (v.size() != 3 && v.size() != 4)) return false;
    for (size_t i = 0; i < v.size(); ++i)
      if (!MaterialNumber(v[i], c[i]) || c[i] < 0 || c[i] > 1) return false;
  }
  out = Color{c[0], c[1], c[2], c[3]};
  return true;
}

// With quiet set, a bad name or a missing file returns null without a log line or a cache entry,
// so a later Find can still report it. A file that exists but does not parse is logged and cached
// in either mode.
Material* MaterialLoad(std::string_view name, bool quiet) {
  MaterialCache& cache = MaterialCacheStorage();
  if (cache.root != Assets::Root()) {
    cache.root = Assets::Root();
    // The same name means another file under a new root. byPath can stay, so going back to an
    // earlier root finds the materials already loaded there.
    cache.byName.clear();
  }
  if (auto it = cache.byName.find(name); it != cache.byName.end()) return it->second;
  std::string error;
  const std::string relative = MaterialLibrary::AssetPath(name, error);
  if (relative.empty()) {
    if (quiet) return nullptr;
    Log::Error("material \"{}\": {}", name, error);
    cache.byName.emplace(std::string(name), nullptr);
    return nullptr;
  }
  const std::string path = Assets::Path(relative);
  if (auto it = cache.byPath.find(path); it != cache.byPath.end()) {
    cache.byName.emplace(std::string(name), it->second.get());
    return it->second.get();
  }

  // Anything there goes to the reader, which names a FIFO or a directory as such.
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    if (quiet) return nullptr;  // not remembered: FindOrNull stays silent, a later Find reports it
    Log::Error("material \"{}\": no file {}", name, path);
    // The null entry lasts until Clear: a file created afterwards is not noticed by later lookups
    // under this root.
    cache.byPath.emplace(path, nullptr);
    cache.byName.emplace(std::string(name), nullptr);
    return nullptr;
  }
  nlohmann::json json;
  auto material = std::make_unique<Material>(std::string(name));
  if (!JsonAsset::Read(relative, json)) {
    material.reset();
  } else if (!MaterialLibrary::Parse(json, path, *material, error)) {
    Log::Error(error);
    material.reset();
  }
  // Taken before the move below, which leaves material empty. It is null after a failed read or
  // parse, and that null is cached too.
  Material* result = material.get();
  cache.byPath.emplace(path, std::move(material));
  cache.byName.emplace(std::string(name), result);
  return result;
}

}  // namespace

const char* ShaderKindName(ShaderKind kind) {
  for (const auto& [n, k] : kShaderKindNames)
    if (k == kind) return n.data();
  return "?";
}

bool ShaderKindFromName(std::string_view name, ShaderKind& out) {
  for (const auto& [n, k] : kShaderKindNames)
    if (n == name) {
      out = k;
      return true;
    }
  return false;
}

Material& Material::Default() {
  // One mutable instance serves every caller, so a change made through one reference shows
  // wherever the default is used.
  static Material material("Default");
  return material;
}

Material& Material::Find(std::string_view name) {
  if (name.empty() || name == "Default") return Default();
  Material* m = MaterialLoad(name, false);
  return m ? *m : Default();
}

Material* Material::FindOrNull(std::string_view name) {
  // Null means a named material could not be loaded; an empty name counts as the default and never
  // gives null.
  if (name.empty() || name == "Default") return &Default();
  return MaterialLoad(name, true);
}

namespace MaterialLibrary {

std::string AssetPath(std::string_view name, std::string& error) {
  const std::filesystem::path p(name);
  if (name.empty() || p.is_absolute() || p.has_root_name()) {
    error = "a material name is a path below materials/, without \".json\"";
    return {};
  }
  // Compares whole path components, so \"a..b\" passes while \"a/../b\" is refused. A name such as
  // \"props/crate\" becomes \"materials/props/crate.json\".
  for (const auto& part : p)
    if (part == "..") {
      error = "a material name may not contain \"..\"";
      return {};
    }
  return fmt::format("materials/{}.json", name);
}

// Fills out key by key and keeps going after a problem, so one run reports every mistake. Absent
// keys leave out's existing values alone. MaterialLoad discards the half-filled material when this
// returns false.
bool Parse(const nlohmann::json& json, std::string_view source, Material& out, std::string& error) {
  std::vector<std::string> problems;
  auto problem = [&](std::string text) { problems.push_back(fmt::format("{}: {}", source, text)); };
  if (!json.is_object()) {
    error = fmt::format("{}: a material is a JSON object", source);
    return false;
  }
  for (const auto& [key, value] : json.items()) {
    bool known = false;
    for (std::string_view k : kMaterialKeys) known = known || k == key;
    if (!known)
      problem(
          fmt::format("unknown key \"{}\" (expected shader, color, texture, textureProperty, "
                      "textureScale, floats, textureOffsets)",
                      key));
  }
  if (auto it = json.find("shader"); it != json.end()) {
    if (!it->is_string() || !ShaderKindFromName(it->get<std::string>(), out.shader))
      problem(
          fmt::format("\"shader\" must be one of \"lit\", \"unlit\", \"transparent\", \"clouds\", not {}", it->dump()));
  }
  if (auto it = json.find("color"); it != json.end()) {
    if (!MaterialColour(*it, out.color))
      problem(fmt::format("\"color\" must be [r, g, b], [r, g, b, a] (0 to 1) or \"#rrggbb\", not {}", it->dump()));
  }
  if (auto it = json.find("texture"); it != json.end()) {
    if (!it->is_string()) {
      problem(fmt::format("\"texture\" must be a file name, not {}", it->dump()));
    } else {
      out.texture = it->get<std::string>();
      std::error_code ec;
      // An empty string is accepted without a file check. The error_code overload makes a failing
      // file query count as not found instead of throwing.
      if (!out.texture.empty() && !std::filesystem::is_regular_file(Assets::Path(out.texture), ec))
        problem(fmt::format("texture \"{}\" not found (looked for {})", out.texture, Assets::Path(out.texture)));
    }
  }
  if (auto it = json.find("textureProperty"); it != json.end()) {
    if (!it->is_string() || it->get_ref<const std::string&>().empty())
      problem(fmt::format("\"textureProperty\" must be a property name, not {}", it->dump()));
    else
      out.textureProperty = it->get<std::string>();
  }
  if (auto it = json.find("textureScale"); it != json.end()) {
    if (!MaterialFloats(*it, 2, &out.textureScale.x))
      problem(fmt::format("\"textureScale\" must be [x, y], not {}", it->dump()));
  }
  if (auto it = json.find("floats"); it != json.end()) {
    if (!it->is_object()) {
      problem(fmt::format("\"floats\" must map names to numbers, not {}", it->dump()));
    } else {
      for (const auto& [name, v] : it->items()) {
        float f = 0;
        if (MaterialNumber(v, f))
          out.SetFloat(name, f);
        else
          problem(fmt::format("float \"{}\" must be a number, not {}", name, v.dump()));
      }
    }
  }
  if (auto it = json.find("textureOffsets"); it != json.end()) {
    if (!it->is_object()) {
      problem(fmt::format("\"textureOffsets\" must map names to [x, y], not {}", it->dump()));
    } else {
      for (const auto& [name, v] : it->items()) {
        Vec2 offset;
        if (MaterialFloats(v, 2, &offset.x))
          out.SetTextureOffset(name, offset);
        else
          problem(fmt::format("texture offset \"{}\" must be [x, y], not {}", name, v.dump()));
      }
    }
  }
  if (problems.empty()) return true;
  error.clear();
  // One problem per line, with no trailing newline.
  for (size_t i = 0; i < problems.size(); ++i) error += (i ? "\n" : "") + problems[i];
  return false;
}

void Clear() {
  // The name entries point into byPath, so both maps have to be emptied together.
  MaterialCacheStorage().byName.clear();
  MaterialCacheStorage().byPath.clear();
}

}  // namespace MaterialLibrary
}  // namespace th
