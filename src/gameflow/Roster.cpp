/*
 * Fills the type registry with the game's components in one pass, grouped by area. Each entry ties
 * strings to member pointers: Field and EnumField for values set by level data, Op for methods
 * called by name. The compiler checks the pointers but not the strings, so a renamed string only
 * shows when data or a delayed call still uses the old one. The string need not equal the method's
 * name: "Checker" on Spider runs StartChecker. Props and the climbing demo are added last, through
 * the same registry.
 */
#include "gameflow/Roster.h"

#include "camera/CameraFollower.h"
#include "climber/Climber.h"
#include "climber/ClimberAnimationEvents.h"
#include "climber/ClimberAnimatorController.h"
#include "climber/ClimberHeadController.h"
#include "climber/ClimberPuppetController.h"
#include "climber/ClimberRigging.h"
#include "climber/ClimberTest.h"
#include "climber/ShoulderRotator.h"
#include "gameflow/Event.h"
#include "gameflow/GameEnderTrigger.h"
#include "gameflow/GameManager.h"
#include "gameflow/Loader.h"
#include "gameflow/NBSHeadEffector.h"
#include "gameflow/SdkEvent.h"
#include "gameflow/testerasd.h"
#include "hazards/CharacterDropper.h"
#include "hazards/CollisionGetter.h"
#include "hazards/Conveyor.h"
#include "hazards/Enemy.h"
#include "hazards/ProjectileTrigger.h"
#include "hazards/Spider.h"
#include "hazards/SpiderController.h"
#include "hazards/StoneProjectile.h"
#include "platform/TypeRegistry.h"
#include "props/PropTypes.h"
#include "throwing/Block.h"
#include "throwing/ItemPrefabGetter.h"
#include "throwing/ThrowableItem.h"
#include "throwing/ThrowableItemData.h"
#include "throwing/ThrowerController.h"
#include "ui/FingerTutorial.h"
#include "ui/GoldAdder.h"
#include "ui/GoldCounter.h"
#include "ui/HapticUI.h"
#include "ui/LevelCounter.h"
#include "ui/ShopPanel.h"
#include "ui/UIEvent.h"
#include "ui/UIHolder.h"
#include "ui/UIManager.h"
#include "wallclimb/WallClimbTypes.h"

