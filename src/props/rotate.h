#pragma once
// Spins its object about the world axes by a fixed amount every frame
// (per frame, not per second).
#include "platform/Component.h"

class rotate : public th::Component {
 public:
  static constexpr const char* kTypeName = "rotate";

  float XSpeed = 2;  // degrees per frame about world x
  float YSpeed = 2;  // about world y
  float ZSpeed = 2;  // about world z

  void OnFrame() override;
};
