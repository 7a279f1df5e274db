/*
 * Turns one JSON value of level data into a PlanField, with the accepted JSON shapes chosen by the
 * field's kind. Parse is the way in: an event field goes whole to FvBindings, while other kinds go
 * through FvReference or FvScalar, once for a plain field and once per element for an array field.
 * A failure returns false up the chain, and outer levels put their position in front of the text,
 * so a message reads from the outside in. Object references and operation names are stored as
 * pending text without a lookup, but a binding's component type is checked against TypeRegistry at
 * once.
 */
#include "engine/files/FieldValueParser.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/TypeRegistry.h"

namespace th {

namespace {

using FvJson = nlohmann::ordered_json;

// The range is tested on the double, before the cast, because converting a double beyond float
// range is undefined: 1e39 is refused, while 0.1 is only rounded. `out` stays as it was on
// failure.
bool FvNumber(const FvJson& v, float& out) {
  if (!v.is_number()) return false;
  const double d = v.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
  out = static_cast<float>(d);
  return true;
}

std::string FvExpected(const char* what, const FvJson& v) {
  return fmt::format("expected {}, got {}", what, FieldValueParser::Describe(v));
}

// Returns false so that a caller can set the error and leave in one return statement.
bool FvFail(std::string& error, std::string message) {
  error = std::move(message);
  return false;
}

// Gives -1 for a character that is no hex digit, which FvColour tests for.
int FvHexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Alpha is 1 when the value does not give it. `out` is assigned only after every component has
// passed.
bool FvColour(const FvJson& v, Color& out, std::string& error) {
  if (v.is_string()) {
    const std::string& s = v.get_ref<const std::string&>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      float c[4] = {1, 1, 1, 1};
      bool ok = true;
      // i steps over digit pairs and k over channels. "#ff8000" has pairs at 1, 3 and 5 worth 255,
      // 128 and 0, giving about 1, 0.502 and 0, and c[3] keeps its 1. The length test above
      // guarantees that s[i + 1] exists.
      for (size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
        const int hi = FvHexDigit(s[i]), lo = FvHexDigit(s[i + 1]);
        // A bad digit only clears ok; the meaningless number computed from it is dropped, since c
        // is copied out only when ok still holds.
        if (hi < 0 || lo < 0) ok = false;
        c[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
      }
      if (ok) {
        out = Color{c[0], c[1], c[2], c[3]};
        return true;
      }
    }
    error = fmt::format("expected a colour as \"#rrggbb\" or \"#rrggbbaa\", got {}", FieldValueParser::Describe(v));
    return false;
  }
  if (!v.is_array() || (v.size() != 3 && v.size() != 4)) {
    error = FvExpected("a colour [r, g, b] or [r, g, b, a] or \"#rrggbb\"", v);
    return false;
  }
  float c[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < v.size(); ++i) {
    // FvNumber has to come first: it fills c[i], which the range tests then read.
    if (!FvNumber(v[i], c[i]) || c[i] < 0 || c[i] > 1) {
      error = fmt::format("colour component {}: expected a number from 0 to 1, got {}", i,
                          FieldValueParser::Describe(v[i]));
      return false;
    }
  }
  out = Color{c[0], c[1], c[2], c[3]};
  return true;
}

bool FvReference(const FvJson& v, PlanRef& out, std::string& error) {
  out = PlanRef{};
  // Null succeeds with an empty reference. An empty string is refused below, so it cannot be
  // mistaken for null.
  if (v.is_null()) return true;
  if (!v.is_string() || v.get_ref<const std::string&>().empty()) {
    error = FvExpected("an object id, \"prefab:path\" or null", v);
    return false;
  }
  out.pending = v.get<std::string>();
  return true;
}

// Appends to `out`, so bindings before a failing one stay there; Parse clears the list before it
// calls this.
bool FvBindings(const FvJson& v, std::vector<PlanBinding>& out, std::string& error) {
  if (!v.is_array()) {
    error = FvExpected("an array of bindings {\"target\", \"op\"}", v);
    return false;
  }
  for (size_t i = 0; i < v.size(); ++i) {
    const FvJson& b = v[i];
    auto fail = [&](const std::string& why) {
      error = fmt::format("binding {}: {}", i, why);
      return false;
    };
    if (!b.is_object()) return fail(FvExpected("an object {\"target\", \"op\"}", b));
    PlanBinding binding;
    for (const auto& [key, value] : b.items()) {
      if (key == "target") {
        if (!value.is_string() || value.get_ref<const std::string&>().empty())
          return fail("\"target\": " + FvExpected("an object id", value));
        binding.target.pending = value.get<std::string>();
      } else if (key == "component") {
        if (!value.is_string()) return fail("\"component\": " + FvExpected("a component type name", value));
        binding.component = value.get<std::string>();
        // The component type can be checked now because it needs only the registry, not the target
        // object.
        if (!TypeRegistry::Get().Find(binding.component))
          return fail(fmt::format("unknown component type '{}'", binding.component));
      } else if (key == "op") {
        if (!value.is_string() || value.get_ref<const std::string&>().empty())
          return fail("\"op\": " + FvExpected("an operation name", value));
        binding.operation = value.get<std::string>();
      } else if (key == "arg") {
        // Typed against the operation once the target is known.
        if (value.is_boolean())
          binding.arg = value.get<bool>();
        else if (value.is_number_integer() && value.get<int64_t>() >= std::numeric_limits<int>::min() &&
                 value.get<int64_t>() <= std::numeric_limits<int>::max())
          binding.arg = value.get<int>();
        else if (value.is_number()) {
          // Reached by numbers with a fraction or exponent, and by integers too big for int:
          // 3000000000 is stored as a float. The number 3.0 also comes here, since its JSON type
          // is float.
          float f = 0;
          if (!FvNumber(value, f)) return fail("\"arg\": " + FvExpected("a number in float range", value));
          binding.arg = f;
        } else if (value.is_string())
          binding.arg = value.get<std::string>();
        else if (!value.is_null())
          return fail("\"arg\": " + FvExpected("a number, bool, text or null", value));
      } else {
        return fail(fmt::format("unknown key \"{}\" (expected target, component, op, arg)", key));
      }
    }
    // Checked after the loop because keys may come in any order. "component" and "arg" may be left
    // out.
    if (binding.target.pending.empty()) return fail("\"target\" is missing");
    if (binding.operation.empty()) return fail("\"op\" is missing");
    binding.pendingOp = binding.operation;
    out.push_back(std::move(binding));
  }
  return true;
}

// One element of a value kind.
bool FvScalar(const FieldInfo& field, const FvJson& v, PlanScalar& out, std::string& error) {
  // The type stored in `out` follows the field's kind, with enums held as int. Each case assigns
  // it only after the value has passed.
  switch (field.kind) {
    case FieldKind::Bool:
      if (!v.is_boolean()) return FvFail(error, FvExpected("bool", v));
      out = v.get<bool>();
      return true;
    case FieldKind::Int: {
      if (!v.is_number_integer()) return FvFail(error, FvExpected("int", v));
      // Unsigned values are compared as uint64_t, because reading 18446744073709551615 as int64_t
      // would give -1 and pass the range test. A number such as 3.0 was already refused above, as
      // its JSON type is not integer.
      if (v.is_number_unsigned() ? v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int>::max())
                                 : (v.get<int64_t>() < std::numeric_limits<int>::min() ||
                                    v.get<int64_t>() > std::numeric_limits<int>::max()))
        return FvFail(error, fmt::format("int {} is out of range", v.dump()));
      out = v.get<int>();
      return true;
    }
    case FieldKind::Float: {
      float f = 0;
      // Whole numbers are accepted here too, so 3 becomes 3.0f.
      if (!FvNumber(v, f)) return FvFail(error, FvExpected("float", v));
      out = f;
      return true;
    }
    case FieldKind::Text:
      if (!v.is_string()) return FvFail(error, FvExpected("text", v));
      out = v.get<std::string>();
      return true;
    case FieldKind::Vec2: {
      Vec2 r{};
      // ParseFloats writes through a pointer to the first member, so x and the members after it
      // must lie next to each other as plain floats. The same holds for Vec3 and Vec4 below.
      if (!FieldValueParser::ParseFloats(v, 2, &r.x, error)) return false;
      out = r;
      return true;
    }
    case FieldKind::Vec3: {
      Vec3 r{};
      if (!FieldValueParser::ParseFloats(v, 3, &r.x, error)) return false;
      out = r;
      return true;
    }
    case FieldKind::Vec4: {
      Vec4 r{};
      if (!FieldValueParser::ParseFloats(v, 4, &r.x, error)) return false;
      out = r;
      return true;
    }
    case FieldKind::Quat: {
      Quat q{};
      if (!FieldValueParser::ParseRotation(v, q, error)) return false;
      out = q;
      return true;
    }
    case FieldKind::Color: {
      Color c;
      if (!FvColour(v, c, error)) return false;
      out = c;
      return true;
    }
    case FieldKind::Enum: {
      const auto& names = field.enumNames;
      if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        // An enum's value is its position in enumNames, so reordering that list changes what a
        // numeric value in level data selects.
        for (size_t i = 0; i < names.size(); ++i)
          if (names[i] == s) {
            out = static_cast<int>(i);
            return true;
          }
        error = fmt::format("unknown enum value \"{}\" (one of: {})", s, fmt::join(names, ", "));
        return false;
      }
      if (v.is_number_integer()) {
        // nlohmann stores every non-negative integer as unsigned.
        if (v.is_number_unsigned() && v.get<uint64_t>() < names.size()) {
          out = static_cast<int>(v.get<uint64_t>());
          return true;
        }
        return FvFail(
            error, fmt::format("enum number {} is out of range 0..{}", v.dump(), static_cast<int>(names.size()) - 1));
      }
      error = FvExpected("an enum name or number", v);
      return false;
    }
    // Parse sends references to FvReference and events to FvBindings, so it never brings these
    // kinds here.
    case FieldKind::Object:
    case FieldKind::Component:
    case FieldKind::Event:
      break;
  }
  error = "internal: not a value kind";
  return false;
}

}  // namespace

