#include "engine/files/AssetFiles.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

namespace th {

namespace {

// 1-based line and column of a byte offset.
void AfLineColumn(const std::string& text, size_t byte, size_t& line, size_t& column) {
  line = 1;
  column = 1;
  const size_t end = std::min(byte, text.size());
  for (size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
}

// nlohmann's text is "[json.exception.parse_error.101] parse error at line 3, column 7: what";
// keep only "what", since the position is given in our own form.
std::string AfSyntaxReason(const std::string& what) {
  const size_t column = what.find("column ");
  if (column != std::string::npos) {
    const size_t colon = what.find(": ", column);
    if (colon != std::string::npos) return what.substr(colon + 2);
  }
  const size_t bracket = what.find("] ");
  return bracket == std::string::npos ? what : what.substr(bracket + 2);
}

// Builds the document like nlohmann's own parser, but notices a key given
// twice in one object (which the library would silently overwrite).
class AfDomBuilder {
 public:
  using Json = nlohmann::ordered_json;
  Json root;
  std::string duplicate;  // the first key seen twice
  std::size_t errorPosition = 0;
  std::string errorText;  // set when the text is not JSON

  bool null() { return Put(nullptr); }
  bool boolean(bool v) { return Put(v); }
  bool number_integer(Json::number_integer_t v) { return Put(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return Put(v); }
  bool number_float(Json::number_float_t v, const std::string&) { return Put(v); }
  bool string(std::string& v) { return Put(std::move(v)); }
  bool binary(Json::binary_t&) { return false; }
  bool start_object(std::size_t) {
    stack_.push_back(Open(Json::object()));
    return true;
  }
  bool key(std::string& k) {
    if (duplicate.empty() && stack_.back()->contains(k)) duplicate = k;
    key_ = std::move(k);
    return true;
  }
  bool end_object() {
    stack_.pop_back();
    return true;
  }
  bool start_array(std::size_t) {
    stack_.push_back(Open(Json::array()));
    return true;
  }
  bool end_array() {
    stack_.pop_back();
    return true;
  }
  template <class Exception>
  bool parse_error(std::size_t position, const std::string&, const Exception& e) {
    errorPosition = position;
    errorText = e.what();
    return false;
  }

 private:
  Json* Open(Json value) {
    if (stack_.empty()) {
      root = std::move(value);
      return &root;
    }
    Json& top = *stack_.back();
    if (top.is_array()) {
      auto& array = top.get_ref<Json::array_t&>();
      array.push_back(std::move(value));
      return &array.back();
    }
    Json& slot = top[key_];
    slot = std::move(value);
    return &slot;
  }
  template <class V>
  bool Put(V&& value) {
    Open(Json(std::forward<V>(value)));
    return true;
  }

  std::vector<Json*> stack_;
  std::string key_;
};

}  // namespace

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
  const std::filesystem::path full = root_ / path;
  std::error_code ec;
  if (!std::filesystem::exists(full, ec)) {
    error = fmt::format("{}: file not found in {}", path, root_.string());
    return ReadStatus::NotFound;
  }
  if (std::filesystem::is_directory(full, ec)) {
    error = fmt::format("{}: is a directory, not a file", path);
    return ReadStatus::Unreadable;
  }
  std::ifstream in(full, std::ios::binary);
  if (!in) {
    error = fmt::format("{}: cannot open file ({})", path, std::strerror(errno));
    return ReadStatus::Unreadable;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) {
    error = fmt::format("{}: cannot read file", path);
    return ReadStatus::Unreadable;
  }
  const std::string text = buffer.str();

  AfDomBuilder dom;
  if (!nlohmann::ordered_json::sax_parse(text, &dom) || !dom.errorText.empty()) {
    size_t line = 0, column = 0;
    AfLineColumn(text, dom.errorPosition > 0 ? dom.errorPosition - 1 : 0, line, column);
    error = fmt::format("{}:{}:{}: JSON syntax error: {}", path, line, column, AfSyntaxReason(dom.errorText));
    return ReadStatus::Syntax;
  }
  if (!dom.duplicate.empty()) {
    error = fmt::format("{}: key \"{}\" appears twice in one JSON object", path, dom.duplicate);
    return ReadStatus::Syntax;
  }
  out = std::move(dom.root);
  return ReadStatus::Ok;
}

}  // namespace th
