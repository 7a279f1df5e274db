#pragma once
// Props built in code: each helper creates its object inside a creation
// batch, so the fields are set before the creation hook runs, as the scene
// loader sets them.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "engine/services/LogCapture.h"
#include "props/CloudsVolume.h"
#include "props/PathMover.h"
#include "props/SomePool.h"
#include "props/Stopper.h"
#include "support/GameFixture.h"

// Reach private state, as a debugger would.
namespace TavloGames {
class SomePoolTestAccess {
 public:
  static bool PoolIsCreated(const SomePool& p) { return p.PoolIsCreated; }
  static const std::deque<th::ObjectRef>& PooledObjects(const SomePool& p) { return p.PooledObjects; }
};
class StopperTestAccess {
 public:
  static th::ParticleSystem* ps(const Stopper& s) { return s.ps.get(); }
};
}  // namespace TavloGames

class CloudsVolumeTestAccess {
 public:
  static float volumeOffset(const CloudsVolume& c) { return c.volumeOffset; }
  static const std::vector<th::Mat4>& matrices(const CloudsVolume& c) { return c.matrices; }
  static const th::Mat4& matrix(const CloudsVolume& c) { return c.matrix; }
};

class PathMoverTestAccess {
 public:
  static th::Vec3 offset(const PathMover& m) { return m.offset; }
};

namespace th::test {

class PropsFixture : public GameFixture {
 protected:
  // Runs `configure` on a new component of type T on a new root object,
  // inside one creation batch.
  template <class T, class F>
  T& MakeProp(const char* name, F&& configure) {
    world.BeginCreationBatch();
    GameObject& obj = world.CreateObject(name);
    T& prop = *obj.AddComponent<T>();
    configure(prop);
    world.EndCreationBatch();
    return prop;
  }

  LogCapture log;
};

}  // namespace th::test
