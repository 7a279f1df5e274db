#pragma once
// Freezes the particle effect on its object part-way through a run, then
// fades the effect's start colour out in ten even steps. Starts over each
// time it is enabled.
#include "platform/Component.h"
#include "platform/ParticleSystem.h"
#include "platform/Ref.h"
#include "platform/Routine.h"

namespace th {
class TypeRegistry;
}

namespace TavloGames {

class Stopper : public th::Component {
 public:
  static constexpr const char* kTypeName = "Stopper";

  float StopOn = 0.5f;       // fraction of the effect's duration before it pauses
  float AlphaAfterTime = 1;  // seconds between the pause and the first alpha step
  float AlphaAnimTime = 1;   // seconds for all ten alpha steps

  void OnEnabled() override;

 private:
  friend void RegisterPropTypes(th::TypeRegistry& r);
  friend class StopperTestAccess;

  th::Routine StopAndFade();

  th::Ref<th::ParticleSystem> ps;
};

}  // namespace TavloGames
