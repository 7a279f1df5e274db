#include "props/PropTypes.h"

#include "platform/TypeRegistry.h"
#include "props/CloudsVolume.h"
#include "props/FPSCounter.h"
#include "props/PathMover.h"
#include "props/SomePool.h"
#include "props/Stopper.h"
#include "props/rotate.h"

namespace TavloGames {

void RegisterPropTypes(th::TypeRegistry& r) {
  r.Register<SomePool>();
  r.Register<Stopper>();
  r.Register<CloudsVolume>();
  r.Register<PathMover>();
  r.Register<rotate>();
  r.Register<FPSCounter>();
}

}  // namespace TavloGames
