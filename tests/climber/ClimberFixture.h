/*
 * Gives climber tests a whole working character without loading a real level. The constructor
 * points the asset root at a temporary folder and writes an animator controller there; BuildLevel
 * then creates the objects, wires them and runs one frame. After that a test adds handholds, puts
 * the climber in the middle of a step with HoldingAt, and advances the world itself. BuildLevel
 * has to come first, because those helpers use the thrower and climber it creates. The access
 * classes reach state that the tests read or force.
 */
#pragma once
// A level in miniature for the climber's tests: game manager, thrower,
// camera follower, and a character root holding the climber (rig, IK,
// driver, rigging, ragdoll controller) and its look target. Handholds are
// ThrowableItems with one skin variant whose grip anchors sit around them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera/CameraFollower.h"
#include "climber/Climber.h"
#include "climber/ClimberAnimationEvents.h"
#include "climber/ClimberAnimatorController.h"
#include "climber/ClimberHeadController.h"
#include "climber/ClimberPuppetController.h"
#include "climber/ClimberRigging.h"
#include "climber/ShoulderRotator.h"
#include "engine/services/LogCapture.h"
#include "gameflow/GameManager.h"
#include "platform/Animator.h"
#include "platform/Assets.h"
#include "platform/BipedIK.h"
#include "platform/BoxCollider.h"
#include "platform/CapsuleCollider.h"
#include "platform/HandPoser.h"
#include "platform/HumanoidRig.h"
#include "platform/Scene.h"
#include "platform/TypeRegistry.h"
#include "support/GameFixture.h"
#include "support/TestTempDir.h"
#include "throwing/ThrowableItem.h"
#include "throwing/ThrowableItemData.h"
#include "throwing/ThrowerController.h"

// Reaches the climber's private state, as a debugger would.
class ClimberTestAccess {
 public:
  static TavloGames::ThrowableItem* lastItem(const Climber& c) { return c.lastItem(); }
  static void setLastItem(Climber& c, TavloGames::ThrowableItem* item) { c.setLastItem(item); }
  // The accessors from here to rightHand return references, so a test can assign through them as
  // well as read.
  static bool& currentLeft(Climber& c) { return c.currentLeft; }
  static bool& near(Climber& c) { return c.near; }
  static bool& isAnimatonEnded(Climber& c) { return c.isAnimatonEnded; }
  static th::Vec2& gettedOffset(Climber& c) { return c.GettedOffset; }
  static int& blockRayLayerMask(Climber& c) { return c.blockRayLayerMask; }
  static th::ObjectRef& leftHand(Climber& c) { return c.leftHand; }
  static th::ObjectRef& rightHand(Climber& c) { return c.rightHand; }
  static void CheckForJump(Climber& c, bool fast) { c.CheckForJump(fast); }
};

// A null result means that the hand has no target at the moment, which tests use to tell which
// side is gripping.
class ClimberRiggingTestAccess {
 public:
  static th::GameObject* leftTarget(const ClimberRigging& r) { return r.leftHandTarget.get(); }
  static th::GameObject* rightTarget(const ClimberRigging& r) { return r.rightHandTarget.get(); }
};

// A writable reference, since BuildLevel has to supply the rest point that level data would
// normally name.
class ClimberHeadControllerTestAccess {
 public:
  static th::ObjectRef& headRig(ClimberHeadController& h) { return h.headRig; }
};

namespace TavloGames {
class ClimberAnimatorControllerTestAccess {
 public:
  static bool blocked(const ClimberAnimatorController& d) { return d.blockAnim; }
};
}  // namespace TavloGames

namespace th::test {

// Every parameter the climber's driver sets, and no clips that would send
// events: the tests step the cycle by hand.
inline const char* kClimberParamsController = R"({
  "parameters": [
    {"name": "Left", "type": "bool"}, {"name": "Charge", "type": "trigger"},
    {"name": "Near", "type": "bool"}, {"name": "ToClimb", "type": "bool"},
    {"name": "Jump", "type": "trigger"}, {"name": "Hold", "type": "trigger"},
    {"name": "HoldFast", "type": "bool"}, {"name": "Die", "type": "trigger"}
  ],
  "clips": {"hang": {"duration": 1}},
  "states": [{"name": "Hang", "clip": "hang"}]
})";

// Derived fixtures call BuildLevel themselves, usually in SetUp, so a test can prepare something
// before the level exists. Until then the pointers below are null.
class ClimberFixture : public GameFixture {
 protected:
  ClimberFixture() {
    // The asset root is shared by the whole process, so the old one is remembered before it is
    // replaced.
    oldAssets_ = Assets::Root();
    Assets::SetRoot(assetsDir.path().string());
    std::filesystem::create_directories(assetsDir / "animators");
    // Written before any Animator exists; BuildLevel refers to the file by its path relative to
    // the new root.
    WriteWholeFile(assetsDir / "animators/params.json", kClimberParamsController);
  }
  // The destructor body runs before the members are destroyed, so the root has already left the
  // temporary folder when assetsDir goes. Without this, later tests would look for assets there.
  ~ClimberFixture() override { Assets::SetRoot(oldAssets_); }