namespace {

// Serves both as the length past which FvPreview stops adding and as the longest text Describe
// shows uncut.
constexpr size_t kFvPreviewMax = 40;

// JSON text of a value, cut off once it passes the preview length. Never
// dumps a whole container, so a huge or deep value costs only the preview;
// each level writes at least one character, which bounds the recursion too.
void FvPreview(const FvJson& v, std::string& out) {
  // The length is tested before writing, so the text may run past the limit. Describe relies on
  // that: a preview that stopped early is longer than 40 and therefore gets its dots.
  if (out.size() > kFvPreviewMax) return;
  if (v.is_array()) {
    out += '[';
    bool first = true;
    for (const FvJson& e : v) {
      if (out.size() > kFvPreviewMax) return;
      if (!first) out += ',';
      first = false;
      FvPreview(e, out);
    }
    out += ']';
  } else if (v.is_object()) {
    out += '{';
    bool first = true;
    for (const auto& [key, value] : v.items()) {
      if (out.size() > kFvPreviewMax) return;
      if (!first) out += ',';
      first = false;
      // The key is wrapped as a JSON value so that it is quoted and escaped like any other string.
      FvPreview(FvJson(key.substr(0, kFvPreviewMax)), out);
      out += ':';
      FvPreview(value, out);
    }
    out += '}';
  } else if (v.is_string()) {
    // Long texts are cut before quoting; the preview shows the start only.
    const std::string& s = v.get_ref<const std::string&>();
    // The cut may fall inside a UTF-8 sequence; the replace handler then writes a replacement
    // character where dump would otherwise throw. A cut string still has 42 characters with its
    // quotes, enough for Describe to add dots.
    out += FvJson(s.size() > kFvPreviewMax ? s.substr(0, kFvPreviewMax) : s)
               .dump(-1, ' ', false, FvJson::error_handler_t::replace);
  } else {
    out += v.dump();
  }
}

}  // namespace

