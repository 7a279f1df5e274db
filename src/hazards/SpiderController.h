#pragma once
// A spider group: the parent of a set of spiders. Level data starts them all
// at once (`Triggered`); when one reaches the hand it calls `Kill`, which
// kills the climber and stops every spider of this group only.
#include <vector>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"

namespace th {
class TypeRegistry;
}
namespace TavloGames {
void RegisterHazardTypes(th::TypeRegistry& r);
}

class Spider;

class SpiderController : public th::Component {
 public:
  static constexpr const char* kTypeName = "SpiderController";

  // Every spider of the group crawls toward the climber's current hand.
  void Triggered();
  // Kills the climber, then stops every spider of the group.
  void Kill();

 private:
  friend void TavloGames::RegisterHazardTypes(th::TypeRegistry& r);
  friend class SpiderControllerTestAccess;
  // The spiders on this object and below it, depth first, active objects only.
  std::vector<Spider*> spider() const;
};
