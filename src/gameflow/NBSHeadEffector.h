#pragma once
// An empty marker component kept for level data.
#include "platform/Component.h"

class NBSHeadEffector : public th::Component {
 public:
  static constexpr const char* kTypeName = "NBSHeadEffector";
};
