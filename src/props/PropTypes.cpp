/*
 * Describes the prop components to the type registry: how to make each one, which members level
 * data may set and which operation it may call by name. Members left out of a chain, such as the
 * stone dimensions of WallBuilder, cannot be set that way.
 */
#include "props/PropTypes.h"

#include "platform/TypeRegistry.h"
#include "props/CloudsVolume.h"
#include "props/FPSCounter.h"
#include "props/PathMover.h"
#include "props/SomePool.h"
#include "props/Stopper.h"
#include "props/WallBuilder.h"
#include "props/rotate.h"

namespace TavloGames {

void RegisterPropTypes(th::TypeRegistry& r) {
  // The enum names are matched to PoolType by position, so both lists must keep the same order:
  // "GameStarted" is value 2. Op takes only functions returning void, so the name GetPoolObject is
  // bound to the wrapper TakePoolObject.
  r.Register<SomePool>()
      .Field("PooledObject", &SomePool::PooledObject)
      .Field("Count", &SomePool::Count)
      .EnumField("CreateType", &SomePool::CreateType, {"Awake", "Start", "GameStarted", "CustomEvent"})
      .Field("Create", &SomePool::Create)
      .Field("CreateNewIfNull", &SomePool::CreateNewIfNull)
      .Op("GetPoolObject", &SomePool::TakePoolObject);
  r.Register<Stopper>()
      .Field("StopOn", &Stopper::StopOn)
      .Field("AlphaAfterTime", &Stopper::AlphaAfterTime)
      .Field("AlphaAnimTime", &Stopper::AlphaAnimTime);
  // Required marks the field added just before it, so its place in the chain matters.
  r.Register<CloudsVolume>()
      .Field("volumeSamples", &CloudsVolume::volumeSamples)
      .Field("volumeSize", &CloudsVolume::volumeSize)
      .Field("quadMesh", &CloudsVolume::quadMesh)
      .Required()
      .Field("cloudsMaterial", &CloudsVolume::cloudsMaterial)
      .Required();
  r.Register<PathMover>().Field("target", &PathMover::target).Required();
  r.Register<rotate>()
      .Field("XSpeed", &rotate::XSpeed)
      .Field("YSpeed", &rotate::YSpeed)
      .Field("ZSpeed", &rotate::ZSpeed);
  // Neither label is required, because OnCreated looks on the counter's own object for the one
  // useTmp selects.
  r.Register<FPSCounter>()
      .Field("DontDestroy", &FPSCounter::DontDestroy)
      .Field("useTmp", &FPSCounter::useTmp)
      .Field("_text", &FPSCounter::_text)
      .Field("_tmp", &FPSCounter::_tmp);
  r.Register<WallBuilder>()
      .Field("height", &WallBuilder::height)
      .Field("width", &WallBuilder::width)
      .Field("seed", &WallBuilder::seed)
      .Field("stoneColor", &WallBuilder::stoneColor)
      .Field("wall", &WallBuilder::wall)
      .Field("stones", &WallBuilder::stones)
      .Field("coping", &WallBuilder::coping)
      .Field("endPoint", &WallBuilder::endPoint)
      .Field("topTrigger", &WallBuilder::topTrigger);
}

}  // namespace TavloGames
