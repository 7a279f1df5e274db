#include "engine/files/JsonFileStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "platform/Log.h"

namespace th {
namespace fs = std::filesystem;

namespace {

std::string PrefsErrno() { return std::strerror(errno); }

nlohmann::json PrefsFloatToJson(float v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  return static_cast<double>(v);
}

// Empty optional when `j` is not something PrefsFloatToJson writes.
std::optional<float> PrefsFloatFromJson(const nlohmann::json& j) {
  if (j.is_string()) {
    const auto& s = j.get_ref<const std::string&>();
    if (s == "NaN") return std::numeric_limits<float>::quiet_NaN();
    if (s == "Infinity") return std::numeric_limits<float>::infinity();
    if (s == "-Infinity") return -std::numeric_limits<float>::infinity();
    return std::nullopt;
  }
  if (!j.is_number()) return std::nullopt;
  double d = j.get<double>();
  if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return std::nullopt;
  return static_cast<float>(d);
}

std::optional<int> PrefsIntFromJson(const nlohmann::json& j) {
  if (j.is_number_unsigned()) {
    auto u = j.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
    return static_cast<int>(u);
  }
  if (j.is_number_integer()) {
    auto i = j.get<std::int64_t>();
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(i);
  }
  return std::nullopt;
}

std::string PrefsQuote(const std::string& key) { return nlohmann::json(key).dump(); }

// Fills `out` from a parsed document, or returns what is wrong with it.
std::string PrefsReadDocument(const nlohmann::json& doc, MemoryStore::Table& out) {
  if (!doc.is_object())
    return std::string("expected an object with \"ints\" and \"floats\", found ") + doc.type_name();
  for (const auto& [section, body] : doc.items()) {
    bool ints = section == "ints";
    if (!ints && section != "floats")
      return "unknown entry " + PrefsQuote(section) + " (expected only \"ints\" and \"floats\")";
    if (!body.is_object())
      return PrefsQuote(section) + " should be an object, found " + body.type_name();
    for (const auto& [key, value] : body.items()) {
      std::string where = PrefsQuote(section) + "." + PrefsQuote(key);
      if (out.find(key) != out.end()) return where + ": key is stored both as an int and as a float";
      if (ints) {
        std::optional<int> v = PrefsIntFromJson(value);
        if (!v) return where + ": expected a whole number in 32-bit range, found " + value.dump();
        out.emplace(key, *v);
      } else {
        std::optional<float> v = PrefsFloatFromJson(value);
        if (!v) return where + ": expected a number in float range, found " + value.dump();
        out.emplace(key, *v);
      }
    }
  }
  return {};
}

bool PrefsWriteAll(int fd, const std::string& text) {
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

JsonFileStore::JsonFileStore(const fs::path& directory) : path_(directory / kFileName) { Load(); }

fs::path JsonFileStore::tempPath() const {
  fs::path p = path_;
  p += ".tmp";
  return p;
}

void JsonFileStore::Load() {
  std::error_code ec;
  fs::file_status st = fs::status(path_, ec);
  if (!fs::exists(st)) {
    // Missing (or its directory is): a fresh install. Other errors, such as a
    // directory we may not search, surface when reading or saving.
    if (!ec || ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory)
      return;
  }
  if (fs::is_directory(st)) {
    SetAside("is a directory, not a file");
    return;
  }
  std::ifstream in(path_, std::ios::binary);
  if (!in) {
    SetAside("cannot be opened: " + PrefsErrno());
    return;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    SetAside("cannot be read: " + PrefsErrno());
    return;
  }
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(text.str());
  } catch (const nlohmann::json::parse_error& e) {
    // Drop the library's "[json.exception.parse_error.101] " tag; the position
    // and reason follow it.
    std::string what = e.what();
    if (what.starts_with("[json.exception")) {
      auto end = what.find("] ");
      if (end != std::string::npos) what.erase(0, end + 2);
    }
    SetAside(what);
    return;
  }
  MemoryStore::Table table;
  std::string problem = PrefsReadDocument(doc, table);
  if (!problem.empty()) {
    SetAside(problem);
    return;
  }
  values_.Replace(std::move(table));
  values_.Save();  // what is in memory now matches the disk
}

void JsonFileStore::SetAside(const std::string& reason) {
  auto now = std::chrono::duration_cast<std::chrono::seconds>(
                 std::chrono::system_clock::now().time_since_epoch())
                 .count();
  fs::path base = path_;
  base += ".corrupt-" + std::to_string(now);
  fs::path target = base;
  std::error_code ec;
  for (int n = 2; fs::exists(fs::symlink_status(target, ec)); ++n) {
    target = base;
    target += "-" + std::to_string(n);
  }
  fs::rename(path_, target, ec);
  if (ec) {
    blockedByBadFile_ = true;
    Log::Error("store: {}: {}; could not move it aside ({}), so it will not be saved over; "
               "starting from defaults",
               path_.string(), reason, ec.message());
    return;
  }
  keptCorrupt_ = target;
  Log::Error("store: {}: {}; kept it as {} and starting from defaults", path_.string(), reason,
             target.string());
}

int JsonFileStore::GetInt(std::string_view key, int def) const { return values_.GetInt(key, def); }
float JsonFileStore::GetFloat(std::string_view key, float def) const {
  return values_.GetFloat(key, def);
}
void JsonFileStore::SetInt(std::string_view key, int value) { values_.SetInt(key, value); }
void JsonFileStore::SetFloat(std::string_view key, float value) { values_.SetFloat(key, value); }
bool JsonFileStore::HasKey(std::string_view key) const { return values_.HasKey(key); }
void JsonFileStore::DeleteKey(std::string_view key) { values_.DeleteKey(key); }
void JsonFileStore::DeleteAll() { values_.DeleteAll(); }

bool JsonFileStore::Save() {
  if (blockedByBadFile_) {
    Log::Error("store: not saving over {}: it holds unreadable data that could not be moved aside",
               path_.string());
    return false;
  }
  nlohmann::json ints = nlohmann::json::object();
  nlohmann::json floats = nlohmann::json::object();
  for (const auto& [key, value] : values_.values()) {
    if (const int* i = std::get_if<int>(&value))
      ints[key] = *i;
    else
      floats[key] = PrefsFloatToJson(std::get<float>(value));
  }
  std::string text;
  try {
    text = nlohmann::json{{"ints", ints}, {"floats", floats}}.dump(2) + "\n";
  } catch (const nlohmann::json::exception& e) {
    Log::Error("store: cannot save {}: {}", path_.string(), e.what());
    return false;
  }

  const fs::path tmp = tempPath();
  auto fail = [&](const char* step) {
    Log::Error("store: cannot save {}: {} {}: {}; the file on disk is unchanged", path_.string(),
               step, tmp.string(), PrefsErrno());
    return false;
  };
  // A stale temp file from a crash is replaced; O_EXCL makes sure we write a
  // fresh regular file and never through a link.
  ::unlink(tmp.c_str());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return fail("creating");
  if (!PrefsWriteAll(fd, text) || ::fsync(fd) != 0) {
    int err = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    errno = err;
    return fail("writing");
  }
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    errno = err;
    return fail("closing");
  }
  if (::rename(tmp.c_str(), path_.c_str()) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    errno = err;
    return fail("renaming");
  }
  // Make the rename itself durable; not every file system can, which is fine.
  fs::path parent = path_.has_parent_path() ? path_.parent_path() : fs::path(".");
  int dir = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  values_.Save();
  return true;
}

}  // namespace th
