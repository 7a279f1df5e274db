/*
 * Binds the hazard components to the strings that level data and calls by name use for them. In a
 * chain, Required marks the field just before it. Private members can be listed because their
 * classes declare this function a friend. The strings are the contract: a C++ member can be
 * renamed freely, but a changed string breaks whatever refers to it.
 */
#include "hazards/HazardTypes.h"

#include "hazards/CharacterDropper.h"
#include "hazards/CollisionGetter.h"
#include "hazards/Conveyor.h"
#include "hazards/Enemy.h"
#include "hazards/ProjectileTrigger.h"
#include "hazards/Spider.h"
#include "hazards/SpiderController.h"
#include "hazards/StoneProjectile.h"
#include "platform/TypeRegistry.h"

namespace TavloGames {

void RegisterHazardTypes(th::TypeRegistry& r) {
  // The name "Checker" leads to StartChecker, because Checker itself merely returns a routine that
  // somebody has to start.
  r.Register<Spider>()
      .Field("IsSnake", &Spider::IsSnake)
      .Field("IsJustMoveSnake", &Spider::IsJustMoveSnake)
      .Field("speed", &Spider::speed)
      .Field("itemPlaceTransform", &Spider::itemPlaceTransform)
      .Required()
      .Op("Stop", &Spider::Stop)
      .Op("EnableRigid", &Spider::EnableRigid)
      .Op("Checker", &Spider::StartChecker);
  // The group has no fields to fill in: it finds its spiders through the object hierarchy.
  r.Register<SpiderController>().Op("Triggered", &SpiderController::Triggered).Op("Kill", &SpiderController::Kill);
  // AddTorque is listed although it is private, since Enemy calls it by that string through
  // Invoke. The dead flag is left out as run-time state.
  r.Register<Enemy>()
      .Field("left", &Enemy::left)
      .Field("puppet", &Enemy::puppet)
      .Required()
      .Field("LeftStick", &Enemy::LeftStick)
      .Required()
      .Field("RightStick", &Enemy::RightStick)
      .Required()
      .Field("LeftBlock", &Enemy::LeftBlock)
      .Required()
      .Field("RightBlock", &Enemy::RightBlock)
      .Required()
      .Field("m_RigidBody", &Enemy::m_RigidBody)
      .Required()
      .Field("HeadTransform", &Enemy::HeadTransform)
      .Field("rightScanner", &Enemy::rightScanner)
      .Required()
      .Field("leftScanner", &Enemy::leftScanner)
      .Required()
      .Field("offObjects", &Enemy::offObjects)
      .Field("Force", &Enemy::Force)
      .Op("Kill", &Enemy::Kill)
      .Op("Die", &Enemy::Die)
      .Op("OffRagdoll", &Enemy::OffRagdoll)
      .Op("OnRagdoll", &Enemy::OnRagdoll)
      .Op("AddTorque", &Enemy::AddTorque);
  r.Register<CharacterDropper>();
  // SelectedObject is drawn anew in OnCreated, so a stored choice does not last. "Torque" has to
  // keep its name because Send schedules it by that string.
  r.Register<StoneProjectile>()
      .EnumField("SelectedObject", &StoneProjectile::SelectedObject, {"Bag", "Log", "Mace", "Dumbell"})
      .Field("Objects", &StoneProjectile::Objects)
      .Required()
      .Field("minDrag", &StoneProjectile::minDrag)
      .Field("maxDrag", &StoneProjectile::maxDrag)
      .EnumField("projectileDifficulty", &StoneProjectile::projectileDifficulty,
                 {"Easy1", "Easy2", "Normal1", "Normal2", "Hard1"})
      .Required()
      .Op("Send", &StoneProjectile::Send)
      .Op("HittedToPlayer", &StoneProjectile::HittedToPlayer)
      .Op("Torque", &StoneProjectile::Torque);
  r.Register<ProjectileTrigger>().Field("Triggered", &ProjectileTrigger::Triggered);
  r.Register<CollisionGetter>()
      .Field("sendCollisionEvent", &CollisionGetter::sendCollisionEvent)
      .Field("sendTriggerEvent", &CollisionGetter::sendTriggerEvent);
  // The difficulty names follow the order of the enum, whose value also indexes the three speed
  // lists: Hard is 2 and takes the third entry.
  r.Register<Conveyor>()
      .Field("SlideTransform", &Conveyor::SlideTransform)
      .Required()
      .Field("goUp", &Conveyor::goUp)
      .EnumField("Difficulty", &Conveyor::Difficulty, {"Easy", "Normal", "Hard"})
      .Field("speeds", &Conveyor::speeds)
      .Field("itemSpeeds", &Conveyor::itemSpeeds)
      .Field("particleSimulationSpeed", &Conveyor::particleSimulationSpeed)
      .Required()
      .Field("y", &Conveyor::y)
      .Field("ParticleUp", &Conveyor::ParticleUp)
      .Required()
      .Field("ParticleDown", &Conveyor::ParticleDown)
      .Required();
}

}  // namespace TavloGames
