/*
 * Runs a handhold's side of a throw: the contacts it makes in flight, the skin it shows and the
 * way it ends up placed, carried off or falling. ThrowerController moves it with a tween, and
 * OnTriggerEnter completes or kills that tween, which hands control back to the callbacks attached
 * there. The two share triggeredTag, isComingForSpider, dead and IsPlaced, so the order in which
 * these are set and the tween is ended matters. Once IsPlaced is set, further contacts are
 * ignored.
 */
#include "throwing/ThrowableItem.h"

#include <algorithm>

#include "gameflow/Haptic.h"
#include "hazards/Enemy.h"
#include "hazards/Spider.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Random.h"
#include "platform/Rigidbody.h"
#include "platform/SphereCollider.h"
#include "platform/Tween.h"
#include "throwing/ThrowerController.h"

namespace TavloGames {

namespace {
constexpr float kThrowableClearRadius = 0.12f;

bool ThrowableIsObstacleTag(const th::GameObject& obj) {
  return obj.CompareTag("Block") || obj.CompareTag("Enemy") || obj.CompareTag("Spider") ||
         obj.CompareTag("CantJumpable");
}
}  // namespace

void ThrowableItem::OnCreated() {
  // An end point leaves here without an animator and with its collider untouched; the other
  // methods repeat this test to leave it alone.
  if (IsEndPoint) return;
  _anim = gameObject().GetComponentInChildren<th::Animator>();
  isPlayerHoldMe_ = false;
  // The flight is steered by OnTriggerEnter, so the sphere has to report overlaps instead of
  // colliding.
  if (auto* sphere = gameObject().GetComponent<th::SphereCollider>()) sphere->setTrigger(true);
  if (!Items.empty() && (itemType < 1 || itemType > static_cast<int>(Items.size())))
    th::Log::Error("ThrowableItem '{}': itemType {} is outside its {} variants; its grip data comes from variant 1",
                   gameObject().name(), itemType, Items.size());
}

ThrowableItemData* ThrowableItem::GetData() const {
  if (IsEndPoint) return gameObject().GetComponent<ThrowableItemData>();
  if (Items.empty()) return nullptr;
  // With 3 variants, itemType 3 gives index 2, while 0 and 4 both give index 0.
  const int index = itemType >= 1 && itemType <= static_cast<int>(Items.size()) ? itemType - 1 : 0;
  return Items[static_cast<size_t>(index)].get();
}

// Here type counts from 0, as the saved skin index does, while itemType counts from 1. With 3
// variants, type 2 shows the last one and type 3 falls back to the first. itemType isn't touched,
// so the grip data stays the same.
void ThrowableItem::ChangeItemRuntime(int type) {
  if (IsEndPoint) return;
  if (Items.empty()) {
    th::Log::Error("ThrowableItem '{}': no skin variants to show skin {}", gameObject().name(), type);
    return;
  }
  for (const auto& variant : Items)
    if (variant) variant->gameObject().SetActive(false);
  if (type < 0 || type >= static_cast<int>(Items.size())) {
    // The index comes from the save, which may be from another build or edited.
    th::Log::Error("ThrowableItem '{}': skin {} is outside its {} variants; showing skin 0", gameObject().name(), type,
                   Items.size());
    type = 0;
  }
  if (ThrowableItemData* shown = Items[static_cast<size_t>(type)].get()) shown->gameObject().SetActive(true);
}

// Counts from 1 and has no fallback: with 3 variants, itemType 3 shows the last, and 0 or 4 leaves
// all of them hidden.
void ThrowableItem::ItemChanged_Editor() {
  if (IsEndPoint) return;
  for (const auto& variant : Items)
    if (variant) variant->gameObject().SetActive(false);
  if (itemType >= 1 && itemType <= static_cast<int>(Items.size()))
    if (ThrowableItemData* shown = Items[static_cast<size_t>(itemType - 1)].get()) shown->gameObject().SetActive(true);
}

bool ThrowableItem::CheckForCollider() {
  const std::vector<th::Collider*> found =
      th::Physics::OverlapSphere(transform().position(), kThrowableClearRadius, th::Physics::kAllLayers);
  // Keeps everything the query found, whatever its tag; only the obstacle tags decide the result
  // below.
  colliders.assign(found.begin(), found.end());
  colliderCount = static_cast<int>(found.size());
  return std::none_of(found.begin(), found.end(),
                      [](const th::Collider* c) { return ThrowableIsObstacleTag(c->gameObject()); });
}

void ThrowableItem::OnTriggerEnter(th::Collider& other) {
  if (IsEndPoint || IsPlaced) return;
  th::GameObject& otherObj = other.gameObject();
  // Copy: the callbacks below may reparent or destroy the other object.
  const std::string tag = otherObj.tag();
  th::Log::Info(tag);
  // The tag outlasts the contact, and ItemPlaced reads it later: a handhold that brushed a block
  // on its way is still refused at the wall, because touching the wall doesn't overwrite it.
  if (tag != "Wall") triggeredTag = tag;

  if (tag == "Spider") {
    // Set before the tween is completed, since ItemPlaced turns away a handhold with this flag and
    // the tween's callbacks may call it.
    isComingForSpider = true;
    th::Tweens::Complete(gameObject());
    RemoveFromThrower();
    th::ObjectRef otherRef(&otherObj);
    if (Spider* spider = otherObj.GetComponent<Spider>()) spider->EnableRigid();
    if (th::GameObject* still = otherRef.get()) transform().SetParent(&still->transform(), true);
    dead = true;
    PlayTrigger("Throw");
    RemoveFromThrower();
  } else if (tag == "Wall") {
    // Ending the flight is what places the handhold: for a throw at the wall, the OnKill callback
    // from ThrowerController calls ItemPlaced.
    th::Tweens::Kill(gameObject(), false);
  } else if (tag == "Enemy") {
    th::ObjectRef otherRef(&otherObj);
    th::Tweens::Kill(gameObject(), false);
    // The kill can run callbacks, so the enemy's object is looked up again before it is used.
    th::GameObject* still = otherRef.get();
    if (!still) return;
    Enemy* enemy = ThrowerController::FindEnemy(*still);
    th::Ref<Enemy> enemyRef(enemy);
    transform().SetParent(&still->transform(), true);
    PlayTrigger("Throw");
    if (Enemy* e = enemyRef.get()) e->Die();
    RemoveFromThrower();
  }
}

void ThrowableItem::Fall() {
  if (IsEndPoint) return;
  RemoveFromThrower();
  Haptic::Vibrate(EventTypes::ObjectPlacedFail);
  th::Tweens::Kill(gameObject(), false);
  if (auto* body = gameObject().GetComponent<th::Rigidbody>()) {
    // While the body is kinematic, physics doesn't move it, so this has to come before the torque.
    body->setKinematic(false);
    // Separate variables fix the order of the draws as x, y, z; calls written as constructor
    // arguments could be evaluated in any order.
    const int a = th::Random::Range(0, 360);
    const int b = th::Random::Range(0, 360);
    const int c = th::Random::Range(0, 360);
    body->AddTorque(th::Vec3(static_cast<float>(a), static_cast<float>(b), static_cast<float>(c)));
  }
}

void ThrowableItem::Placed() {
  if (IsEndPoint) return;
  PlayTrigger("Throw");
  IsPlaced = true;
}

void ThrowableItem::PlacedCompleted() {
  if (!IsEndPoint) IsPlaced = true;
}

void ThrowableItem::CharacterHoldMe(bool left) {
  if (IsEndPoint) return;
  PlayTrigger(left ? "Right" : "Left");
}

void ThrowableItem::PlayTrigger(const char* trigger) {
  // An end point never gets an animator in OnCreated, so triggers do nothing for it.
  if (th::Animator* anim = _anim.get()) anim->SetTrigger(trigger);
}

void ThrowableItem::RemoveFromThrower() {
  if (ThrowerController* thrower = ThrowerController::Instance.get()) thrower->RemoveItem(this);
}

}  // namespace TavloGames