std::string FieldValueParser::Describe(const nlohmann::ordered_json& v) {
  std::string text;
  FvPreview(v, text);
  // A text of 40 bytes is kept whole; one of 41 becomes its first 37 bytes and three dots.
  if (text.size() > kFvPreviewMax) text = text.substr(0, kFvPreviewMax - 3) + "...";
  switch (v.type()) {
    case FvJson::value_t::null:
      return "null";
    case FvJson::value_t::boolean:
      return "bool " + text;
    case FvJson::value_t::string:
      return "string " + text;
    case FvJson::value_t::number_integer:
    case FvJson::value_t::number_unsigned:
    case FvJson::value_t::number_float:
      return "number " + text;
    case FvJson::value_t::array:
      return "array " + text;
    case FvJson::value_t::object:
      return "object " + text;
    default:
      return text;
  }
}

// Elements before a failing one are already written to `out`, so callers here pass a local and
// copy it only on success. `out` must have room for n floats.
bool FieldValueParser::ParseFloats(const nlohmann::ordered_json& v, int n, float* out, std::string& error) {
  if (!v.is_array() || v.size() != static_cast<size_t>(n)) {
    error = FvExpected(fmt::format("an array of {} numbers", n).c_str(), v);
    return false;
  }
  for (int i = 0; i < n; ++i) {
    if (!FvNumber(v[static_cast<size_t>(i)], out[i])) {
      error = fmt::format("element {}: {}", i, FvExpected("a number", v[static_cast<size_t>(i)]));
      return false;
    }
  }
  return true;
}

