/*
 * Runs the climb as a loop driven by item placements, conveyors, clip events and a position tween.
 * CheckForJump picks a handhold and calls Charge, which settles the hand and the target; the
 * Charged event then calls Jump, whose tween ends in Hold. Later events call AnimateItem and
 * HoldCompleted, and the latter searches for the next handhold at once. The steps share
 * currentLeft, near, GettedOffset and lastItem, so each relies on the one before it. The end
 * point, the top trigger and Die lead out of the loop.
 */
#include "climber/Climber.h"

#include <algorithm>
#include <vector>

#include "camera/CameraFollower.h"
#include "climber/ClimberAnimatorController.h"
#include "climber/ClimberHeadController.h"
#include "climber/ClimberPuppetController.h"
#include "climber/ClimberRigging.h"
#include "gameflow/GameManager.h"
#include "platform/Animator.h"
#include "platform/DebugDraw.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Scene.h"
#include "platform/Transform.h"
#include "platform/Tween.h"
#include "throwing/ThrowableItemData.h"
#include "throwing/ThrowerController.h"

using TavloGames::ThrowableItem;
using TavloGames::ThrowerController;

namespace {

th::Vec3 ClimberPos(const th::Component* c) {
  return c->transform().position();
}

// Takes out the first entry for the handhold, as the thrower's list does.
void ClimberRemoveFromList(std::vector<th::Ref<ThrowableItem>>& list, const ThrowableItem* item) {
  // No match leaves the list as it is, which can happen for an end point that CheckForJump found
  // by tag.
  auto it = std::find_if(list.begin(), list.end(), [item](const th::Ref<ThrowableItem>& r) { return r.get() == item; });
  if (it != list.end()) list.erase(it);
}

// The level's final handhold, looked up by its tag each time it is needed.
ThrowableItem* ClimberFindEndPoint() {
  for (th::GameObject* obj : th::Scene::FindObjectsWithTag("EndPoint"))
    if (auto* item = obj->GetComponent<ThrowableItem>()) return item;
  return nullptr;
}

}  // namespace

void Climber::OnCreated() {
  puppetController = gameObject().GetComponent<TavloGames::ClimberPuppetController>();
}

void Climber::OnFirstFrame() {
  if (CameraFollower* camera = CameraFollower::Instance.get()) {
    th::GameObject* hips = playerHips.get();
    camera->Create(&transform(), hips ? &hips->transform() : nullptr);
  }
  // Must precede the head lookup, which searches below this parent. Without a parent
  // headController stays empty, and the callers check for that.
  setNormalParent(transform().parent());
  if (th::Transform* root = normalParent())
    headController = root->gameObject().GetComponentInChildren<ClimberHeadController>();
  rigging = gameObject().GetComponent<ClimberRigging>();
  animatorController = gameObject().GetComponent<TavloGames::ClimberAnimatorController>();
  if (ThrowerController* thrower = ThrowerController::Instance.get()) {
    thrower->onItemPlaced.Add(this, &Climber::OnItemPlaced);
    // Remembered so that OnDestroyed unsubscribes from this same thrower, whatever Instance holds
    // by then.
    listeningTo_ = thrower;
  } else {
    th::Log::Error("Climber '{}': no ThrowerController in the scene; placed handholds will not reach it",
                   gameObject().name());
  }
}

void Climber::OnDestroyed() {
  if (ThrowerController* thrower = listeningTo_.get()) thrower->onItemPlaced.Remove(this, &Climber::OnItemPlaced);
}

// Charge switches currentLeft before the jump, so from then on this is the reaching hand, not the
// one on the old handhold.
th::Transform* Climber::GetHand() const {
  th::GameObject* hand = currentLeft ? leftHand.get() : rightHand.get();
  return hand ? &hand->transform() : nullptr;
}

th::Transform* Climber::GetRagdollTarget() const {
  auto* puppet = puppetController.get();
  return puppet ? puppet->GetPuppet() : nullptr;
}

void Climber::OnOffCapsuleCollider(bool on) {
  if (!capsuleCollider) capsuleCollider = gameObject().GetComponent<th::CapsuleCollider>();
  if (th::CapsuleCollider* body = capsuleCollider.get()) body->setEnabled(on);
}

