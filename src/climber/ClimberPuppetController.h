#pragma once
// Turns the climber into a falling ragdoll when it dies: the puppet goes
// active and dead, and once its muscles have gone slack the upper body is
// pushed away from the wall.
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Puppet.h"
#include "platform/Ref.h"
#include "platform/Rigidbody.h"

namespace th {
class TypeRegistry;
}
namespace TavloGames {
void RegisterClimberTypes(th::TypeRegistry& r);
}

namespace TavloGames {

class ClimberPuppetController : public th::Component {
 public:
  static constexpr const char* kTypeName = "ClimberPuppetController";

  float BodyForce = 250;

  // The argument is not used; the death clip and Climber::Ragdoll pass false.
  void Dead(bool left);
  void Alive();
  // The root of the ragdoll body.
  th::Transform* GetPuppet() const;

 private:
  friend void RegisterClimberTypes(th::TypeRegistry& r);
  friend class ClimberPuppetControllerTestAccess;
  // Reached only by the delayed call "AddTorque".
  void AddTorque();

  th::Ref<th::Puppet> puppet;
  th::Ref<th::Rigidbody> TopSpineBody;
};

}  // namespace TavloGames
