#pragma once
// Placeholder: the class and the members other components call exist; its
// behaviour comes with its own subsystem.
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"

class Spider : public th::Component {
 public:
  static constexpr const char* kTypeName = "Spider";
  th::ObjectRef itemPlaceTransform;
  bool dead = false;
  void EnableRigid() {}
};
