#pragma once
// A block on the wall that shows one of its child models, picked by number.
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace th {
class TypeRegistry;
}
namespace TavloGames {
void RegisterThrowingTypes(th::TypeRegistry& r);
}

class Block : public th::Component {
 public:
  static constexpr const char* kTypeName = "Block";

  // 0 shows none; k shows entry k - 1 of Blocks.
  int blockType = 0;

 private:
  friend void TavloGames::RegisterThrowingTypes(th::TypeRegistry& r);
  // Level editing only: nothing in play calls it.
  void BlockChanged();

  std::vector<th::ObjectRef> Blocks;
};
