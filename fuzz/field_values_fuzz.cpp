// One field value of level data. The input is "Type.field" on the first line
// and the JSON value after it, so every registered field can be reached.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

#include "app/GameTypes.h"
#include "engine/files/DataFile.h"
#include "engine/files/FieldValueParser.h"
#include "fuzz/FuzzSupport.h"
#include "platform/TypeRegistry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  th::fuzz::MuteLog();
  static const bool ready = [] {
    TavloGames::RegisterGameTypes();
    return true;
  }();
  (void)ready;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t newline = input.find('\n');
  const std::string_view name = input.substr(0, newline);
  const size_t dot = name.find('.');
  if (newline == std::string_view::npos || dot == std::string_view::npos) return 0;
  const th::TypeInfo* type = th::TypeRegistry::Get().Find(name.substr(0, dot));
  if (!type) return 0;
  const th::FieldInfo* field = type->FindField(name.substr(dot + 1));
  if (!field) return 0;
  nlohmann::ordered_json value;
  std::string error;
  if (!th::DataFile::ParseJson(input.substr(newline + 1), "fuzz", value, error)) return 0;
  th::PlanField out;
  (void)th::FieldValueParser::Parse(*field, value, out, error);
  (void)th::FieldValueParser::Describe(value);
  return 0;
}
