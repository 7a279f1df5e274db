#pragma once
// Converts one JSON value of level data to the type of a registered field.
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/files/ScenePlan.h"

namespace th {

class FieldValueParser {
 public:
  // Fills out.values / refs / bindings. References are left pending (their
  // text kept) for the caller to resolve. False with the reason in error, for
  // example `expected float, got string "fast"`.
  static bool Parse(const FieldInfo& field, const nlohmann::ordered_json& value, PlanField& out, std::string& error);

  // Exactly n numbers.
  static bool ParseFloats(const nlohmann::ordered_json& value, int n, float* out, std::string& error);
  // Euler degrees [x, y, z] or {"quat": [x, y, z, w]}.
  static bool ParseRotation(const nlohmann::ordered_json& value, Quat& out, std::string& error);

  // A short description of a value for messages: `string "fast"`, `number 3.5`.
  static std::string Describe(const nlohmann::ordered_json& value);
};

}  // namespace th
