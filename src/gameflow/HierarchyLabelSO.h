#pragma once
// Editor-only data for labelling the scene hierarchy; nothing reads it in play.
#include <string>

#include "platform/Math.h"

struct HierarchyLabelSO {
  th::Color Color;
  std::string StartWith;
  std::string Replace;
};
