/*
 * Turns a pointer press into a ray, creates a handhold of the current skin and tweens it to the
 * hit point, with callbacks chosen by the target's tag. These hang the handhold on a spider or
 * enemy, leave it stuck, drop it, or pass it to ItemPlaced, which lists it and raises
 * onItemPlaced. ThrowableItem acts on the same flow from its side, by ending the tween on contact
 * and calling RemoveItem. No press counts until Started is set after OnCreated, which clears it.
 */
#include "throwing/ThrowerController.h"

#include <algorithm>

#include "gameflow/GameManager.h"
#include "gameflow/Haptic.h"
#include "hazards/Enemy.h"
#include "hazards/Spider.h"
#include "platform/Camera.h"
#include "platform/DebugDraw.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Puppet.h"
#include "platform/Scene.h"
#include "platform/Time.h"
#include "platform/Tween.h"
#include "platform/UI.h"
#include "throwing/ItemPrefabGetter.h"

namespace TavloGames {

namespace {
constexpr float kThrowRayLength = 100;
constexpr float kThrowDuration = 0.6f;
constexpr float kThrowAtSpiderDuration = 0.45f;
constexpr float kThrowDebugLineSeconds = 10;
}  // namespace

void ThrowerController::OnCreated() {
  Instance = this;
  ThrowableItems.clear();
  // New events drop earlier subscribers, so a listener has to subscribe after this has run.
  onMouseDown = th::Event<th::Vec3>();
  onItemPlaced = th::Event<ThrowableItem*>();
  canThrowObjects = true;
  if (th::GameObject* spawn = ThrowableItemSpawnPosition.get()) spawn->SetActive(false);
  // Static, so without this it would keep its value from the previous level.
  Started = false;
}

void ThrowerController::OnFrame() {
  if (!Started) return;
  if (GameManager::IsGamePaused || !GameManager::IsGamePlaying) return;
  if (!th::Input::PointerDown()) return;
  // A press on a button (the start button, the shop) is not a throw.
  if (th::UI::PointerOverUI()) return;
  const float now = th::Time::UnscaledSinceStart();
  // Unscaled time keeps the interval the same under slow motion. With lastItemTime 10 and
  // clickInterval 0.4, a press at 10.3 is dropped and one at 10.5 counts.
  if (now < lastItemTime + clickInterval) return;

  th::Camera* camera = th::Camera::Main();
  if (!camera) return;
  const th::Ray ray = camera->ScreenPointToRay(th::Input::PointerPosition());
  th::RaycastHit hit;
  if (!th::Physics::Raycast(ray.origin, ray.direction, hit, kThrowRayLength, rayLayerMask)) return;
  th::Collider* collider = hit.collider.get();
  if (!collider) return;
  // A press on the climber or on a handhold throws nothing and doesn't restart the click interval.
  if (collider->gameObject().CompareTag("Player") || collider->gameObject().CompareTag("ThrowableItem")) return;

  th::StartRoutine(*this, asd(ray.origin, hit.point));
  // OnFrame doesn't test this flag itself; the click interval is what spaces the throws.
  canThrowObjects = false;
  // Listeners run before the handhold exists, so the hit point is all they can use.
  onMouseDown.Raise(hit.point);
  MouseDown(ray.origin, hit.point, hit);
  // Also set when MouseDown found no template, so a failed throw waits out the interval too.
  lastItemTime = th::Time::UnscaledSinceStart();
}

void ThrowerController::MouseDown(const th::Vec3& rayOrigin, const th::Vec3& position, const th::RaycastHit& hitInfo) {
  Haptic::Vibrate(EventTypes::ObjectThrowed);

  ItemPrefabGetter* catalogue = ItemPrefabGetter::Instance.get();
  ThrowableItem* prefab = catalogue ? catalogue->GetPrefab() : nullptr;
  if (!prefab) {
    th::Log::Error("ThrowerController: no handhold template to throw (ItemPrefabGetter missing or empty)");
    return;
  }
  th::GameObject* spawn = ThrowableItemSpawnPosition.get();
  // Starts at the x and y of the ray but at the spawn object's depth; without a spawn object the
  // ray's own depth serves.
  const th::Vec3 start(rayOrigin.x, rayOrigin.y, spawn ? spawn->transform().position().z : rayOrigin.z);
  const th::Quat rotation = spawn ? spawn->transform().rotation() : th::math::Identity();
  th::GameObject& obj = th::Scene::Instantiate(prefab->gameObject(), start, rotation);
  ThrowableItem* item = obj.GetComponent<ThrowableItem>();
  lastItemPosition = position;

  th::Collider* collider = hitInfo.collider.get();
  th::GameObject& target = collider->gameObject();
  th::Log::Info(target.name());
  if (!item) return;

  // The callbacks hold checked references: the handhold, the target or this
  // controller may be gone by the time they run (the scene's teardown kills
  // every tween).
  const th::Ref<ThrowableItem> itemRef(item);
  const th::ObjectRef targetRef(&target);
  const th::Ref<ThrowerController> self(this);
  auto alive = [self] {
    ThrowerController* c = self.get();
    return c && !c->destroying() ? c : nullptr;
  };

  if (target.CompareTag("Spider")) {
    item->isComingForSpider = true;
    Spider* spider = target.GetComponent<Spider>();
    th::Vec3 end = position;
    if (th::GameObject* place = spider ? spider->itemPlaceTransform.get() : nullptr)
      end = place->transform().position();
    else
      th::Log::Error("ThrowerController: spider '{}' has no itemPlaceTransform; the handhold goes to the hit point",
                     target.name());
    // If either object is gone on arrival, nothing happens: there is no spider left to hang on or
    // to release.
    th::Tweens::Move(obj, end, kThrowAtSpiderDuration).OnComplete([itemRef, targetRef] {
      ThrowableItem* h = itemRef.get();
      th::GameObject* t = targetRef.get();
      if (!h || !t) return;
      h->transform().SetParent(&t->transform(), true);
      h->Placed();
      if (Spider* s = t->GetComponent<Spider>()) s->EnableRigid();
    });
  } else if (target.CompareTag("Enemy")) {
    th::Tweens::Move(obj, position, kThrowDuration).OnComplete([itemRef, targetRef] {
      ThrowableItem* h = itemRef.get();
      th::GameObject* t = targetRef.get();
      if (!h || !t) return;
      const th::Ref<Enemy> enemy(FindEnemy(*t));
      h->transform().SetParent(&t->transform(), true);
      h->Placed();
      if (Enemy* e = enemy.get()) e->Die();
    });
  } else if (target.CompareTag("CantJumpable")) {
    // The handhold sticks where it landed but never joins ThrowableItems, so the climber isn't
    // offered it and the total doesn't count it.
    th::Tweens::Move(obj, position, kThrowDuration).OnComplete([itemRef] {
      if (ThrowableItem* h = itemRef.get()) h->Placed();
    });
  } else if (target.CompareTag("Block") || target.CompareTag("DropProjectile")) {
    // A throw at these targets ends in a fall, whether the flight finishes or is cut short: the
    // kill callback drops the handhold unless it is already dead.
    th::Tweens::Move(obj, position, kThrowDuration)
        .OnComplete([itemRef, alive] {
          ThrowerController* c = alive();
          if (ThrowableItem* h = itemRef.get(); h && c) c->ItemPlaced(h);
        })
        .OnKill([itemRef, alive] {
          ThrowableItem* h = itemRef.get();
          if (!h || !alive() || h->dead) return;
          // Set before Fall, which kills this object's tweens again; the test above then stops a
          // second round.
          h->dead = true;
          h->Fall();
        });
  } else {
    // A throw that reaches the wall unstopped is placed by both callbacks:
    // the handhold enters the list twice.
    th::Tweens::Move(obj, position, kThrowDuration)
        .OnComplete([itemRef, alive] {
          ThrowerController* c = alive();
          if (ThrowableItem* h = itemRef.get(); h && c) c->ItemPlaced(h);
        })
        .OnKill([itemRef, alive] {
          ThrowerController* c = alive();
          if (ThrowableItem* h = itemRef.get(); h && c && !h->dead) c->ItemPlaced(h);
        });
  }
}

void ThrowerController::ItemPlaced(ThrowableItem* item) {
  const std::string& tag = item->triggeredTag;
  // The handhold met something other than plain wall on its way, so it isn't listed, counted or
  // announced.
  if (item->isComingForSpider || tag == "Enemy" || tag == "Spider" || tag == "DropProjectile" || tag == "Block") return;
  Haptic::Vibrate(EventTypes::ObjectPlaced);
  // The query runs where the handhold came to rest, which can be short of the point that was
  // tapped.
  if (!item->CheckForCollider()) return;
  ThrowableItems.emplace_back(item);
  if (!item->IsEndPoint) item->Placed();
  // Counts passes through here, not presses: a wall throw placed by both callbacks adds 2, and a
  // refused one adds 0.
  ++totalThrowedItemCount;
  // Raised last, so listeners already find the handhold listed and marked as placed.
  onItemPlaced.Raise(item);
}

void ThrowerController::HittedSpiderWrongly(ThrowableItem* item, Spider* spider) {
  RemoveItem(item);
  if (spider) spider->EnableRigid();
}

void ThrowerController::RemoveItem(ThrowableItem* item) {
  const th::Ref<ThrowableItem> ref(item);
  auto it = std::find(ThrowableItems.begin(), ThrowableItems.end(), ref);
  // An item that isn't listed is no error, which lets ThrowableItem call this for handholds that
  // were never placed.
  if (it != ThrowableItems.end()) ThrowableItems.erase(it);
}

Enemy* ThrowerController::FindEnemy(th::GameObject& hitObject) {
  for (th::Transform* t = &hitObject.transform(); t; t = t->parent()) {
    if (!t->gameObject().GetComponent<th::Puppet>()) continue;
    th::Transform* parent = t->parent();
    // The search ends at the nearest puppet: one at the scene root has no parent and gives null,
    // and puppets further up aren't tried.
    return parent ? parent->gameObject().GetComponentInChildren<Enemy>() : nullptr;
  }
  return nullptr;
}

// Takes the points by value because the routine runs on after OnFrame has returned, when
// references to its locals would dangle.
th::Routine ThrowerController::asd(th::Vec3 point, th::Vec3 endPoint) {
  float left = kThrowDebugLineSeconds;
  while (left > 0) {
    // Counts down in frame time: at 0.02 seconds a frame, the 10 seconds take about 500 redraws.
    left -= th::Time::DeltaTime();
    th::Debug::DrawLine(point, endPoint, th::Color{1, 0, 0, 1});
    co_await th::WaitFrame{};
  }
}

void ThrowerController::OnDestroyed() {
  onMouseDown.Clear();
  onItemPlaced.Clear();
  // A newer controller may have taken Instance over already, and then it must stay.
  if (Instance.get() == this) Instance = nullptr;
}

}  // namespace TavloGames
