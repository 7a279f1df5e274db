#pragma once
// Reading data that comes from outside the program: level files, saves,
// input scripts. A file is read only when it is a regular file no larger than
// the caller's limit, so a FIFO cannot block the game and /dev/zero cannot
// fill its memory. JSON is parsed to a bounded depth and every failure of the
// parser becomes a message naming the file and the line and column.
#include <cstddef>
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace th {

struct JsonReadOptions {
  // Deeper documents are refused: nothing we read nests more than a handful.
  int maxDepth = 128;
  // A key given twice in one object, which JSON libraries silently resolve.
  bool refuseDuplicateKeys = false;
};

class DataFile {
 public:
  // Size limits, generous for what each kind of file really holds.
  static constexpr std::size_t kLevelFileMaxBytes = 16u << 20;  // scenes, prefabs, build lists, assets
  static constexpr std::size_t kScriptMaxBytes = 4u << 20;
  static constexpr std::size_t kSaveMaxBytes = 1u << 20;
  static constexpr int kMaxJsonDepth = JsonReadOptions{}.maxDepth;

  enum class Status { Ok, NotFound, Unreadable, Syntax };

  using JsonOptions = JsonReadOptions;

  // Reads the whole file into `text`. `name` is how messages call the file.
  // Fails (NotFound or Unreadable) with error "<name>: <why>".
  static Status Read(const std::filesystem::path& path, std::string_view name, std::size_t maxBytes, std::string& text,
                     std::string& error);

  // Parses JSON text that came from `name`. On failure `out` is untouched and
  // error is "<name>:<line>:<column>: <why>".
  static bool ParseJson(std::string_view text, std::string_view name, nlohmann::json& out, std::string& error,
                        const JsonOptions& options = {});
  static bool ParseJson(std::string_view text, std::string_view name, nlohmann::ordered_json& out, std::string& error,
                        const JsonOptions& options = {});

  // Read, then ParseJson (a parse failure is Status::Syntax).
  static Status ReadJson(const std::filesystem::path& path, std::string_view name, std::size_t maxBytes,
                         nlohmann::json& out, std::string& error, const JsonOptions& options = {});
  static Status ReadJson(const std::filesystem::path& path, std::string_view name, std::size_t maxBytes,
                         nlohmann::ordered_json& out, std::string& error, const JsonOptions& options = {});
};

}  // namespace th
