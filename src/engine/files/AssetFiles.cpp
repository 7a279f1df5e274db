/*
 * Turns level-file paths into one normal spelling and reads the JSON behind them under the assets
 * root. Normalize works on the text alone and does not touch the disk, while Exists and ReadJson
 * join their path to the root without checking it again, so a path from outside has to pass
 * Normalize first.
 */
#include "engine/files/AssetFiles.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "engine/files/DataFile.h"

namespace th {

bool AssetFiles::Normalize(std::string_view path, std::string& out, std::string& error) const {
  if (path.empty()) {
    error = "empty path";
    return false;
  }
  if (path.find('\\') != std::string_view::npos) {
    error = fmt::format("path '{}' uses backslashes; write '/'", path);
    return false;
  }
  const std::filesystem::path p(path);
  if (p.is_absolute() || p.has_root_path()) {
    error = fmt::format("path '{}' is absolute; level files are named relative to the assets directory", path);
    return false;
  }
  const std::filesystem::path normal = p.lexically_normal();
  // Decided after folding: "a/../../b" becomes "../b" and is refused by its first part, while
  // "a/../b" becomes "b" and passes.
  if (normal.empty() || normal == "." || *normal.begin() == "..") {
    error = fmt::format("path '{}' leaves the assets directory", path);
    return false;
  }
  if (!normal.has_filename()) {
    error = fmt::format("path '{}' names a directory, not a file", path);
    return false;
  }
  out = normal.generic_string();
  return true;
}

bool AssetFiles::Exists(const std::string& path) const {
  std::error_code ec;
  return std::filesystem::is_regular_file(root_ / path, ec);
}

AssetFiles::ReadStatus AssetFiles::ReadJson(const std::string& path, nlohmann::ordered_json& out,
                                            std::string& error) const {
  JsonReadOptions options;
  options.refuseDuplicateKeys = true;
  switch (DataFile::ReadJson(root_ / path, path, DataFile::kLevelFileMaxBytes, out, error, options)) {
    case DataFile::Status::Ok:
      return ReadStatus::Ok;
    case DataFile::Status::NotFound:
      // The message so far names only the relative path; the root shows where it was looked for.
      error += fmt::format(" in {}", root_.string());
      return ReadStatus::NotFound;
    case DataFile::Status::Unreadable:
      return ReadStatus::Unreadable;
    case DataFile::Status::Syntax:
      break;
  }
  return ReadStatus::Syntax;
}

}  // namespace th
