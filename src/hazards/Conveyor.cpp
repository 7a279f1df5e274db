/*
 * Scrolls a belt texture and moves a carrier transform on every frame, at speeds picked by
 * difficulty on creation and signed by goUp. An arriving throwable is listed in AddItem and
 * parented to the carrier, so moving the carrier moves its load; leaving undoes both. The
 * climber's root is parented to the carrier too while the climber holds a listed item. Solid and
 * trigger contacts share the same two handlers, and the list keeps an item reported by both from
 * being taken in twice.
 */
#include "hazards/Conveyor.h"

#include <algorithm>

#include "climber/Climber.h"
#include "platform/Log.h"
#include "platform/ParticleSystem.h"
#include "platform/Scene.h"
#include "platform/Time.h"
#include "platform/Transform.h"

namespace {
// Counted from zero, so this is the third material, which is why the error below asks for at least
// 3.
constexpr size_t kConveyorBeltMaterial = 2;
constexpr const char* kConveyorScrollProperty = "_AlbedoMap";
}  // namespace

void Conveyor::OnCreated() {
  th::GameObject& self = gameObject();
  const auto d = static_cast<size_t>(Difficulty);
  // A list that is too short leaves the member's initial value in place: 0.075 for speed, 1 for
  // itemSpeed. The belt still runs, but no longer at a pace tied to the difficulty.
  if (d < speeds.size())
    speed = speeds[d];
  else
    th::Log::Error("Conveyor '{}': speeds has no entry for difficulty {}", self.name(), d);
  if (d < itemSpeeds.size())
    itemSpeed = itemSpeeds[d];
  else
    th::Log::Error("Conveyor '{}': itemSpeeds has no entry for difficulty {}", self.name(), d);

  climber = th::Scene::FindFirst<Climber>();
  if (!climber) th::Log::Error("Conveyor '{}': no Climber in the scene", self.name());

  belt_ = self.GetComponent<th::MeshRenderer>();
  mat = belt_ ? belt_->MaterialCopy(kConveyorBeltMaterial) : nullptr;
  if (!mat)
    th::Log::Error("Conveyor '{}': needs a MeshRenderer with at least 3 materials; the belt will not scroll",
                   self.name());
  // Drops any earlier offset, so scrolling starts from zero.
  y = 0;

  if (th::GameObject* up = ParticleUp.get()) up->SetActive(!goUp);
  if (th::GameObject* down = ParticleDown.get()) down->SetActive(goUp);
  th::GameObject* playing = goUp ? ParticleDown.get() : ParticleUp.get();
  th::ParticleSystem* effect = playing ? playing->GetComponent<th::ParticleSystem>() : nullptr;
  if (!effect)
    th::Log::Error("Conveyor '{}': {} has no ParticleSystem", self.name(), goUp ? "ParticleDown" : "ParticleUp");
  else if (d < particleSimulationSpeed.size())
    effect->simulationSpeed = particleSimulationSpeed[d];
  else
    th::Log::Error("Conveyor '{}': particleSimulationSpeed has no entry for difficulty {}", self.name(), d);
}

void Conveyor::OnFrame() {
  UpdateMaterial();
  SlideItems();
}

void Conveyor::UpdateMaterial() {
  // The offset adds up without wrapping. At Normal a rising belt gains 0.13 per second, so after
  // ten seconds y is about 1.3; a falling belt counts down instead.
  y += GetSpeed() * th::Time::DeltaTime();
  if (mat && belt_) mat->SetTextureOffset(kConveyorScrollProperty, th::Vec2(0, y));
}

void Conveyor::SlideItems() {
  th::GameObject* carrier = SlideTransform.get();
  // One move for the whole load: items and climber follow as children of the carrier. At Normal
  // that is 0.7 units per second.
  if (carrier) carrier->transform().Translate(th::Vec3(0, GetItemSpeed() * th::Time::DeltaTime(), 0));
  // A copy: the climber's check may end up changing what the belt carries.
  const std::vector<th::Ref<TavloGames::ThrowableItem>> carried = AddItem;
  for (const auto& ref : carried) {
    TavloGames::ThrowableItem* h = ref.get();
    // Skips entries whose item is gone and items that are not placed at the moment; both stay in
    // the list.
    if (!h || !h->IsPlaced) continue;
    h->IsOnConveyor = true;
    if (!h->IsPlayerHoldMe()) continue;
    Climber* c = climber.get();
    if (!c) continue;
    // Arrived parents the climber only if the item was already held when it landed. Doing it here
    // as well covers a climber who grabs an item that is already riding.
    if (th::Transform* root = c->normalParent(); root && carrier) root->SetParent(&carrier->transform(), true);
    c->CheckForJumpOnConveyor();
  }
}

TavloGames::ThrowableItem* Conveyor::HandholdOf(th::Collider& other) const {
  // The tag decides. An untagged object is passed over silently, even if it has the component,
  // while a tagged one without the component is reported as a set-up error.
  if (!other.gameObject().CompareTag("ThrowableItem")) return nullptr;
  auto* h = other.gameObject().GetComponent<TavloGames::ThrowableItem>();
  if (!h)
    th::Log::Error("Conveyor '{}': '{}' is tagged ThrowableItem but has no ThrowableItem", gameObject().name(),
                   other.gameObject().name());
  return h;
}

bool Conveyor::Carries(const TavloGames::ThrowableItem* item) const {
  // Callers pass a non-null item, so an entry that resolves to null cannot match.
  return std::any_of(AddItem.begin(), AddItem.end(), [item](const auto& r) { return r.get() == item; });
}

void Conveyor::Arrived(th::Collider& other) {
  TavloGames::ThrowableItem* h = HandholdOf(other);
  if (!h || Carries(h)) return;
  th::GameObject* carrier = SlideTransform.get();
  if (carrier) h->transform().SetParent(&carrier->transform(), true);
  AddItem.emplace_back(h);
  h->IsOnConveyor = true;
  if (!h->IsPlayerHoldMe()) return;
  if (Climber* c = climber.get()) {
    c->SetIsOnConveyor(true);
    if (th::Transform* root = c->normalParent(); root && carrier) root->SetParent(&carrier->transform(), true);
  }
}

void Conveyor::Left(th::Collider& other) {
  TavloGames::ThrowableItem* h = HandholdOf(other);
  if (!h || !Carries(h)) return;
  // Kept as a Ref because Die below may end up removing the item; the pointer is asked for again
  // before Fall is called.
  th::Ref<TavloGames::ThrowableItem> ref(h);
  h->transform().DetachFromParent();
  Climber* c = climber.get();
  if (c && h->IsPlayerHoldMe() && c->IsOnConveyor() && !c->currentlyAnimatingToJump) {
    // Freed before Die, or the climber would go on moving with the carrier.
    if (th::Transform* root = c->normalParent()) root->DetachFromParent();
    c->Die();
  }
  if (TavloGames::ThrowableItem* still = ref.get()) still->Fall();
  // Erased last, so the item counts as carried until Fall has returned.
  AddItem.erase(std::remove(AddItem.begin(), AddItem.end(), ref), AddItem.end());
}

void Conveyor::OnCollisionEnter(th::Collider& other) {
  Arrived(other);
}
void Conveyor::OnTriggerEnter(th::Collider& other) {
  Arrived(other);
}
void Conveyor::OnCollisionExit(th::Collider& other) {
  Left(other);
}
void Conveyor::OnTriggerExit(th::Collider& other) {
  Left(other);
}
