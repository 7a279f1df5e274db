/*
 * Turns an outside file into text, and text into a JSON document, with limits on both. Read opens
 * the file, checks type and size on the open descriptor and only then loads it; ReadJson passes
 * that text to DfParse, where the parser sends events to a DfDomBuilder that grows the tree and
 * stops at a broken limit. The builder only records why it stopped, and DfParse turns that record
 * into one message. Results are built in locals and moved out on success, so a failed call leaves
 * the caller's text or document as it was.
 */
#include "engine/files/DataFile.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace th {

namespace {

// Messages quote bits of the input; a megabyte-long key or number must not
// become a megabyte-long log line.
constexpr std::size_t kDfQuoteMax = 120;

std::string DfClip(std::string text) {
  if (text.size() > kDfQuoteMax) {
    text.resize(kDfQuoteMax);
    text += "...";
  }
  return text;
}

const char* DfKindOfFile(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a plain file";
}

// Owns an open file so that every return in Read closes it. It accepts the -1 of a failed open and
// then closes nothing.
class DfDescriptor {
 public:
  explicit DfDescriptor(int fd) : fd_(fd) {}
  ~DfDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  DfDescriptor(const DfDescriptor&) = delete;
  DfDescriptor& operator=(const DfDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// 1-based line and column of a byte offset.
void DfLineColumn(std::string_view text, std::size_t byte, std::size_t& line, std::size_t& column) {
  line = 1;
  column = 1;
  const std::size_t end = std::min(byte, text.size());
  for (std::size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
}

// Offset of the bracket that opens container number maxDepth + 1, found by
// walking the text outside strings; the parser has already read that far.
std::size_t DfTooDeepOffset(std::string_view text, int maxDepth) {
  // With maxDepth 2, "[[1],[[" returns 6: the bracket at 3 lowers the depth to 1, so the one at 5
  // is still allowed.
  int depth = 0;
  bool inString = false, escaped = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // A backslash shields just the next character, so an escaped quote does not end the string
      // and brackets after it still count as text.
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"')
      inString = true;
    else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return i;
    } else if (c == ']' || c == '}')
      --depth;
  }
  return text.size();
}

// nlohmann's text is "[json.exception.parse_error.101] parse error at line 3,
// column 7: why" or "[json.exception.out_of_range.406] why"; keep only "why",
// since the position is given in our own form.
std::string DfReason(const std::string& what) {
  const std::size_t column = what.find("column ");
  if (column != std::string::npos) {
    // The first colon after "column " ends the position, so later colons inside the reason are
    // kept.
    const std::size_t colon = what.find(": ", column);
    if (colon != std::string::npos) return DfClip(what.substr(colon + 2));
  }
  const std::size_t bracket = what.find("] ");
  return DfClip(bracket == std::string::npos ? what : what.substr(bracket + 2));
}

// Builds the document from the parser's events with no recursion, stopping at
// a depth limit and (if asked) at a key given twice in one object.
template <class Json>
class DfDomBuilder {
 public:
  static constexpr bool kOrdered = std::is_same_v<Json, nlohmann::ordered_json>;

  DfDomBuilder(int maxDepth, bool refuseDuplicates) : maxDepth_(maxDepth), refuseDuplicates_(refuseDuplicates) {}

  Json root;
  // Why a handler stopped the parse; DfParse picks its message from these fields.
  bool tooDeep = false;
  bool duplicated = false;
  std::string duplicate;
  std::size_t errorPosition = 0;
  std::string errorText;

  // Handlers answer the parser: true to go on, false to stop at once.
  bool null() { return Put(Json(nullptr)); }
  bool boolean(bool v) { return Put(Json(v)); }
  bool number_integer(typename Json::number_integer_t v) { return Put(Json(v)); }
  bool number_unsigned(typename Json::number_unsigned_t v) { return Put(Json(v)); }
  bool number_float(typename Json::number_float_t v, const std::string&) { return Put(Json(v)); }
  bool string(std::string& v) { return Put(Json(std::move(v))); }
  // Part of the interface the parser demands; JSON text has no binary values.
  bool binary(typename Json::binary_t&) { return false; }
  bool start_object(std::size_t) { return Open(Json::object()); }
  bool start_array(std::size_t) { return Open(Json::array()); }
  // The container already sits in its parent, put there by Open, so closing it only makes the
  // parent the current frame again.
  bool end_object() {
    frames_.pop_back();
    return true;
  }
  bool end_array() {
    frames_.pop_back();
    return true;
  }
  bool key(std::string& k) {
    Frame& f = frames_.back();
    // A new key is stored with the place its value will take, the member count so far; a repeat
    // finds the first copy's place. In {"a":1,"b":2,"a":3} the third key gets place 0, so 3
    // overwrites 1 and "a" stays first, unless duplicates are refused.
    auto [it, added] = f.keys.try_emplace(k, f.value->size());
    if (!added && refuseDuplicates_) {
      duplicated = true;
      duplicate = std::move(k);
      return false;
    }
    // npos tells Insert to append; any other value is the place to overwrite.
    keyIndex_ = added ? npos : it->second;
    key_ = std::move(k);
    return true;
  }
  // Called for errors the parser finds itself. Returning false makes sax_parse return false
  // instead of throwing.
  template <class Exception>
  bool parse_error(std::size_t position, const std::string&, const Exception& e) {
    errorPosition = position;
    errorText = e.what();
    return false;
  }

