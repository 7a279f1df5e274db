/*
 * Loads the ordered scene list, where an entry's place in the JSON array becomes its build index.
 * A file that cannot be read or has no usable array ends Load at once, while a bad entry is noted
 * and the loop goes on, so one run reports as many problems as it can. The member list is replaced
 * only at the very end, so a failed load leaves the earlier one in use.
 */
#include "engine/files/BuildList.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>
#include <unordered_map>

#include "engine/files/AssetFiles.h"
#include "engine/files/FieldValueParser.h"

namespace th {

bool BuildList::Load(const AssetFiles& files, const std::string& file, std::vector<std::string>& errors) {
  nlohmann::ordered_json doc;
  std::string error;
  if (files.ReadJson(file, doc, error) != AssetFiles::ReadStatus::Ok) {
    errors.push_back(error);
    return false;
  }
  if (!doc.is_object() || !doc.contains("scenes")) {
    errors.push_back(fmt::format("{}: expected an object with a \"scenes\" array", file));
    return false;
  }
  // The caller's vector may already hold errors, so success is judged by growth from here, not by
  // emptiness.
  const size_t before = errors.size();
  for (const auto& [key, value] : doc.items())
    if (key != "scenes") errors.push_back(fmt::format("{}: unknown key \"{}\"", file, key));
  const nlohmann::ordered_json& list = doc["scenes"];
  if (!list.is_array() || list.empty()) {
    errors.push_back(fmt::format("{}: \"scenes\" must be a non-empty array of scene paths", file));
    return false;
  }
  std::vector<std::string> scenes;
  std::unordered_map<std::string, size_t> firstIndex;  // a repeat names the first copy only
  for (size_t i = 0; i < list.size(); ++i) {
    const nlohmann::ordered_json& entry = list[i];
    if (!entry.is_string()) {
      errors.push_back(
          fmt::format("{}: scene {}: expected a path string, got {}", file, i, FieldValueParser::Describe(entry)));
      continue;
    }
    std::string path;
    if (!files.Normalize(entry.get_ref<const std::string&>(), path, error)) {
      errors.push_back(fmt::format("{}: scene {}: {}", file, i, error));
      continue;
    }
    // Compared in normal form: with "a.json" at 0 and "./a.json" at 2, the message says scene 2 is
    // already scene 0.
    if (auto [it, added] = firstIndex.try_emplace(path, i); !added) {
      errors.push_back(fmt::format("{}: scene {}: '{}' is already scene {}", file, i, path, it->second));
      scenes.push_back(std::move(path));
      continue;  // the first copy's checks cover it
    }
    if (!files.Exists(path)) errors.push_back(fmt::format("{}: scene {}: file '{}' not found", file, i, path));
    scenes.push_back(std::move(path));
  }
  if (errors.size() != before) return false;
  scenes_ = std::move(scenes);
  return true;
}

}  // namespace th
