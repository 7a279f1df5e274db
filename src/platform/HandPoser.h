#pragma once
// Sits on a hand bone and makes its fingers copy a posed hand: every bone
// below this hand takes the local rotation of the bone of the same name below
// the pose root, so a handhold can carry the grip its hand should make.
// Names match with or without their "Left"/"Right" start, so one posed hand
// serves both sides.
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace th {

class HandPoser : public Component {
 public:
  static constexpr const char* kTypeName = "HandPoser";
  static void Register();

  ObjectRef poseRoot;  // none: the fingers keep their animated pose
  float weight = 1;

  void setPoseRoot(Transform* root);

  void OnCreated() override;
  void OnDestroyed() override;

 private:
  friend class AnimationSystem;
  void Solve();

  ObjectRef mappedRoot_;
  std::vector<ObjectRef> fingers_, poses_;
};

}  // namespace th