 private:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  // One open container. The pointer leads into the tree under root and stays valid because Insert
  // adds only to the innermost container: a parent's storage cannot move while a child is still
  // open. Adding to an outer frame would break that.
  struct Frame {
    Json* value;
    std::unordered_map<std::string, std::size_t> keys;  // objects: key -> place, so inserts stay fast
  };

  bool Open(Json value) {
    // frames_ holds the containers already open, so with a limit of 128 the 129th is refused
    // before it is inserted.
    if (static_cast<int>(frames_.size()) >= maxDepth_) {
      tooDeep = true;
      return false;
    }
    Json* slot = Insert(std::move(value));
    frames_.push_back(Frame{slot, {}});
    return true;
  }
  bool Put(Json value) {
    Insert(std::move(value));
    return true;
  }
  Json* Insert(Json value) {
    // With no container open, this is the top-level value.
    if (frames_.empty()) {
      root = std::move(value);
      return &root;
    }
    Json& top = *frames_.back().value;
    if (top.is_array()) {
      auto& array = top.template get_ref<typename Json::array_t&>();
      array.push_back(std::move(value));
      return &array.back();
    }
    auto& object = top.template get_ref<typename Json::object_t&>();
    if constexpr (kOrdered) {
      // An ordered object looks keys up one by one; the frame's index avoids that.
      if (keyIndex_ != npos) {
        Json& slot = (object.begin() + static_cast<std::ptrdiff_t>(keyIndex_))->second;
        slot = std::move(value);
        return &slot;
      }
      object.emplace_back(std::move(key_), std::move(value));
      return &object.back().second;
    } else {
      // The sorted object finds the key quickly itself, and a repeat overwrites the earlier value,
      // as in the ordered case.
      Json& slot = object[key_];
      slot = std::move(value);
      return &slot;
    }
  }

