#pragma once
// The engine's side of material assets: parsing and the cache of shared
// materials, keyed by file path so tests that move the assets root get their
// own.
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "platform/Material.h"

namespace th::MaterialLibrary {

// Reads one material asset. False with every problem in `error`, each line
// starting with `source`; `out` is then unspecified.
bool Parse(const nlohmann::json& json, std::string_view source, Material& out, std::string& error);
// Path of the asset of a material name, relative to the assets root; empty
// (with the reason in `error`) for names that could leave materials/.
std::string AssetPath(std::string_view name, std::string& error);
// Forgets every loaded material, so the next Find reads the files again.
// References handed out before dangle: tests and reloads only.
void Clear();

}  // namespace th::MaterialLibrary