namespace TavloGames {

// Must run before anything looks up one of these types or operations by name.
void RegisterGameTypes() {
  static bool registered = false;
  if (registered) return;
  // Set before the entries are added, so a call made while they are being added returns as well.
  // It is a plain bool, so calls belong on one thread.
  registered = true;
  // The registry is taken by reference, so the entries below and the two helper calls at the end
  // fill the same one.
  th::TypeRegistry& r = th::TypeRegistry::Get();

  // Game flow
  r.Register<Loader>().Op("LoadSDK", &Loader::LoadSDK).Op("LoadLevel", &Loader::LoadLevel);
  // GameEnded takes the bool win, so a call by name has to supply it; the other four operations
  // take no argument.
  r.Register<GameManager>()
      .Op("PrepareScene", &GameManager::PrepareScene)
      .Op("GameStarted", &GameManager::GameStarted)
      .Op("GameStartedInvoked", &GameManager::GameStartedInvoked)
      .Op("GameEnded", &GameManager::GameEnded)
      .Op("Continue", &GameManager::Continue);
  // No fields or operations are needed: OnTriggerEnter is a virtual override, reached through the
  // base class and not by name.
  r.Register<GameEnderTrigger>();
  // Loader::LoadSDK calls InitStart directly; the entry adds the route by name. The static Event
  // method is called only from C++ and has no entry.
  r.Register<SdkEvent>().Op("InitStart", &SdkEvent::InitStart);
  // Inside this namespace Event is the component with three values, not the th::Event template
  // that GameManager uses for its listeners.
  r.Register<Event>()
      .Field("EventName", &Event::EventName)
      .Field("EventId", &Event::EventId)
      .Field("Value", &Event::Value);
  // Even an empty marker needs its entry, or level data that names it would refer to an unknown
  // type.
  r.Register<NBSHeadEffector>();
  r.Register<testerasd>().Op("Test", &testerasd::Test);

  // Throwing
  r.Register<ThrowerController>()
      .Field("ThrowableItemPrefab", &ThrowerController::ThrowableItemPrefab)
      .Field("ThrowableItemSpawnPosition", &ThrowerController::ThrowableItemSpawnPosition).Required()
      .Field("rayLayerMask", &ThrowerController::rayLayerMask)
      .Field("clickInterval", &ThrowerController::clickInterval)
      .Field("z", &ThrowerController::z);
  // GameManager::ReskinHandholds calls ChangeItemRuntime directly with the skin number, so a
  // change to its parameter affects both that call and this entry.
  r.Register<ThrowableItem>()
      .Field("IsEndPoint", &ThrowableItem::IsEndPoint)
      .Field("itemType", &ThrowableItem::itemType)
      .Field("Items", &ThrowableItem::Items)
      .Op("Fall", &ThrowableItem::Fall)
      .Op("Placed", &ThrowableItem::Placed)
      .Op("PlacedCompleted", &ThrowableItem::PlacedCompleted)
      .Op("ChangeItemRuntime", &ThrowableItem::ChangeItemRuntime)
      .Op("ItemChanged_Editor", &ThrowableItem::ItemChanged_Editor);
  // Required() applies to the field added just before it, so it is repeated for each of the four
  // hands. The two offsets go without it and may be left out of level data.
  r.Register<ThrowableItemData>()
      .Field("LeftHand", &ThrowableItemData::LeftHand).Required()
      .Field("RightHand", &ThrowableItemData::RightHand).Required()
      .Field("FarLeftHand", &ThrowableItemData::FarLeftHand).Required()
      .Field("FarRightHand", &ThrowableItemData::FarRightHand).Required()
      .Field("OffsetX", &ThrowableItemData::OffsetX)
      .Field("OffsetY", &ThrowableItemData::OffsetY);
  // GameManager takes startLineMaterial from here for the start line's sprite on its first frame.
  // Only ItemPrefab is marked as required.
  r.Register<ItemPrefabGetter>()
      .Field("ItemPrefab", &ItemPrefabGetter::ItemPrefab).Required()
      .Field("startLineMaterial", &ItemPrefabGetter::startLineMaterial);
  r.Register<Block>()
      .Field("blockType", &Block::blockType)
      .Field("Blocks", &Block::Blocks)
      .Op("BlockChanged", &Block::BlockChanged);

  // Climber and camera
  r.Register<Climber>()
      .Field("OffsetLeftHand", &Climber::OffsetLeftHand)
      .Field("OffsetRightHand", &Climber::OffsetRightHand)
      .Field("leftHand", &Climber::leftHand).Required()
      .Field("rightHand", &Climber::rightHand).Required()
      .Field("blockRayLayerMask", &Climber::blockRayLayerMask)
      .Field("maxJump_Y", &Climber::maxJump_Y)
      .Field("playerHips", &Climber::playerHips).Required()
      .Field("head", &Climber::head).Required()
      .Field("capsuleCollider", &Climber::capsuleCollider)
      .Field("IsJumpable", &Climber::IsJumpable)
      .Field("Near_X_Offset", &Climber::Near_X_Offset)
      .Field("Near_Y_Offset", &Climber::Near_Y_Offset)
      .Field("applyIk", &Climber::applyIk)
      .Op("CheckForJumpOnConveyor", &Climber::CheckForJumpOnConveyor)
      .Op("Jump", &Climber::Jump)
      .Op("AnimateItem", &Climber::AnimateItem)
      .Op("HoldCompleted", &Climber::HoldCompleted)
      .Op("ColliderCollisionedClimbOut", &Climber::ColliderCollisionedClimbOut)
      .Op("Die", &Climber::Die)
      .Op("Ragdoll", &Climber::Ragdoll)
      .Op("EndGame", &Climber::EndGame)
      .Op("FinishGame", &Climber::FinishGame);
  // Names belong to their type: "Jump" here and "Jump" on Climber are two separate operations. The
  // underscore in "_anim" is part of the key.
  r.Register<ClimberAnimatorController>()
      .Field("_anim", &ClimberAnimatorController::_anim)
      .Op("Charge", &ClimberAnimatorController::Charge)
      .Op("Jump", &ClimberAnimatorController::Jump)
      .Op("Hold", &ClimberAnimatorController::Hold)
      .Op("PrepareToClimb", &ClimberAnimatorController::PrepareToClimb)
      .Op("ClimbOut", &ClimberAnimatorController::ClimbOut)
      .Op("AdditiveFastJump", &ClimberAnimatorController::AdditiveFastJump)
      .Op("EndFastJump", &ClimberAnimatorController::EndFastJump);
  // Only operations, no fields. Animation clips reach methods by these strings, so spellings such
  // as "Holded" and "Dance_EndGame" have to stay as the clips have them.
  r.Register<ClimberAnimationEvents>()
      .Op("Charged", &ClimberAnimationEvents::Charged)
      .Op("Jumped", &ClimberAnimationEvents::Jumped)
      .Op("HoldItem", &ClimberAnimationEvents::HoldItem)
      .Op("Holded", &ClimberAnimationEvents::Holded)
      .Op("Died", &ClimberAnimationEvents::Died)
      .Op("ClimbExitUp", &ClimberAnimationEvents::ClimbExitUp)
      .Op("Dance_EndGame", &ClimberAnimationEvents::Dance_EndGame);
  // Both hand posers are required, while rotateLeft and rotateRight are optional.
  r.Register<ClimberRigging>()
      .Field("leftHandPoser", &ClimberRigging::leftHandPoser).Required()
      .Field("rightHandPoser", &ClimberRigging::rightHandPoser).Required()
      .Field("rotateLeft", &ClimberRigging::rotateLeft)
      .Field("rotateRight", &ClimberRigging::rotateRight)
      .Op("OffAll", &ClimberRigging::OffAll);
  // The lower-case letters in "Onlyleft" and "Onlyright" follow the method names, and callers by
  // name have to use the same case.
  r.Register<ShoulderRotator>()
      .Field("left", &ShoulderRotator::left)
      .Field("right", &ShoulderRotator::right)
      .Field("rotation", &ShoulderRotator::rotation)
      .Op("Onlyleft", &ShoulderRotator::Onlyleft)
      .Op("Onlyright", &ShoulderRotator::Onlyright);
  r.Register<ClimberHeadController>()
      .Field("headRig", &ClimberHeadController::headRig).Required()
      .Op("Stabilize", &ClimberHeadController::Stabilize);
  // The puppet and the spine body must be supplied; BodyForce is optional. "AddTorque" is also an
  // operation of Enemy, with its own entry there.
  r.Register<ClimberPuppetController>()
      .Field("puppet", &ClimberPuppetController::puppet).Required()
      .Field("TopSpineBody", &ClimberPuppetController::TopSpineBody).Required()
      .Field("BodyForce", &ClimberPuppetController::BodyForce)
      .Op("Dead", &ClimberPuppetController::Dead)
      .Op("Alive", &ClimberPuppetController::Alive)
      .Op("AddTorque", &ClimberPuppetController::AddTorque);
  // Fields only: level data can fill this component, but no method of it can be called by name.
  r.Register<ClimberTest>()
      .Field("ik", &ClimberTest::ik)
      .Field("leftHandTarget", &ClimberTest::leftHandTarget)
      .Field("rightHandTarget", &ClimberTest::rightHandTarget);
  // Keys such as "offSet_2_vector" and "ek_Y_Offset" repeat the member names letter for letter;
  // tidying a string here would cut it off from level data that uses it.
  r.Register<CameraFollower>()
      .Field("playerAnimatorTarget", &CameraFollower::playerAnimatorTarget)
      .Field("playerRagdollTarget", &CameraFollower::playerRagdollTarget)
      .Field("RagdollFollowSpeed", &CameraFollower::RagdollFollowSpeed)
      .Field("FollowSpeed", &CameraFollower::FollowSpeed)
      .Field("offSet_2_vector", &CameraFollower::offSet_2_vector)
      .Field("ek_Y_Offset", &CameraFollower::ek_Y_Offset)
      .Field("useOffset_2", &CameraFollower::useOffset_2)
      .Op("PlayerDead", &CameraFollower::PlayerDead);

  // Hazards
  r.Register<Spider>()
      .Field("IsSnake", &Spider::IsSnake)
      .Field("IsJustMoveSnake", &Spider::IsJustMoveSnake)
      .Field("speed", &Spider::speed)
      .Field("itemPlaceTransform", &Spider::itemPlaceTransform).Required()
      .Op("Stop", &Spider::Stop)
      .Op("EnableRigid", &Spider::EnableRigid)
      .Op("Checker", &Spider::StartChecker);
  // "Triggered" is an operation on this type but a field on ProjectileTrigger below; the two
  // entries do not affect each other.
  r.Register<SpiderController>().Op("Triggered", &SpiderController::Triggered).Op("Kill", &SpiderController::Kill);
  // Both sticks, both blocks and both scanners are required, so an enemy is described with its
  // left and right parts whichever way the left field is set. CharacterDropper calls Kill directly
  // when the climber touches it.
  r.Register<Enemy>()
      .Field("left", &Enemy::left)
      .Field("puppet", &Enemy::puppet).Required()
      .Field("LeftStick", &Enemy::LeftStick).Required()
      .Field("RightStick", &Enemy::RightStick).Required()
      .Field("LeftBlock", &Enemy::LeftBlock).Required()
      .Field("RightBlock", &Enemy::RightBlock).Required()
      .Field("m_RigidBody", &Enemy::m_RigidBody).Required()
      .Field("HeadTransform", &Enemy::HeadTransform)
      .Field("rightScanner", &Enemy::rightScanner).Required()
      .Field("leftScanner", &Enemy::leftScanner).Required()
      .Field("offObjects", &Enemy::offObjects)
      .Field("Force", &Enemy::Force)
      .Op("Kill", &Enemy::Kill)
      .Op("Die", &Enemy::Die)
      .Op("OffRagdoll", &Enemy::OffRagdoll)
      .Op("OnRagdoll", &Enemy::OnRagdoll)
      .Op("AddTorque", &Enemy::AddTorque);
  // Needs no reference field, because it looks for its Enemy on its own object and the parents
  // above it.
  r.Register<CharacterDropper>();
  // EnumField takes the value names as well, so a value added to either enum needs its name added
  // here. The Required() after the second list covers projectileDifficulty only; SelectedObject
  // may be left out. The spelling "Dumbell" is part of the data format.
  r.Register<StoneProjectile>()
      .EnumField("SelectedObject", &StoneProjectile::SelectedObject, {"Bag", "Log", "Mace", "Dumbell"})
      .Field("Objects", &StoneProjectile::Objects).Required()
      .Field("minDrag", &StoneProjectile::minDrag)
      .Field("maxDrag", &StoneProjectile::maxDrag)
      .EnumField("projectileDifficulty", &StoneProjectile::projectileDifficulty,
                 {"Easy1", "Easy2", "Normal1", "Normal2", "Hard1"}).Required()
      .Op("Send", &StoneProjectile::Send)
      .Op("HittedToPlayer", &StoneProjectile::HittedToPlayer)
      .Op("Torque", &StoneProjectile::Torque);
  r.Register<ProjectileTrigger>().Field("Triggered", &ProjectileTrigger::Triggered);
  // Both send switches are plain fields, so what a collider reports is chosen in level data and
  // not through a call by name.
  r.Register<CollisionGetter>()
      .Field("sendCollisionEvent", &CollisionGetter::sendCollisionEvent)
      .Field("sendTriggerEvent", &CollisionGetter::sendTriggerEvent);
  // The particle parts and particleSimulationSpeed are required, but speeds and itemSpeeds are
  // not. Difficulty is optional too, and has three names where the projectiles have five.
  r.Register<Conveyor>()
      .Field("SlideTransform", &Conveyor::SlideTransform).Required()
      .Field("goUp", &Conveyor::goUp)
      .EnumField("Difficulty", &Conveyor::Difficulty, {"Easy", "Normal", "Hard"})
      .Field("speeds", &Conveyor::speeds)
      .Field("itemSpeeds", &Conveyor::itemSpeeds)
      .Field("particleSimulationSpeed", &Conveyor::particleSimulationSpeed).Required()
      .Field("y", &Conveyor::y)
      .Field("ParticleUp", &Conveyor::ParticleUp).Required()
      .Field("ParticleDown", &Conveyor::ParticleDown).Required();

  // UI and economy
  r.Register<UIManager>()
      .Field("holder", &UIManager::holder)
      .Field("OpenStartPanelOnStart", &UIManager::OpenStartPanelOnStart)
      .Op("OpenStartPanel", &UIManager::OpenStartPanel);
  // All six object fields are required, so a holder that lacks even one panel, the icons or the
  // buttons is incomplete.
  r.Register<UIHolder>()
      .Field("InGamePanel", &UIHolder::InGamePanel).Required()
      .Field("StartPanel", &UIHolder::StartPanel).Required()
      .Field("EndGamePanel", &UIHolder::EndGamePanel).Required()
      .Field("SkinPanel", &UIHolder::SkinPanel).Required()
      .Field("EndGameIcons", &UIHolder::EndGameIcons).Required()
      .Field("EndGameButtons", &UIHolder::EndGameButtons).Required()
      .Op("SetEndGameIcon", &UIHolder::SetEndGameIcon);
  // One component serves three kinds of button: ButtonType tells them apart, and the single
  // operation Clicked is shared.
  r.Register<UIEvent>()
      .EnumField("ButtonType", &UIEvent::ButtonType, {"Start", "Continue", "Skin"})
      .Op("Clicked", &UIEvent::Clicked);
  // Both the object and its text are required. The string "GoldAdded" names this method and is
  // separate from GameManager's OnGoldAdded event, which is raised in C++ and has no entry.
  r.Register<GoldAdder>()
      .Field("goldObject", &GoldAdder::goldObject).Required()
      .Field("goldText", &GoldAdder::goldText).Required()
      .Op("GoldAdded", &GoldAdder::GoldAdded);
  // This type and LevelCounter below are registered by type alone, so level data can place them
  // but has no values to set on them.
  r.Register<GoldCounter>();
  r.Register<LevelCounter>();
  // Only the three buttons are required. The sprites, prices, images, frames and locks are
  // separate fields, so adding an item to the shop means extending several of them in level data.
  r.Register<ShopPanel>()
      .Field("ItemSprites", &ShopPanel::ItemSprites)
      .Field("ItemPrices", &ShopPanel::ItemPrices)
      .Field("buyableItemImages", &ShopPanel::buyableItemImages)
      .Field("buyableItemFrames", &ShopPanel::buyableItemFrames)
      .Field("buyableItemLocks", &ShopPanel::buyableItemLocks)
      .Field("itemLock", &ShopPanel::itemLock)
      .Field("buyButton", &ShopPanel::buyButton).Required()
      .Field("cantBuyButton", &ShopPanel::cantBuyButton).Required()
      .Field("selectButton", &ShopPanel::selectButton).Required()
      .Field("ShowRoom_Items", &ShopPanel::ShowRoom_Items)
      .Field("ShowRoom_Scaler", &ShopPanel::ShowRoom_Scaler)
      .Field("NormalScale", &ShopPanel::NormalScale)
      .Op("Open", &ShopPanel::Open)
      .Op("Close", &ShopPanel::Close)
      .Op("ItemClicked", &ShopPanel::ItemClicked)
      .Op("SelectItem", &ShopPanel::SelectItem)
      .Op("BuyItem", &ShopPanel::BuyItem);
  r.Register<HapticUI>()
      .Field("imgOn", &HapticUI::imgOn)
      .Field("imgOff", &HapticUI::imgOff)
      .Op("Click", &HapticUI::Click);
  // No field here is required, so a level can use the component without naming an enemy or a
  // spider.
  r.Register<FingerTutorial>()
      .Field("useTut2", &FingerTutorial::useTut2)
      .Field("enemy", &FingerTutorial::enemy)
      .Field("useTut3", &FingerTutorial::useTut3)
      .Field("spider", &FingerTutorial::spider);

  // These two calls sit behind the same guard as the entries above, so repeated calls to
  // RegisterGameTypes do not add their types again.
  RegisterPropTypes(r);
  RegisterWallClimbTypes(r);
}

}  // namespace TavloGames