  int maxDepth_;
  bool refuseDuplicates_;
  std::vector<Frame> frames_;
  std::string key_;
  std::size_t keyIndex_ = npos;
};

template <class Json>
bool DfParse(std::string_view text, std::string_view name, Json& out, std::string& error,
             const DataFile::JsonOptions& options) {
  DfDomBuilder<Json> dom(options.maxDepth, options.refuseDuplicateKeys);
  bool ok = false;
  try {
    ok = Json::sax_parse(text.data(), text.data() + text.size(), &dom) && dom.errorText.empty();
  } catch (const std::exception& e) {
    // The parser reports through the builder; only running out of memory lands here.
    error = fmt::format("{}: cannot be parsed: {}", name, DfClip(e.what()));
    return false;
  }
  if (ok) {
    out = std::move(dom.root);
    return true;
  }
  std::size_t line = 0, column = 0;
  // When a handler refuses, parse_error is not called and errorText stays empty, so the flags are
  // tested first. Events carry no text position: the depth case finds it with a second walk, and
  // the duplicate case names the key instead.
  if (dom.tooDeep) {
    DfLineColumn(text, DfTooDeepOffset(text, options.maxDepth), line, column);
    error = fmt::format("{}:{}:{}: nested deeper than {} arrays and objects", name, line, column, options.maxDepth);
  } else if (dom.duplicated) {
    error = fmt::format("{}: key \"{}\" appears twice in one JSON object", name, DfClip(dom.duplicate));
  } else if (dom.errorText.empty()) {
    error = fmt::format("{}: not valid JSON", name);
  } else {
    // The parser counts the bytes it has read, while DfLineColumn wants an offset from 0: after 3
    // bytes the last one read is at 2.
    DfLineColumn(text, dom.errorPosition > 0 ? dom.errorPosition - 1 : 0, line, column);
    error = fmt::format("{}:{}:{}: not valid JSON: {}", name, line, column, DfReason(dom.errorText));
  }
  return false;
}

template <class Json>
DataFile::Status DfReadJson(const std::filesystem::path& path, std::string_view name, std::size_t maxBytes, Json& out,
                            std::string& error, const DataFile::JsonOptions& options) {
  std::string text;
  const DataFile::Status status = DataFile::Read(path, name, maxBytes, text, error);
  if (status != DataFile::Status::Ok) return status;
  return DfParse(text, name, out, error, options) ? DataFile::Status::Ok : DataFile::Status::Syntax;
}

}  // namespace

// Works on one descriptor throughout, so the type and size that are checked belong to the file
// that is read, even if the path is pointed elsewhere meanwhile.
DataFile::Status DataFile::Read(const std::filesystem::path& path, std::string_view name, std::size_t maxBytes,
                                std::string& text, std::string& error) {
  // Non-blocking, so opening a FIFO with no writer returns at once; the type
  // check below then refuses it.
  DfDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) {
    const int err = errno;
    // ENOTDIR means a parent in the path is not a directory, so the file cannot exist either.
    if (err == ENOENT || err == ENOTDIR) {
      error = fmt::format("{}: file not found", name);
      return Status::NotFound;
    }
    error = fmt::format("{}: cannot open the file ({})", name, std::strerror(err));
    return Status::Unreadable;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) {
    error = fmt::format("{}: cannot read the file ({})", name, std::strerror(errno));
    return Status::Unreadable;
  }
  if (!S_ISREG(st.st_mode)) {
    error = fmt::format("{}: is {}, not a regular file", name, DfKindOfFile(st.st_mode));
    return Status::Unreadable;
  }
  auto tooLarge = [&](unsigned long long size, const char* atLeast) {
    error = fmt::format("{}: {}{} bytes is more than the {} bytes such a file may hold", name, atLeast, size, maxBytes);
    return Status::Unreadable;
  };
  if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > maxBytes)
    return tooLarge(static_cast<unsigned long long>(st.st_size), "");

  // The file may grow while we read: read to the end, but no further than the limit.
  std::string buffer(static_cast<std::size_t>(st.st_size) + 1, '\0');
  std::size_t used = 0;
  for (;;) {
    // A full buffer means the file has grown. It doubles up to maxBytes + 1, and filling that last
    // byte proves the file too large. With a limit of 10000 and a reported size of 3000 it goes
    // 3001, 6002, 10001, then refuses.
    if (used == buffer.size()) {
      if (buffer.size() > maxBytes) return tooLarge(buffer.size(), "at least ");
      buffer.resize(std::min(maxBytes + 1, std::max<std::size_t>(buffer.size() * 2, 4096)));
    }
    const ssize_t n = ::read(fd.get(), buffer.data() + used, buffer.size() - used);
    if (n < 0) {
      // A signal came before any data; nothing was lost, so the read is repeated.
      if (errno == EINTR) continue;
      error = fmt::format("{}: cannot read the file ({})", name, std::strerror(errno));
      return Status::Unreadable;
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  if (used > maxBytes) return tooLarge(used, "at least ");
  buffer.resize(used);
  text = std::move(buffer);
  return Status::Ok;
}

// The template is local to this file, so these overloads are its way out: json sorts its keys,
// ordered_json keeps them in file order.
bool DataFile::ParseJson(std::string_view text, std::string_view name, nlohmann::json& out, std::string& error,
                         const JsonOptions& options) {
  return DfParse(text, name, out, error, options);
}

bool DataFile::ParseJson(std::string_view text, std::string_view name, nlohmann::ordered_json& out, std::string& error,
                         const JsonOptions& options) {
  return DfParse(text, name, out, error, options);
}

DataFile::Status DataFile::ReadJson(const std::filesystem::path& path, std::string_view name, std::size_t maxBytes,
                                    nlohmann::json& out, std::string& error, const JsonOptions& options) {
  return DfReadJson(path, name, maxBytes, out, error, options);
}

DataFile::Status DataFile::ReadJson(const std::filesystem::path& path, std::string_view name, std::size_t maxBytes,
                                    nlohmann::ordered_json& out, std::string& error, const JsonOptions& options) {
  return DfReadJson(path, name, maxBytes, out, error, options);
}

}  // namespace th
