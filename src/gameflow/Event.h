#pragma once
// Carries three values set in level data; no code reads them.
#include <string>

#include "platform/Component.h"

namespace TavloGames {

class Event : public th::Component {
 public:
  static constexpr const char* kTypeName = "Event";
  std::string EventName;
  int EventId = 0;
  float Value = 0;
};

}  // namespace TavloGames
