#pragma once
// Keeps its object at the offset from a target that it had when created;
// only the position follows.
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"
#include "props/PropTypes.h"

class PathMover : public th::Component {
 public:
  static constexpr const char* kTypeName = "PathMover";

  th::ObjectRef target;

  void OnCreated() override;
  void OnFrame() override;

 private:
  friend void TavloGames::RegisterPropTypes(th::TypeRegistry& r);
  friend class PathMoverTestAccess;

  th::Vec3 offset{0, 0, 0};
  bool hasOffset_ = false;
};
