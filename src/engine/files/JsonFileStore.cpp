/*
 * Keeps int and float values in memory and mirrors them to one JSON file. The constructor takes
 * the lock, loads the file or else its backup, and only then creates the writer for deferred mode.
 * Getters and setters touch memory alone. Save writes at once, or in deferred mode sets pending_
 * until EndFrame submits the table to SaveWriter, whose failures come back through
 * CollectWriterResults. readOnly_ and blockedByBadFile_ are settled during loading, and either one
 * makes Save refuse from then on.
 */
#include "engine/files/JsonFileStore.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

#include "engine/files/DataFile.h"
#include "engine/files/DurableFile.h"
#include "engine/files/SaveWriter.h"
#include "platform/Log.h"

namespace th {
namespace fs = std::filesystem;

namespace {

nlohmann::json PrefsFloatToJson(float v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  return static_cast<double>(v);
}

// Empty optional when `j` is not something PrefsFloatToJson writes.
std::optional<float> PrefsFloatFromJson(const nlohmann::json& j) {
  // The three names must match exactly; "nan" or "1.5" as a string is refused.
  if (j.is_string()) {
    const auto& s = j.get_ref<const std::string&>();
    if (s == "NaN") return std::numeric_limits<float>::quiet_NaN();
    if (s == "Infinity") return std::numeric_limits<float>::infinity();
    if (s == "-Infinity") return -std::numeric_limits<float>::infinity();
    return std::nullopt;
  }
  if (!j.is_number()) return std::nullopt;
  double d = j.get<double>();
  // Tested before narrowing, so 1e39 is refused instead of being cast out of range.
  if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return std::nullopt;
  return static_cast<float>(d);
}

std::optional<int> PrefsIntFromJson(const nlohmann::json& j) {
  // Unsigned comes first because is_number_integer is true for unsigned values too, and a huge one
  // read as int64_t would wrap. 3.0 matches neither test and is refused.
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

// Quotes and escapes a key for messages, replacing invalid UTF-8 where dump would throw. A long
// one is cut to 77 bytes, then gets dots and a new closing quote.
std::string PrefsQuote(const std::string& key) {
  std::string q = nlohmann::json(key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return q.size() > 80 ? q.substr(0, 77) + "...\"" : q;
}

// Scalars as written, containers by kind only: an error text never walks a
// whole document.
std::string PrefsDescribe(const nlohmann::json& j) {
  if (j.is_structured()) return j.type_name();
  std::string s = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return s.size() > 40 ? s.substr(0, 37) + "..." : s;
}

// Fills `out` from a parsed document, or returns what is wrong with it.
std::string PrefsReadDocument(const nlohmann::json& doc, MemoryStore::Table& out) {
  // Either section may be absent, so {} is a valid, empty save. `out` must come in empty, or the
  // duplicate test below would hit old keys.
  if (!doc.is_object()) return std::string("expected an object with \"ints\" and \"floats\", found ") + doc.type_name();
  for (const auto& [section, body] : doc.items()) {
    bool ints = section == "ints";
    if (!ints && section != "floats")
      return "unknown entry " + PrefsQuote(section) + " (expected only \"ints\" and \"floats\")";
    if (!body.is_object()) return PrefsQuote(section) + " should be an object, found " + body.type_name();
    for (const auto& [key, value] : body.items()) {
      std::string where = PrefsQuote(section) + "." + PrefsQuote(key);
      // A parsed object holds each key once, so a hit here means that the other section has the
      // key as well.
      if (out.find(key) != out.end()) return where + ": key is stored both as an int and as a float";
      if (ints) {
        std::optional<int> v = PrefsIntFromJson(value);
        if (!v) return where + ": expected a whole number in 32-bit range, found " + PrefsDescribe(value);
        out.emplace(key, *v);
      } else {
        std::optional<float> v = PrefsFloatFromJson(value);
        if (!v) return where + ": expected a number in float range, found " + PrefsDescribe(value);
        out.emplace(key, *v);
      }
    }
  }
  return {};
}

// Missing and Bad are kept apart because Load treats a missing file as a fresh start, but moves a
// bad one aside and tries the backup.
enum class PrefsRead { Missing, Ok, Bad };

// `problem` starts with the file's path.
PrefsRead PrefsReadFile(const fs::path& path, const JsonFileStore::Check& check, MemoryStore::Table& out,
                        std::string& problem) {
  nlohmann::json doc;
  DataFile::JsonOptions json;
  json.maxDepth = JsonFileStore::kMaxDepth;
  switch (DataFile::ReadJson(path, path.string(), DataFile::kSaveMaxBytes, doc, problem, json)) {
    case DataFile::Status::Ok:
      break;
    case DataFile::Status::NotFound:
      return PrefsRead::Missing;
    case DataFile::Status::Unreadable:
    case DataFile::Status::Syntax:
      return PrefsRead::Bad;
  }
  // Filled locally, so `out` changes only when the result is Ok.
  MemoryStore::Table table;
  problem = PrefsReadDocument(doc, table);
  if (problem.empty() && check) {
    // The check takes a KeyValueStore, so the values are put in a temporary one. The table is not
    // moved into it because it is still needed for `out`.
    MemoryStore view;
    view.Replace(table);
    problem = check(view);
  }
  if (!problem.empty()) {
    // Only problems found here need the path in front; errors from ReadJson left above with the
    // name it was given.
    problem = path.string() + ": " + problem;
    return PrefsRead::Bad;
  }
  out = std::move(table);
  return PrefsRead::Ok;
}

// Runs on the writer thread too: touches nothing but its arguments.
bool PrefsWrite(const fs::path& path, const fs::path& backup, const MemoryStore::Table& values, std::string& error) {
  // Created as objects explicitly: a default json is null, and an empty section written as null
  // would be refused on the next load.
  nlohmann::json ints = nlohmann::json::object();
  nlohmann::json floats = nlohmann::json::object();
  for (const auto& [key, value] : values) {
    if (const int* i = std::get_if<int>(&value))
      ints[key] = *i;
    else
      floats[key] = PrefsFloatToJson(std::get<float>(value));
  }
  std::string text;
  // dump throws when a key is not valid UTF-8. That becomes an ordinary error, and the file is not
  // touched.
  try {
    text = nlohmann::json{{"ints", ints}, {"floats", floats}}.dump(2) + "\n";
  } catch (const nlohmann::json::exception& e) {
    error = e.what();
    return false;
  }
  return DurableFile::Replace(path, text, backup, error);
}

fs::path PrefsSibling(const fs::path& path, const char* suffix) {
  fs::path p = path;
  // Appends to the whole name, so prefs.json becomes prefs.json.bak and keeps its extension.
  p += suffix;
  return p;
}

}  // namespace

JsonFileStore::JsonFileStore(const fs::path& directory, Options options)
    : path_(directory / kFileName), options_(std::move(options)), lock_(PrefsSibling(path_, ".lock")) {
  Load();
  // Has to follow Load, which decides readOnly_. The lambda holds its own copies of both paths, so
  // the writer never reaches into this store.
  if (options_.writes == Writes::Deferred && !readOnly_) {
    writer_ = std::make_unique<SaveWriter>(
        [path = path_, backup = backupPath()](const MemoryStore::Table& values, std::string& error) {
          return PrefsWrite(path, backup, values, error);
        });
  }
}

JsonFileStore::JsonFileStore(const fs::path& directory) : JsonFileStore(directory, Options{}) {}

JsonFileStore::~JsonFileStore() {
  // Finishes deferred writes while all members still exist. Values set without a Save are not
  // written by this.
  Flush();
}

fs::path JsonFileStore::backupPath() const {
  return PrefsSibling(path_, ".bak");
}
fs::path JsonFileStore::lockPath() const {
  return lock_.path();
}

void JsonFileStore::Load() {
  // Only a lock held elsewhere makes the store read-only. If the lock file could not be opened,
  // saving stays possible, but the sweep below is skipped.
  readOnly_ = lock_.takenByOther();
  if (readOnly_)
    Log::Error("store: {} is in use by another running copy of the game ({}); this copy will not save its progress",
               path_.parent_path().string(), lock_.problem());
  // Temp files of a writer that died; only the lock holder may sweep them.
  if (lock_.held()) DurableFile::RemoveStaleTemps(path_);

  MemoryStore::Table table;
  std::string problem;
  const PrefsRead read = PrefsReadFile(path_, options_.check, table, problem);
  // The store stays empty, and the backup is not consulted.
  if (read == PrefsRead::Missing) return;
  if (read == PrefsRead::Ok) {
    values_.Replace(std::move(table));
    values_.Save();  // what is in memory now matches the disk
    return;
  }
  // Must run before LoadBackup, which writes to path_ and would otherwise replace the bad file. It
  // also sets blockedByBadFile_, which LoadBackup reads.
  std::string where = SetAside();
  std::string from;
  // An empty `from` means that there was no backup; otherwise it says why the backup was unusable.
  if (!LoadBackup(from)) from = from.empty() ? "starting from defaults" : from + "; starting from defaults";
  Log::Error("store: {}; {}; {}", problem, where, from);
}

// Empty `note` and false when there is no backup at all.
bool JsonFileStore::LoadBackup(std::string& note) {
  MemoryStore::Table table;
  std::string problem;
  const fs::path backup = backupPath();
  const PrefsRead read = PrefsReadFile(backup, options_.check, table, problem);
  if (read == PrefsRead::Missing) return false;
  if (read == PrefsRead::Bad) {
    note = "the backup is unusable too (" + problem + ")";
    return false;
  }
  // Copied, not moved, because the table is written to disk below.
  values_.Replace(table);
  values_.Save();
  restoredFromBackup_ = true;
  note = "restored the previous save from " + backup.string();
  if (readOnly_ || blockedByBadFile_) return true;
  // Put it back at once: a crash before the next save must not lose it.
  std::string error;
  // The empty backup path tells PrefsWrite to keep no previous file, so the good backup stays as
  // it is.
  if (!PrefsWrite(path_, {}, table, error)) note += " (writing it back failed: " + error + ")";
  return true;
}

// Says where the bad file is now.
std::string JsonFileStore::SetAside() {
  if (readOnly_) return "another copy holds the directory, so it stays where it is";
  auto now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  fs::path base = path_;
  base += ".corrupt-" + std::to_string(now);
  fs::path target = base;
  std::error_code ec;
  // Looks for a free name, since rename would silently replace an existing file: corrupt-1000,
  // then corrupt-1000-2, then corrupt-1000-3. symlink_status makes a dangling link count as taken.
  for (int n = 2; fs::exists(fs::symlink_status(target, ec)); ++n) {
    target = base;
    target += "-" + std::to_string(n);
  }
  fs::rename(path_, target, ec);
  if (ec) {
    blockedByBadFile_ = true;
    return "could not move it aside (" + ec.message() + "), so it will not be saved over";
  }
  keptCorrupt_ = target;
  return "kept it as " + target.string();
}

int JsonFileStore::GetInt(std::string_view key, int def) const {
  return values_.GetInt(key, def);
}
float JsonFileStore::GetFloat(std::string_view key, float def) const {
  return values_.GetFloat(key, def);
}
void JsonFileStore::SetInt(std::string_view key, int value) {
  values_.SetInt(key, value);
}
void JsonFileStore::SetFloat(std::string_view key, float value) {
  values_.SetFloat(key, value);
}
bool JsonFileStore::HasKey(std::string_view key) const {
  return values_.HasKey(key);
}
void JsonFileStore::DeleteKey(std::string_view key) {
  values_.DeleteKey(key);
}
void JsonFileStore::DeleteAll() {
  values_.DeleteAll();
}

// True (after logging the first time) when this store never writes.
bool JsonFileStore::Refused() {
  if (!readOnly_ && !blockedByBadFile_) return false;
  unsaved_ = true;
  saveProblem_ = readOnly_ ? "another running copy of the game holds " + path_.parent_path().string()
                           : path_.string() + " holds unreadable data that could not be moved aside";
  // Save may be called often, so the refusal is logged once, while saveProblem_ is set on each
  // call.
  if (!refusalLogged_) {
    refusalLogged_ = true;
    Log::Error("store: not saving {}: {}", path_.string(), saveProblem_);
  }
  return true;
}

bool JsonFileStore::Save() {
  if (Refused()) return false;
  if (writer_) {
    pending_ = true;
    unsaved_ = true;
    // Tells how earlier writes went, not this one, which has not been submitted yet.
    return writer_->results().lastOk;
  }
  std::string error;
  if (!PrefsWrite(path_, backupPath(), values_.values(), error)) {
    unsaved_ = true;
    saveProblem_ = error;
    Log::Error("store: cannot save {}: {}; the file on disk is unchanged", path_.string(), error);
    return false;
  }
  values_.Save();
  unsaved_ = false;
  saveProblem_.clear();
  return true;
}

void JsonFileStore::EndFrame() {
  if (!writer_) return;
  // Collected even when nothing is pending, so a failed write is logged on a later frame without
  // another Save.
  CollectWriterResults();
  if (!pending_) return;
  // However many Saves a frame made, they end in one Submit of the whole table.
  pending_ = false;
  writer_->Submit(values_.values());
  values_.Save();
}

bool JsonFileStore::Flush() {
  if (writer_) {
    // Submits what is still pending before the wait, which would otherwise miss it. Without a
    // writer, Flush just reports how the last Save ended.
    EndFrame();
    const SaveWriter::Results r = writer_->Wait();
    CollectWriterResults();
    // In deferred mode unsaved_ is cleared only here, because Save and EndFrame return before the
    // write has finished.
    if (unsaved_ && r.lastOk) {
      unsaved_ = false;
      saveProblem_.clear();
    }
  }
  return !unsaved_;
}

void JsonFileStore::CollectWriterResults() {
  const SaveWriter::Results r = writer_->results();
  // Compares a running count, so each failure is reported once. If several happened between two
  // calls, only the latest error is logged.
  if (r.failed == failuresSeen_) return;
  failuresSeen_ = r.failed;
  saveProblem_ = r.lastError;
  Log::Error("store: cannot save {}: {}; the file on disk is unchanged", path_.string(), r.lastError);
}

}  // namespace th