bool FieldValueParser::ParseRotation(const nlohmann::ordered_json& v, Quat& out, std::string& error) {
  if (v.is_array()) {
    Vec3 euler{};
    if (!ParseFloats(v, 3, &euler.x, error)) {
      error = "rotation as Euler degrees: " + error;
      return false;
    }
    out = math::Euler(euler);
    return true;
  }
  // The size test refuses an object with further keys beside "quat", rather than ignoring them.
  if (v.is_object() && v.size() == 1 && v.contains("quat")) {
    float q[4];
    if (!ParseFloats(v["quat"], 4, q, error)) {
      error = "\"quat\": " + error;
      return false;
    }
    // The JSON order is x, y, z, w, but this constructor takes w first, hence q[3] in front. [0,
    // 0, 0, 1] thus becomes the identity.
    const Quat raw(q[3], q[0], q[1], q[2]);
    const float len = glm::length(raw);
    // Guards the division below. Other lengths are scaled to 1, so [0, 0, 0, 2] is accepted and
    // gives the identity.
    if (!(len > 1e-6f)) {
      error = "\"quat\": a zero quaternion is not a rotation";
      return false;
    }
    out = raw / len;
    return true;
  }
  error = FvExpected("a rotation: Euler degrees [x, y, z] or {\"quat\": [x, y, z, w]}", v);
  return false;
}

bool FieldValueParser::Parse(const FieldInfo& field, const nlohmann::ordered_json& value, PlanField& out,
                             std::string& error) {
  // Keeps a pointer to the caller's FieldInfo, which must outlive `out`. The lists are cleared so
  // that a reused PlanField carries nothing over; after a failure they may hold the elements
  // parsed so far.
  out.field = &field;
  out.values.clear();
  out.refs.clear();
  out.bindings.clear();
  // Handled before the array logic because the value of a single event is itself an array, of
  // bindings.
  if (field.kind == FieldKind::Event) {
    if (field.isArray) {
      error = "a list of events cannot be set from level data; use one event field";
      return false;
    }
    return FvBindings(value, out.bindings, error);
  }

  const bool isRef = field.kind == FieldKind::Object || field.kind == FieldKind::Component;
  // Parses one element and appends it to refs or values, so plain and array fields share the same
  // path.
  auto one = [&](const FvJson& v) {
    if (isRef) {
      PlanRef r;
      if (!FvReference(v, r, error)) return false;
      out.refs.push_back(std::move(r));
      return true;
    }
    PlanScalar s;
    if (!FvScalar(field, v, s, error)) return false;
    out.values.push_back(std::move(s));
    return true;
  };
  if (!field.isArray) return one(value);
  if (!value.is_array()) {
    error = FvExpected(fmt::format("an array of {}", FieldKindName(field.kind)).c_str(), value);
    return false;
  }
  // An empty array succeeds and leaves the lists empty. A failure at index 2 reads like `element
  // 2: expected float, got string "fast"`.
  for (size_t i = 0; i < value.size(); ++i) {
    if (!one(value[i])) {
      error = fmt::format("element {}: {}", i, error);
      return false;
    }
  }
  return true;
}

}  // namespace th
