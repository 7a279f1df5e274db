#pragma once
// The free-climbing demo's walk: the "Vertical" axis walks the character
// forward or back until the climbing controller takes over and disables it.
#include "platform/Animator.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Rigidbody.h"

class DemoWalker : public th::Component {
 public:
  static constexpr const char* kTypeName = "DemoWalker";

  float speed = 1.2f;  // metres a second at full stick

  void OnFirstFrame() override;
  void OnFrame() override;
  void OnDisabled() override;

 private:
  th::Ref<th::Rigidbody> body_;
  th::Ref<th::Animator> animator_;
};