  // Builds the scene and runs its first frame, so the climber has linked the
  // camera and subscribed to the thrower.
  void BuildLevel() {
    // Components refer to each other and to fields filled further down, such as the controller
    // path, the hands and the head rig. Keeping it all in one batch means the wiring is complete
    // when EndCreationBatch is reached.
    world.BeginCreationBatch();
    manager = world.CreateObject("GameManager").AddComponent<TavloGames::GameManager>();
    thrower = world.CreateObject("Thrower").AddComponent<TavloGames::ThrowerController>();
    cameraObj = &world.CreateObject("Main Camera");
    cameraObj->setTag("MainCamera");
    cameraObj->transform().setPosition({0, 2, -10});
    camera = cameraObj->AddComponent<CameraFollower>();

    // The root holds the climber and the look target side by side. Moving the climber therefore
    // does not carry the look target along, and tests can see whether the head controller moves
    // it.
    root = &world.CreateObject("Character");
    climberObj = &world.CreateObject("Climber", &root->transform());
    climberObj->setTag("Player");
    // The rig is built before the rest because its bones are dereferenced below for the posers,
    // the hands, the head and the hips.
    rig = &HumanoidRig::Build(*climberObj, HumanoidRig::DefaultDescription());
    animator = climberObj->AddComponent<Animator>();
    animator->controller = "animators/params.json";
    ik = climberObj->AddComponent<BipedIK>();
    capsule = climberObj->AddComponent<CapsuleCollider>();
    climber = climberObj->AddComponent<Climber>();
    driver = climberObj->AddComponent<TavloGames::ClimberAnimatorController>();
    rigging = climberObj->AddComponent<ClimberRigging>();
    puppet = climberObj->AddComponent<TavloGames::ClimberPuppetController>();
    events = climberObj->AddComponent<TavloGames::ClimberAnimationEvents>();
    leftPoser = rig->GetBone(HumanBone::LeftHand)->gameObject().AddComponent<HandPoser>();
    rightPoser = rig->GetBone(HumanBone::RightHand)->gameObject().AddComponent<HandPoser>();
    // Assigned inside the batch, so the rigging can pass grip anchors to the posers from its first
    // use.
    rigging->leftHandPoser = leftPoser;
    rigging->rightHandPoser = rightPoser;
    // The hands go through the access class, while head and hips are open fields of the climber.
    ClimberTestAccess::leftHand(*climber) = &rig->GetBone(HumanBone::LeftHand)->gameObject();
    ClimberTestAccess::rightHand(*climber) = &rig->GetBone(HumanBone::RightHand)->gameObject();
    climber->head = &rig->GetBone(HumanBone::Head)->gameObject();
    climber->playerHips = &rig->GetBone(HumanBone::Hips)->gameObject();

    // The rest point for the look hangs on the chest, half a unit up and one unit along its z
    // axis, so it moves with the body.
    headRig = &world.CreateObject("HeadRig", rig->GetBone(HumanBone::Chest));
    headRig->transform().setLocalPosition({0, 0.5f, 1});
    lookTarget = &world.CreateObject("LookTarget", &root->transform());
    head = lookTarget->AddComponent<ClimberHeadController>();
    ClimberHeadControllerTestAccess::headRig(*head) = headRig;
    world.EndCreationBatch();
    Frames(1);
  }

  // A placed handhold offered in the thrower's list (unless told otherwise),
  // with one skin variant whose anchors sit 0.1 around it.
  TavloGames::ThrowableItem* Handhold(Vec3 position, Vec2 offset = {0, 0}, bool placed = true, bool offer = true) {
    // The counter gives the names "Handhold 1", "Handhold 2" and so on, which keeps several
    // handholds apart when debugging.
    GameObject& obj = world.CreateObject("Handhold " + std::to_string(++handholds_));
    obj.setTag("ThrowableItem");
    obj.transform().setPosition(position);
    // The skin is a child at the handhold's own origin and the anchors are its children, so moving
    // the handhold moves all its grips.
    GameObject& skin = world.CreateObject("Skin", &obj.transform());
    auto* data = skin.AddComponent<ThrowableItemData>();
    AddAnchors(*data, offset);
    auto* item = obj.AddComponent<TavloGames::ThrowableItem>();
    // Put straight into the variants list, because a handhold made in code has no level data to
    // fill it.
    ItemsOf(*item).push_back(data);
    item->IsPlaced = placed;
    // With offer false the item exists in the world but stays out of the thrower's list, for tests
    // that announce or list it themselves.
    if (offer) thrower->ThrowableItems.push_back(item);
    return item;
  }

