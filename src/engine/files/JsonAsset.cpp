#include "engine/files/JsonAsset.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/Assets.h"
#include "platform/Log.h"

namespace th {

namespace {
// nlohmann reports a byte offset; people read lines and columns.
void JsonAssetLineColumn(std::string_view text, size_t byte, size_t& line, size_t& column) {
  line = 1;
  column = 1;
  const size_t end = std::min(byte, text.size());
  for (size_t i = 0; i + 1 < end; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
}
}  // namespace

bool JsonAsset::Read(std::string_view assetPath, nlohmann::json& out) {
  const std::string path = Assets::Path(assetPath);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Log::Error("{}: cannot open the file", path);
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str(), path, out);
}

bool JsonAsset::Parse(std::string_view text, std::string_view source, nlohmann::json& out) {
  try {
    out = nlohmann::json::parse(text.begin(), text.end());
    return true;
  } catch (const nlohmann::json::parse_error& e) {
    size_t line, column;
    JsonAssetLineColumn(text, e.byte, line, column);
    // The library's text starts with its own prefix; keep only the reason.
    std::string why = e.what();
    if (auto pos = why.find(": "); pos != std::string::npos) why = why.substr(pos + 2);
    Log::Error("{}:{}:{}: not valid JSON: {}", source, line, column, why);
    return false;
  }
}

}  // namespace th