void Climber::CheckForJumpOnConveyor() {
  CheckForJump(true);
}

void Climber::OnItemPlaced(ThrowableItem* /*lastitem*/) {
  // A placement during a jump is not lost: it stays in the thrower's list, and HoldCompleted
  // searches that list again.
  if (IsJumpable && isAnimatonEnded) CheckForJump(false);
}

// checkForFast marks a chained jump, asked for by HoldCompleted or a conveyor, which raises the
// animator speed; a jump started by a placement resets it to 1.
void Climber::CheckForJump(bool checkForFast) {
  if (!IsJumpable || IsDead) return;
  ThrowerController* thrower = ThrowerController::Instance.get();
  if (!thrower) return;

  std::vector<ThrowableItem*> work;
  for (const th::Ref<ThrowableItem>& ref : thrower->ThrowableItems)
    if (ThrowableItem* item = ref.get()) work.push_back(item);

  ThrowableItem* current = lastItem();
  // With no thrown handhold left, only the end point can be next, and it gets 0.2 of extra reach.
  if (work.empty() && current) {
    ThrowableItem* end = ClimberFindEndPoint();
    if (!end || ClimberPos(end).y - ClimberPos(current).y > maxJump_Y + 0.2f) return;
    work.push_back(end);
  }

  // The very first handhold is taken wherever it lies.
  if (!current) {
    if (work.empty()) return;
    ThrowableItem* first = work.front();
    GettedOffset = first->GetData() ? first->GetData()->GetOffset() : th::Vec2(0, 0);
    ClimberRemoveFromList(thrower->ThrowableItems, first);
    Charge(first);
    if (ClimberHeadController* look = headController.get()) look->Stabilize();
    return;
  }

  const th::Vec3 q = ClimberPos(current);
  std::vector<ThrowableItem*> candidates;
  for (ThrowableItem* t : work) {
    const float rise = ClimberPos(t).y - q.y;
    // A handhold must lie strictly higher. With the current one at y 2 and maxJump_Y 1, items at 2
    // and 3.1 are out and 3 is in, while an end point at 3.1 still passes the wider check below.
    if (rise > 0 && rise <= maxJump_Y) candidates.push_back(t);
  }
  if (ThrowableItem* end = ClimberFindEndPoint(); end && ClimberPos(end).y - q.y <= maxJump_Y + 0.2f)
    candidates.push_back(end);

  if (candidates.empty()) {
    // Nothing is in reach, so the head turns to the first listed handhold that is too high; list
    // order decides, not distance.
    for (const th::Ref<ThrowableItem>& ref : thrower->ThrowableItems) {
      ThrowableItem* t = ref.get();
      if (t && ClimberPos(t).y - q.y > maxJump_Y) {
        if (ClimberHeadController* look = headController.get()) look->LookToFarObject(ClimberPos(t));
        break;
      }
    }
    return;
  }

  // Farthest first; among equal distances the later candidate comes first.
  std::stable_sort(candidates.begin(), candidates.end(), [&q](ThrowableItem* a, ThrowableItem* b) {
    return th::math::Distance(ClimberPos(a), q) < th::math::Distance(ClimberPos(b), q);
  });
  std::reverse(candidates.begin(), candidates.end());

  ThrowableItem* chosen = nullptr;
  // currentLeft has not been switched yet, so the sight line starts at the hand on the current
  // handhold.
  const th::GameObject* handObj = currentLeft ? leftHand.get() : rightHand.get();
  const th::Vec3 from = handObj ? handObj->transform().position() : ClimberPos(this);
  for (ThrowableItem* t : candidates) {
    if (!t->IsPlaced && !t->IsEndPoint) continue;
    const th::Vec3 to = ClimberPos(t);
    const float length = th::math::Distance(from, to);
    // The length check avoids dividing by zero and counts a zero distance as clear. The ray stops
    // at the handhold, so nothing behind it can block.
    const bool blocked = length > 0 && th::Physics::Raycast(from, (to - from) / length, length, blockRayLayerMask);
    th::Debug::DrawLine(from, to, blocked ? th::Color{1, 0, 0, 1} : th::Color{0, 1, 0, 1}, 3.0f);
    if (!blocked) {
      chosen = t;
      break;
    }
  }

  if (chosen)
    if (ClimberHeadController* look = headController.get()) look->Stabilize();

  auto* driver = animatorController.get();
  th::Animator* anim = driver ? driver->_anim.get() : nullptr;
  if (chosen) {
    // The speed has to change before Jump runs, because Jump divides its duration by it.
    if (driver) {
      if (checkForFast)
        driver->AdditiveFastJump();
      else
        driver->EndFastJump();
    }
    // Released before Charge, which replaces lastItem with the new handhold.
    current->SetIsPlayerHoldMe(false);
    if (checkForFast && anim) anim->SetBool("HoldFast", true);
    if (chosen->IsOnConveyor) {
      SetIsOnConveyor(true);
    } else {
      SetIsOnConveyor(false);
      // Off the conveyor's carrier, if one had it.
      if (th::Transform* root = normalParent()) root->DetachFromParent();
    }
    GettedOffset = chosen->GetData() ? chosen->GetData()->GetOffset() : th::Vec2(0, 0);
    // Taken out so that later searches cannot choose the held handhold again.
    ClimberRemoveFromList(thrower->ThrowableItems, chosen);
    chosen->SetIsPlayerHoldMe(true);
    Charge(chosen);
    return;
  }

  if (checkForFast) {
    // Nothing clear to chain into: the holding hand stays on its handhold.
    ThrowableItemData* data = current->GetData();
    if (ClimberRigging* rig = rigging.get()) rig->DoIK(currentLeft, data ? data->GetHand(currentLeft, !near) : nullptr);
    if (anim) anim->SetBool("HoldFast", false);
  }
}

