#pragma once
#include <string>
#include <variant>

#include "platform/Ref.h"

namespace th {

// The optional argument of an operation called by name.
using OpArg = std::variant<std::monostate, int, float, bool, std::string, ObjectRef>;

enum class OpArgKind { None, Int, Float, Bool, Text, Object };

}  // namespace th
