#pragma once
// Moves the point the climber's head aims at: its own object is the aim
// constraint's target. At rest it rides on `headRig`; it can be sent below a
// handhold that is out of reach so the head turns up toward it.
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/Routine.h"

namespace th {
class TypeRegistry;
}
namespace TavloGames {
void RegisterClimberTypes(th::TypeRegistry& r);
}

class ClimberHeadController : public th::Component {
 public:
  static constexpr const char* kTypeName = "ClimberHeadController";

  // Back onto the rest point, following it every frame from now on.
  void Stabilize();
  // Eases the look target to 0.6 below `pos` over 1 s and leaves it there.
  void LookToFarObject(const th::Vec3& pos);

  void OnCreated() override;

 private:
  friend void TavloGames::RegisterClimberTypes(th::TypeRegistry& r);
  friend class ClimberHeadControllerTestAccess;
  th::Routine Stabilizer();
  void StopAll();

  th::ObjectRef headRig;
  th::RoutineHandle headStabilizerRoutine;
};