void Climber::Charge(ThrowableItem* item) {
  if (!IsJumpable || !item) return;
  isAnimatonEnded = false;
  currentlyAnimatingToJump = true;
  ThrowableItem* previous = lastItem();
  // Hands alternate from one handhold to the next. The first is taken by the left hand if it lies
  // at negative world x, otherwise by the right.
  currentLeft = previous ? !currentLeft : ClimberPos(item).x < 0;
  auto* driver = animatorController.get();
  if (driver) {
    driver->ChangeHand(currentLeft);
    driver->Charge();
  }
  if (previous) {
    const th::Vec3 from = ClimberPos(previous), to = ClimberPos(item);
    const float d = th::math::Distance(from, to);
    const float dy = to.y - from.y;
    // A small rise or a short distance is enough. A rise of 0.6 with 0.3 sideways gives d of about
    // 0.67, so near; 0.7 with 0.4 gives about 0.81, so not near.
    near = dy < 0.55f || d <= 0.75f;
    if (th::Animator* anim = driver ? driver->_anim.get() : nullptr) anim->SetBool("Near", near);
  }
  // Stays off through the jump until HoldCompleted turns it on again.
  OnOffCapsuleCollider(false);
  setLastItem(item);
  if (item->IsEndPoint && driver) driver->PrepareToClimb();
}

void Climber::Jump() {
  ThrowableItem* item = lastItem();
  if (!IsJumpable || !item) return;
  if (ClimberRigging* rig = rigging.get()) rig->OffAll();
  auto* driver = animatorController.get();
  if (driver) driver->Jump();

  // Works back from the handhold to the root position that puts the hand on it. For a near jump to
  // y 3 with a hand offset of 1.2, a Near_Y_Offset of 0.08 and g.y 0.04, the left hand gives 1.98
  // and the right 1.92.
  const th::Vec3 p = ClimberPos(item);
  const th::Vec2 g = GettedOffset;
  th::Vec3 target;
  if (currentLeft) {
    target.x = p.x - OffsetLeftHand.x + (near ? Near_X_Offset.x : 0.0f) + g.x;
    // The left hand takes the skin's Y offset only as a fixed step.
    target.y = p.y - OffsetLeftHand.y + (near ? Near_Y_Offset.x : 0.0f) + (g.y != 0 ? 0.1f : 0.0f);
  } else {
    target.x = p.x - OffsetRightHand.x + (near ? Near_X_Offset.y : 0.0f) + g.x;
    target.y = p.y - OffsetRightHand.y + (near ? Near_Y_Offset.y : 0.0f) + g.y;
  }
  target.z = p.z - 0.22f;

  th::Animator* anim = driver ? driver->_anim.get() : nullptr;
  // Keeps the tween in step with the faster clips: speed 1.2 gives 0.25 s, and a handhold on a
  // conveyor cuts that to about 0.19 s.
  float duration = 0.3f / (anim ? anim->speed : 1.0f);
  if (item->IsOnConveyor) duration *= 0.75f;

  // The tween may outlast the climber, so the callback goes through a Ref and checks it.
  th::Ref<Climber> self(this);
  th::Tweens::Move(gameObject(), target, duration).OnComplete([self] {
    if (Climber* c = self.get()) c->Hold(c->lastItem());
  });
}

