#pragma once
// Reading JSON asset files with messages that name the file and the spot.
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace th {

class JsonAsset {
 public:
  // Reads an asset (relative to the assets root unless absolute). On failure
  // logs "<file>: <why>" (with line:column for syntax errors) and returns false.
  static bool Read(std::string_view assetPath, nlohmann::json& out);
  // Parses text that came from `source`; same messages as Read.
  static bool Parse(std::string_view text, std::string_view source, nlohmann::json& out);
};

}  // namespace th