  // The end point: tagged "EndPoint", its grip data on its own object.
  TavloGames::ThrowableItem* EndPoint(Vec3 position) {
    GameObject& obj = world.CreateObject("End Point");
    obj.setTag("EndPoint");
    obj.transform().setPosition(position);
    // The grip data sits on the same object as the item. Unlike Handhold, this fills neither the
    // variants list nor the thrower's list.
    auto* data = obj.AddComponent<ThrowableItemData>();
    AddAnchors(*data, {0, 0});
    auto* item = obj.AddComponent<TavloGames::ThrowableItem>();
    item->IsEndPoint = true;
    return item;
  }

  // Puts the climber on `item` as if it had held it for a while.
  void HoldingAt(TavloGames::ThrowableItem* item, bool left) {
    // These four values describe one state and have to agree: the item held, the hand holding it,
    // the finished animation, and the item's own note that it is held. The item must not be null.
    ClimberTestAccess::setLastItem(*climber, item);
    ClimberTestAccess::currentLeft(*climber) = left;
    ClimberTestAccess::isAnimatonEnded(*climber) = true;
    item->SetIsPlayerHoldMe(true);
  }

  TavloGames::ThrowableItem* last() const { return ClimberTestAccess::lastItem(*climber); }
  bool offered(const TavloGames::ThrowableItem* item) const {
    // Compares addresses, so a second handhold at the same place does not count as this one.
    for (const auto& r : thrower->ThrowableItems)
      if (r.get() == item) return true;
    return false;
  }

  // Runs frames until `done` holds; returns the time it took, or -1.
  template <class F>
  float RunUntil(F done, float dt, float limit) {
    // The condition is tested after a frame, not before the first one, so a success returns at
    // least dt: with dt 0.005 and success on the third frame, about 0.015. The time is summed in
    // float, so callers should leave a small tolerance. A run without success can pass the limit
    // by less than one dt.
    float t = 0;
    while (t < limit) {
      world.Frame(dt);
      t += dt;
      if (done()) return t;
    }
    return -1;
  }

  TestTempDir assetsDir;
  // Lives as long as the fixture, so a test can search for messages logged at any point since its
  // start.
  LogCapture log;
  // These point at objects created in world. They do not keep them alive, so a test that destroys
  // an object must not use its pointer afterwards.
  TavloGames::GameManager* manager = nullptr;
  TavloGames::ThrowerController* thrower = nullptr;
  GameObject* cameraObj = nullptr;
  CameraFollower* camera = nullptr;
  GameObject* root = nullptr;
  GameObject* climberObj = nullptr;
  HumanoidRig* rig = nullptr;
  Animator* animator = nullptr;
  BipedIK* ik = nullptr;
  CapsuleCollider* capsule = nullptr;
  Climber* climber = nullptr;
  TavloGames::ClimberAnimatorController* driver = nullptr;
  ClimberRigging* rigging = nullptr;
  TavloGames::ClimberPuppetController* puppet = nullptr;
  TavloGames::ClimberAnimationEvents* events = nullptr;
  HandPoser* leftPoser = nullptr;
  HandPoser* rightPoser = nullptr;
  GameObject* headRig = nullptr;
  GameObject* lookTarget = nullptr;
  ClimberHeadController* head = nullptr;

 private:
  // Near anchors lie 0.1 to each side and 0.05 towards negative z, the side the camera is on; far
  // anchors are 0.05 higher. An unturned handhold at {0.3, 0.5, 0} has its near left grip at {0.2,
  // 0.5, -0.05} and its far right one at {0.4, 0.55, -0.05}.
  void AddAnchors(ThrowableItemData& data, Vec2 offset) {
    Transform& at = data.transform();
    auto anchor = [&](const char* name, Vec3 local) {
      GameObject& a = world.CreateObject(name, &at);
      a.transform().setLocalPosition(local);
      return &a;
    };
    data.LeftHand = anchor("NearLeft", {-0.1f, 0, -0.05f});
    data.RightHand = anchor("NearRight", {0.1f, 0, -0.05f});
    data.FarLeftHand = anchor("FarLeft", {-0.1f, 0.05f, -0.05f});
    data.FarRightHand = anchor("FarRight", {0.1f, 0.05f, -0.05f});
    data.OffsetX = offset.x;
    data.OffsetY = offset.y;
  }
  // The variants list is level data; tests fill it the way the loader does.
  static std::vector<Ref<ThrowableItemData>>& ItemsOf(TavloGames::ThrowableItem& item) {
    // Found through the type registry by plain names. Both must be registered under exactly these
    // names, as the results are used at once.
    const FieldInfo* field = TypeRegistry::Get().Find("ThrowableItem")->FindField("Items");
    // The registry hands back an untyped address, so the cast has to match the declared type of
    // the field. If that type changes, this line must change with it, for the compiler cannot
    // notice.
    return *static_cast<std::vector<Ref<ThrowableItemData>>*>(field->address(item));
  }

  // Holds the previous asset root from the constructor to the destructor.
  std::string oldAssets_;
  int handholds_ = 0;
};

}  // namespace th::test
