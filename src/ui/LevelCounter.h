#pragma once
// Writes the shown level number into the text label on its object, once.
#include "platform/Component.h"

class LevelCounter : public th::Component {
 public:
  static constexpr const char* kTypeName = "LevelCounter";
  void OnFirstFrame() override;
};
