#pragma once
// Placeholder: the class and the members other components call exist; its
// behaviour comes with its own subsystem.
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"

class CameraFollower : public th::Component {
 public:
  static constexpr const char* kTypeName = "CameraFollower";
  static inline th::Ref<CameraFollower> Instance;
  void Create(th::Transform* /*trns*/, th::Transform* /*playerHips*/) {}
  void PlayerDead() {}
  void Finisher(th::Transform* /*playerHead*/) {}
};
