#pragma once
// Level files inside one assets directory: paths are written relative to it
// with forward slashes, and none may leave it.
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace th {

class AssetFiles {
 public:
  enum class ReadStatus { Ok, NotFound, Unreadable, Syntax };

  explicit AssetFiles(std::filesystem::path root) : root_(std::move(root)) {}

  const std::filesystem::path& root() const { return root_; }

  // Normal form of a level-file path ("scenes/./a.json" -> "scenes/a.json").
  // False, with the reason in error, for empty, absolute or escaping paths.
  bool Normalize(std::string_view path, std::string& out, std::string& error) const;

  // Reads and strictly parses a normalized path. On failure, error is a full
  // message starting with the path (and line:column for syntax errors).
  ReadStatus ReadJson(const std::string& path, nlohmann::ordered_json& out, std::string& error) const;

  bool Exists(const std::string& path) const;

 private:
  std::filesystem::path root_;
};

}  // namespace th
