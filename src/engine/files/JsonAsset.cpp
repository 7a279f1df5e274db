/*
 * Passes JSON reading and parsing on to DataFile, logs the error text when that fails, and reports
 * the outcome as a bool.
 */
#include "engine/files/JsonAsset.h"

#include <nlohmann/json.hpp>

#include "engine/files/DataFile.h"
#include "platform/Assets.h"
#include "platform/Log.h"

namespace th {

bool JsonAsset::Read(std::string_view assetPath, nlohmann::json& out) {
  const std::string path = Assets::Path(assetPath);
  std::string error;
  // The resolved path is given twice, as the file to read and as its name in messages.
  if (DataFile::ReadJson(path, path, DataFile::kLevelFileMaxBytes, out, error) != DataFile::Status::Ok) {
    Log::Error(error);
    return false;
  }
  return true;
}

bool JsonAsset::Parse(std::string_view text, std::string_view source, nlohmann::json& out) {
  std::string error;
  if (!DataFile::ParseJson(text, source, out, error)) {
    Log::Error(error);
    return false;
  }
  return true;
}

}  // namespace th
