#include "engine/EngineTypes.h"

namespace th {

void RegisterEngineTypes() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  // One line per runtime component type.
}

}  // namespace th