// The argument is ignored; lastItem, set by Charge, decides what is held.
void Climber::Hold(ThrowableItem* /*item*/) {
  if (!IsJumpable) return;
  ThrowableItem* item = lastItem();
  auto* driver = animatorController.get();
  if (!driver) return;
  if (item && item->gameObject().CompareTag("EndPoint")) {
    // The state machine plays the climb-out instead of a hold.
    driver->PrepareToClimb();
    driver->ClimbOut();
    return;
  }
  driver->Hold();
}

void Climber::AnimateItem() {
  if (!IsJumpable) return;
  // Cleared before the item check, so the flag drops even when the handhold is gone.
  currentlyAnimatingToJump = false;
  ThrowableItem* item = lastItem();
  if (!item) return;
  if (!item->IsEndPoint && applyIk) {
    ThrowableItemData* data = item->GetData();
    if (ClimberRigging* rig = rigging.get()) rig->DoIK(currentLeft, data ? data->GetHand(currentLeft, !near) : nullptr);
  }
  item->CharacterHoldMe(currentLeft);
}

void Climber::HoldCompleted() {
  ThrowableItem* item = lastItem();
  if (!IsJumpable || !item) return;
  th::Log::Info("Hold Completed");
  OnOffCapsuleCollider(true);
  if (item->gameObject().CompareTag("EndPoint")) {
    if (auto* driver = animatorController.get()) driver->ClimbOut();
    return;
  }
  if (ThrowerController* thrower = ThrowerController::Instance.get()) thrower->canThrowObjects = true;
  // Set before CheckForJump, since a chained Charge clears it again. In the reverse order, a
  // placement in mid-jump could start a second charge.
  isAnimatonEnded = true;
  CheckForJump(true);
}

// Clearing IsJumpable makes the cycle's methods return early and a repeated trigger do nothing.
// Die tests only IsDead, so it still works.
void Climber::ColliderCollisionedClimbOut() {
  if (!IsJumpable) return;
  IsJumpable = false;
  if (ClimberRigging* rig = rigging.get()) rig->OffAll();
  if (auto* driver = animatorController.get()) driver->ClimbOut();
}

void Climber::EndGame() {
  if (auto* manager = TavloGames::GameManager::Instance.get()) manager->GameEnded(true);
}

void Climber::FinishGame() {
  // The false result belongs to death; the climb-out reports true.
  if (auto* manager = TavloGames::GameManager::Instance.get()) manager->GameEnded(false);
}

// Runs once. The ragdoll does not start here but on the death clip's Died event, and FinishGame
// follows after one second by its string name, which must match.
void Climber::Die() {
  if (IsDead) return;
  IsDead = true;
  th::Log::Info("Die");
  if (ClimberRigging* rig = rigging.get()) rig->OffAll();
  if (auto* driver = animatorController.get()) driver->Die();
  // Falls back off the wall.
  th::Tweens::MoveZ(gameObject(), transform().position().z - 0.3f, 0.2f);
  Invoke("FinishGame", 1.0f);
}

void Climber::Ragdoll() {
  if (CameraFollower* camera = CameraFollower::Instance.get()) camera->PlayerDead();
  if (auto* puppet = puppetController.get()) puppet->Dead(false);
}
