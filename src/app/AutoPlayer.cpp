#include "app/AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "climber/Climber.h"
#include "engine/core/World.h"
#include "engine/services/RandomMapping.h"
#include "gameflow/GameManager.h"
#include "hazards/Conveyor.h"
#include "hazards/Enemy.h"
#include "hazards/Spider.h"
#include "hazards/StoneProjectile.h"
#include "platform/BoxCollider.h"
#include "platform/Button.h"
#include "platform/Camera.h"
#include "platform/CapsuleCollider.h"
#include "platform/OffscreenIndicator.h"
#include "platform/Physics.h"
#include "platform/RectTransform.h"
#include "platform/Rigidbody.h"
#include "platform/Scene.h"
#include "platform/SphereCollider.h"
#include "throwing/ThrowableItem.h"
#include "throwing/ThrowerController.h"
#include "ui/UIEvent.h"

namespace th {

namespace {

using TavloGames::ThrowableItem;
using TavloGames::ThrowerController;

constexpr float kBotThinkEvery = 0.05f;      // seconds between two looks at the screen
constexpr float kBotLookAroundEvery = 1.0f;  // seconds between two searches of the scene's cast
constexpr float kBotFlight = 0.7f;           // a throw counts as on its way this long
constexpr float kBotHazardRetry = 0.8f;      // before throwing at the same hazard again
constexpr float kBotStuckAfter = 2.0f;       // a climber this long still gets a new handhold
constexpr float kBotTopMargin = 0.11f;       // of the screen height: the gold and level labels
constexpr float kBotBottomMargin = 0.04f;
constexpr float kBotSideMargin = 0.05f;
constexpr float kBotPlaceClearance = 0.12f;  // the thrower's own check around a landing point
constexpr float kBotEndReach = 0.2f;         // the end point is taken this much beyond a jump
constexpr float kBotEnemyReachX = 2.1f;      // a climber holding this near a live enemy is hit
constexpr float kBotEnemyBelow = 0.3f, kBotEnemyAbove = 3.0f;
constexpr float kBotDropColumn = 1.0f;      // half width of a falling object's path
constexpr float kBotHangingColumn = 0.75f;  // and of the place under one still hanging
//   // half width of a falling object's path
constexpr float kBotSpiderThreat = 2.2f;  // a spider this near the hand is knocked off first

std::uint64_t BotKey(Handle h) {
  return (std::uint64_t(h.generation) << 32) | h.index;
}

bool BotIsObstacleTag(const std::string& tag) {
  return tag == "Block" || tag == "CantJumpable";
}

// Tags a throw cannot stick to as a handhold the climber would take.
bool BotIsNoHoldTag(const std::string& tag) {
  return BotIsObstacleTag(tag) || tag == "Spider" || tag == "Enemy" || tag == "DropProjectile" || tag == "Player" ||
         tag == "ThrowableItem" || tag == "EndPoint";
}

Vec3 BotColliderCentre(const Collider& c) {
  const Transform& t = c.transform();
  if (auto* box = dynamic_cast<const BoxCollider*>(&c)) return t.TransformPoint(box->center());
  if (auto* sphere = dynamic_cast<const SphereCollider*>(&c)) return t.TransformPoint(sphere->center());
  if (auto* capsule = dynamic_cast<const CapsuleCollider*>(&c)) return t.TransformPoint(capsule->center());
  return t.position();
}

// Where a point shows, when it shows inside the part of the screen a tap may use.
std::optional<Vec2> BotOnScreen(const Camera& camera, const Vec3& world) {
  const Vec3 s = camera.WorldToScreenPoint(world);
  const float w = float(Screen::Width()), h = float(Screen::Height());
  if (s.z <= 0) return std::nullopt;
  if (s.x < w * kBotSideMargin || s.x > w * (1 - kBotSideMargin)) return std::nullopt;
  if (s.y < h * kBotBottomMargin || s.y > h * (1 - kBotTopMargin)) return std::nullopt;
  return Vec2(s.x, s.y);
}

bool BotTouchesTag(const Vec3& at, float radius, bool (*match)(const std::string&)) {
  for (Collider* c : Physics::OverlapSphere(at, radius))
    if (match(c->gameObject().tag())) return true;
  return false;
}

bool BotIsRock(const std::string& tag) {
  return tag == "Block";
}
bool BotIsDrop(const std::string& tag) {
  return tag == "DropProjectile";
}
bool BotIsPlacementSpoiler(const std::string& tag) {
  return BotIsObstacleTag(tag) || tag == "Spider" || tag == "Enemy";
}

// A rock between the hand and a handhold blocks the climber's jump to it;
// `rocks` holds the layers the rocks in sight lie on.
bool BotLineClear(const Vec3& from, const Vec3& to, int rocks) {
  const float length = math::Distance(from, to);
  if (rocks == 0 || length < 1e-4f) return true;
  return !Physics::Raycast(from, (to - from) / length, length, rocks);
}

struct BotDropPath {
  float x = 0;
  float y = 0;  // the falling object's height, or the top of the screen while only its marker shows
  float halfWidth = 0;
};

}  // namespace

std::optional<BotSkill> BotSkill::Named(std::string_view name) {
  // Slower, rarer and wider of the mark at lower skill.
  if (name == "novice") return BotSkill{"novice", 0.55f, 0.5f, 40, 1};
  if (name == "normal") return BotSkill{"normal", 0.3f, 1.0f / 3.0f, 25, 2};
  if (name == "expert") return BotSkill{"expert", 0.25f, 1.0f / 3.0f, 12, 2};
  return std::nullopt;
}

std::optional<BotPlan> BotPlanNamed(std::string_view name) {
  if (name == "play") return BotPlan::Play;
  if (name == "careless") return BotPlan::Careless;
  if (name == "idle") return BotPlan::Idle;
  return std::nullopt;
}

std::string AutoPlayer::DescribeHazards() {
  std::vector<std::pair<std::string, int>> kinds;
  auto count = [&](const std::string& kind) {
    for (auto& [name, n] : kinds)
      if (name == kind) return void(++n);
    kinds.emplace_back(kind, 1);
  };
  for (Spider* s : Scene::FindAll<Spider>())
    count(!s->IsSnake ? "spider" : s->IsJustMoveSnake ? "side snake" : "snake");
  for (Enemy* e : Scene::FindAll<Enemy>()) count(e->left ? "enemy left" : "enemy right");
  static const char* const kDrops[] = {"Easy1", "Easy2", "Normal1", "Normal2", "Hard1"};
  for (StoneProjectile* p : Scene::FindAll<StoneProjectile>())
    count(std::string("drop ") + kDrops[std::clamp(int(p->projectileDifficulty), 0, 4)]);
  static const char* const kBelts[] = {"Easy", "Normal", "Hard"};
  for (Conveyor* c : Scene::FindAll<Conveyor>())
    count(std::string("conveyor ") + (c->goUp ? "up " : "down ") + kBelts[std::clamp(int(c->Difficulty), 0, 2)]);
  std::string text;
  for (const auto& [name, n] : kinds)
    text += (text.empty() ? "" : ", ") + name + (n > 1 ? " x" + std::to_string(n) : "");
  return text.empty() ? "none" : text;
}

float AutoPlayer::ClimbHeight() {
  const GameObject* start = Scene::FindObject("Start Line");
  float endY = -std::numeric_limits<float>::infinity();
  for (GameObject* o : Scene::FindObjectsWithTag("EndPoint")) endY = std::max(endY, o->transform().position().y);
  if (!start || !std::isfinite(endY)) return 0;
  return endY - start->transform().position().y;
}

AutoPlayer::AutoPlayer(BotSkill skill, BotPlan plan, std::uint64_t seed, bool keepPlaying)
    : skill_(std::move(skill)), plan_(plan), keepPlaying_(keepPlaying), random_(seed, 0x626f74ULL) {}

void AutoPlayer::Forget() {
  cast_ = Cast{};
  throws_.clear();
  firstSeen_.clear();
  lastSeenAt_.clear();
  needSince_ = -1;
  startPressed_ = false;
  lastThink_ = -1e9f;
  stillSince_ = 0;
  lastRoot_ = Vec3(0);
  heldPrevious_.clear();
  taken_ = Handle{};
}

void AutoPlayer::LookAround(float now) {
  if (now - cast_.lookedAt < kBotLookAroundEvery && cast_.camera && cast_.climber) return;
  Cast c;
  c.lookedAt = now;
  c.camera = Camera::Main();
  c.climber = Scene::FindFirst<Climber>();
  for (TavloGames::UIEvent* e : Scene::FindAll<TavloGames::UIEvent>()) c.buttons.push_back(e);
  for (Spider* s : Scene::FindAll<Spider>()) c.spiders.push_back(s);
  for (StoneProjectile* p : Scene::FindAll<StoneProjectile>()) c.drops.push_back(p);
  const std::vector<Collider*> colliders = Scene::FindAll<Collider>();
  for (Enemy* enemy : Scene::FindAll<Enemy>()) {
    // The body a handhold knocks down: a capsule tagged "Enemy" of its ragdoll.
    const Collider* best = nullptr;
    for (Collider* col : colliders) {
      if (!col->gameObject().CompareTag("Enemy") || col->isTrigger()) continue;
      if (ThrowerController::FindEnemy(col->gameObject()) != enemy) continue;
      if (!best || dynamic_cast<const CapsuleCollider*>(col)) best = col;
    }
    c.enemies.push_back(enemy);
    c.enemyBodies.push_back(best);
  }
  for (Collider* col : colliders)
    if (col->gameObject().CompareTag("Block")) c.rockLayers |= 1 << col->gameObject().layer();
  c.endY = std::numeric_limits<float>::infinity();
  for (GameObject* o : Scene::FindObjectsWithTag("EndPoint")) c.endY = std::min(c.endY, o->transform().position().y);
  cast_ = std::move(c);
}

float AutoPlayer::SeenFor(Handle object, float now) {
  auto [it, added] = firstSeen_.try_emplace(BotKey(object), now);
  return now - it->second;
}

float AutoPlayer::Gaussian() {
  // Box-Muller on two draws of the bot's own source.
  const float u1 = std::max(RandomMapping::UnitFromBits(random_.Next()), 1e-7f);
  const float u2 = RandomMapping::UnitFromBits(random_.Next());
  return std::sqrt(-2.0f * std::log(u1)) * std::cos(6.2831853f * u2);
}

void AutoPlayer::Poll(float now, InputState& state) {
  state.pointerDown = false;
  state.pointerHeld = false;
  state.pointerPosition = pointer_;
  World* world = World::Current();
  if (!world) return;
  if (world->ActiveSceneIndex() != scene_) {
    scene_ = world->ActiveSceneIndex();
    Forget();
  }
  if (now - lastThink_ < kBotThinkEvery) return;
  lastThink_ = now;
  const std::optional<Aim> aim = Decide(now);
  if (!aim) return;

  const float w = float(world->screenWidth()), h = float(world->screenHeight());
  const float sigma = skill_.aimErrorPx * h / 1920.0f;
  Vec2 p = aim->screen + Vec2(Gaussian(), Gaussian()) * sigma;
  p.x = std::clamp(p.x, 0.0f, w - 1);
  p.y = std::clamp(p.y, 0.0f, h - 1);
  pointer_ = p;
  state.pointerDown = true;
  state.pointerHeld = true;
  state.pointerPosition = p;
  lastTap_ = now;
  ++taps_;
  if (aim->isThrow) throws_.push_back({aim->world, now, aim->atHazard, aim->hazard});
}

std::optional<AutoPlayer::Aim> AutoPlayer::Decide(float now) {
  if (now - lastTap_ < skill_.tapInterval) return std::nullopt;
  if (std::optional<Aim> press = PressButton(now)) return press;

  ThrowerController* thrower = ThrowerController::Instance.get();
  if (!thrower || !ThrowerController::Started) return std::nullopt;
  if (!TavloGames::GameManager::IsGamePlaying || TavloGames::GameManager::IsGamePaused) return std::nullopt;
  if (plan_ == BotPlan::Idle) return std::nullopt;
  // A tap inside the thrower's interval throws nothing; a player soon feels the rhythm.
  if (now - lastTap_ < thrower->clickInterval + 0.02f) return std::nullopt;
  LookAround(now);
  const Camera* camera = cast_.camera.get();
  Climber* climber = cast_.climber.get();
  if (!camera || !climber || climber->IsDead || !climber->IsJumpable) return std::nullopt;

  throws_.erase(
      std::remove_if(throws_.begin(), throws_.end(), [&](const Throw& t) { return now - t.time > kBotHazardRetry; }),
      throws_.end());
  if (plan_ == BotPlan::Play) {
    if (std::optional<Aim> shot = ChooseHazard(*camera, *climber, now, true)) return shot;
  }
  if (std::optional<Aim> hold = ChooseHold(*camera, *climber, now)) return hold;
  if (plan_ == BotPlan::Play) return ChooseHazard(*camera, *climber, now, false);
  return std::nullopt;
}

std::optional<AutoPlayer::Aim> AutoPlayer::PressButton(float now) {
  const bool playing = TavloGames::GameManager::IsGamePlaying;
  const bool wantStart = !startPressed_ && !ThrowerController::Started;
  const bool wantContinue = keepPlaying_ && !playing && startPressed_;
  if (!wantStart && !wantContinue) return std::nullopt;
  LookAround(now);
  for (const Ref<TavloGames::UIEvent>& ref : cast_.buttons) {
    TavloGames::UIEvent* event = ref.get();
    if (!event) continue;
    const bool wanted = (event->ButtonType == TavloGames::UIButtonType::Start && wantStart) ||
                        (event->ButtonType == TavloGames::UIButtonType::Continue && wantContinue);
    if (!wanted) continue;
    const Button* button = event->gameObject().GetComponent<Button>();
    const RectTransform* rect = event->gameObject().GetComponent<RectTransform>();
    if (!button || !rect || !button->IsClickable()) continue;
    if (SeenFor(event->gameObject().handle(), now) < skill_.reaction) continue;
    if (event->ButtonType == TavloGames::UIButtonType::Start) startPressed_ = true;
    return Aim{rect->ScreenRect().center(), Vec3(0), false, false, {}};
  }
  return std::nullopt;
}

std::optional<AutoPlayer::Aim> AutoPlayer::ChooseHazard(const Camera& camera, const Climber& climber, float now,
                                                        bool urgentOnly) {
  const Transform* handT = climber.GetHand();
  const Vec3 root = climber.transform().position();
  const Vec3 hand = handT ? handT->position() : root;
  ThrowerController* thrower = ThrowerController::Instance.get();
  const int mask = thrower ? thrower->rayLayerMask : Physics::kAllLayers;

  struct Target {
    Handle key;
    Vec3 world;
    std::string tag;
    float threat;  // lower first
    bool urgent;
  };
  std::vector<Target> targets;
  for (const Ref<Spider>& ref : cast_.spiders) {
    Spider* spider = ref.get();
    if (!spider || spider->dead || !spider->isActiveAndEnabled()) continue;
    const Collider* collider = spider->gameObject().GetComponent<Collider>();
    const Vec3 at = collider ? BotColliderCentre(*collider) : spider->transform().position();
    const Handle key = spider->gameObject().handle();
    const auto last = lastSeenAt_.find(BotKey(key));
    const bool moving = last != lastSeenAt_.end() && math::Distance(last->second, at) > 0.005f;
    lastSeenAt_[BotKey(key)] = at;
    const float d = math::Distance(at, hand);
    targets.push_back({key, at, "Spider", d, moving || d < kBotSpiderThreat});
  }
  for (size_t i = 0; i < cast_.enemies.size(); ++i) {
    Enemy* enemy = cast_.enemies[i].get();
    const Collider* best = cast_.enemyBodies[i].get();
    if (!enemy || enemy->dead || !best || !best->isActiveAndEnabled()) continue;
    const Vec3 at = BotColliderCentre(*best);
    const float dy = std::fabs(at.y - root.y);
    targets.push_back({enemy->gameObject().handle(), at, "Enemy", dy, dy < 3.5f});
  }
  std::sort(targets.begin(), targets.end(),
            [](const Target& a, const Target& b) { return a.urgent != b.urgent ? a.urgent : a.threat < b.threat; });

  for (const Target& t : targets) {
    if (urgentOnly && !t.urgent) continue;
    const std::optional<Vec2> screen = BotOnScreen(camera, t.world);
    if (!screen) continue;
    if (SeenFor(t.key, now) < skill_.reaction) continue;
    const bool shotAlready =
        std::any_of(throws_.begin(), throws_.end(), [&](const Throw& th) { return th.atHazard && th.hazard == t.key; });
    if (shotAlready) continue;
    // Only a throw whose ray meets the hazard first goes for it.
    const Ray ray = camera.ScreenPointToRay(*screen);
    RaycastHit hit;
    if (!Physics::Raycast(ray.origin, ray.direction, hit, 100, mask) || !hit.collider) continue;
    if (hit.collider->gameObject().tag() != t.tag) continue;
    return Aim{*screen, t.world, true, true, t.key};
  }
  return std::nullopt;
}

std::optional<AutoPlayer::Aim> AutoPlayer::ChooseHold(const Camera& camera, const Climber& climber, float now) {
  ThrowerController* thrower = ThrowerController::Instance.get();
  const bool careful = plan_ == BotPlan::Play;
  const float maxRise = climber.maxJump_Y;
  const Vec3 root = climber.transform().position();
  const float handRise = std::max(climber.OffsetLeftHand.y, climber.OffsetRightHand.y);
  const float h = float(Screen::Height());

  // What the climber holds or is on its way to: the handhold that last left
  // the list on offer without falling.
  std::vector<Handle> onOffer;
  for (const Ref<ThrowableItem>& ref : thrower->ThrowableItems)
    if (ref) onOffer.push_back(ref->gameObject().handle());
  for (const Handle& was : heldPrevious_)
    if (std::find(onOffer.begin(), onOffer.end(), was) == onOffer.end()) taken_ = was;
  heldPrevious_ = onOffer;

  Vec3 from(root.x, root.y + handRise, 0);
  bool fromConveyor = false;
  if (GameObject* held = World::Current()->Resolve(taken_)) {
    const auto* item = held->GetComponent<ThrowableItem>();
    const Vec3 p = held->transform().position();
    // Only where the climber's hands are now: in the middle of a jump, or when
    // the list held a handhold twice, the body tells better than the list.
    if (item && !item->dead && std::fabs(p.y - from.y) < 0.35f) {
      from = p;
      fromConveyor = item->IsOnConveyor;
    }
  }
  const float wallZ = from.z;
  // The hand the next jump starts from, as the climber tests its line.
  const Vec3 hand = climber.GetHand() ? climber.GetHand()->position() : from;

  // Falling objects announced by their marker, or seen falling.
  std::vector<BotDropPath> drops;
  if (careful) {
    for (const Ref<StoneProjectile>& ref : cast_.drops) {
      StoneProjectile* p = ref.get();
      if (!p) continue;
      const auto* indicator = p->gameObject().GetComponentInChildren<OffscreenIndicator>(true);
      // The warning is on from the release until the object has passed the
      // climber: its marker at the edge, then the object itself in view.
      if (!indicator) continue;
      if (!indicator->isActiveAndEnabled()) {
        // Still hanging where it can be seen: nobody climbs right under it.
        const Rigidbody* rb = p->gameObject().GetComponentInChildren<Rigidbody>();
        GameObject* hanging = p->GetObject();
        if (!rb || !rb->isKinematic() || !hanging) continue;
        const Vec3 at = hanging->transform().position();
        const Vec3 s = camera.WorldToScreenPoint(at);
        if (s.z > 0 && s.x >= 0 && s.x <= float(Screen::Width()) && s.y >= 0 && s.y <= h)
          drops.push_back({at.x, at.y, kBotHangingColumn});
        continue;
      }
      const OffscreenPlacement seen = indicator->Placement(camera);
      if (SeenFor(p->gameObject().handle(), now) < skill_.reaction) continue;
      GameObject* body = p->GetObject();
      Vec3 at = body ? body->transform().position() : p->transform().position();
      if (seen.shown && seen.offScreen) {
        // Only the marker shows: its place along the top edge gives the column.
        const Vec3 onWall = camera.ScreenToWorldPoint(Vec3(seen.position.x, h, camera.WorldToScreenPoint(from).z));
        at = Vec3(onWall.x, std::max(at.y, onWall.y), at.z);
      }
      drops.push_back({at.x, at.y, kBotDropColumn});
    }
  }
  auto inDropPath = [&](float x, float y) {
    for (const BotDropPath& d : drops)
      if (std::fabs(x - d.x) < d.halfWidth && d.y > y - 0.6f) return true;
    return false;
  };
  std::vector<Vec3> liveEnemies, liveSpiders;
  if (careful) {
    for (const Ref<Enemy>& e : cast_.enemies)
      if (e && !e->dead) liveEnemies.push_back(e->transform().position());
    for (const Ref<Spider>& s : cast_.spiders)
      if (s && !s->dead) liveSpiders.push_back(s->transform().position());
  }
  auto nearEnemy = [&](const Vec3& p) {
    for (const Vec3& e : liveEnemies)
      if (std::fabs(p.x - e.x) < kBotEnemyReachX && p.y > e.y - kBotEnemyBelow && p.y < e.y + kBotEnemyAbove)
        return true;
    return false;
  };

  // Handholds ready above: those on offer and our own throws still in flight.
  std::vector<Vec3> rungs;
  for (const Ref<ThrowableItem>& ref : thrower->ThrowableItems) {
    if (!ref || ref->dead || (careful && ref->IsOnConveyor)) continue;
    rungs.push_back(ref->transform().position());
  }
  for (const Throw& t : throws_)
    if (!t.atHazard && now - t.time < kBotFlight) rungs.push_back(t.target);
  Vec3 frontier = from;
  int ready = 0;
  for (;;) {
    const Vec3* best = nullptr;
    for (const Vec3& r : rungs)
      if (r.y > frontier.y + 0.02f && r.y <= frontier.y + maxRise - 0.02f && (!best || r.y > best->y)) best = &r;
    if (!best) break;
    frontier = *best;
    ++ready;
  }
  const float endY = cast_.endY;
  const bool endInReach = endY - frontier.y <= maxRise + kBotEndReach - 0.05f;

  // A climber that has not moved for a while waits for a placement: give it one.
  if (math::Distance(root, lastRoot_) > 0.01f) stillSince_ = now;
  lastRoot_ = root;
  const bool stuck = now - stillSince_ > kBotStuckAfter && now - lastTap_ > 1.0f;
  const bool dodge = careful && inDropPath(root.x, root.y + handRise);
  const bool riding = careful && fromConveyor;

  bool need = !endInReach && ready < skill_.lookahead;
  if (stuck || dodge || riding) {
    need = true;
    frontier = from;  // the next handhold must be in reach of the one held
  }
  if (!need) {
    needSince_ = -1;
    return std::nullopt;
  }
  if (needSince_ < 0) needSince_ = now;
  if (!(stuck || dodge || riding) && now - needSince_ < skill_.reaction) return std::nullopt;

  // Aim below the greatest rise by the aim's likely miss, so a miss still lands in reach.
  const Vec3 up = camera.WorldToScreenPoint(frontier + Vec3(0, 1, 0)) - camera.WorldToScreenPoint(frontier);
  const float pxPerUnit = std::max(1.0f, std::fabs(up.y));
  const float sigma = skill_.aimErrorPx * h / 1920.0f / pxPerUnit;
  const float stepMax = std::max(0.45f, maxRise - 2.5f * sigma - 0.03f);
  const int mask = thrower->rayLayerMask;

  // Candidates in order of preference: high in reach, little sideways, near
  // the middle of the wall; when a falling object comes, out of its path.
  struct Candidate {
    float rise, dx, cost;
  };
  std::vector<Candidate> candidates;
  for (float rise = stepMax; rise >= 0.1f; rise -= 0.1f) {
    for (float dx : {0.0f, -0.25f, 0.25f, -0.5f, 0.5f, -0.75f, 0.75f, -1.0f, 1.0f, -1.3f, 1.3f, -1.6f, 1.6f}) {
      float cost = std::fabs(dx) * 0.6f + std::fabs(frontier.x + dx) * 0.15f + (stepMax - rise);
      if (dodge) cost -= std::min(1.0f, std::fabs(frontier.x + dx - root.x));
      candidates.push_back({rise, dx, cost});
    }
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.cost < b.cost; });

  std::optional<Aim> best;
  // A careful player uses a conveyor only when nothing else is in reach.
  for (int pass = 0; pass < 2 && !best; ++pass) {
    const bool allowConveyor = !careful || pass == 1;
    for (const Candidate& c : candidates) {
      const Vec3 target(frontier.x + c.dx, frontier.y + c.rise, wallZ);
      if (target.y > endY - 0.1f) continue;
      const std::optional<Vec2> screen = BotOnScreen(camera, target);
      if (!screen) continue;
      const Ray ray = camera.ScreenPointToRay(*screen);
      RaycastHit hit;
      if (!Physics::Raycast(ray.origin, ray.direction, hit, 100, mask) || !hit.collider) continue;
      const GameObject& surface = hit.collider->gameObject();
      if (BotIsNoHoldTag(surface.tag())) continue;
      // A handhold that lands beside a belt can still catch on its edge.
      bool onConveyor = surface.GetComponentInParent<Conveyor>() != nullptr;
      if (!onConveyor && !allowConveyor)
        for (Collider* near : Physics::OverlapSphere(hit.point, 0.25f))
          onConveyor = onConveyor || near->gameObject().GetComponentInParent<Conveyor>() != nullptr;
      if (onConveyor && !allowConveyor) continue;
      const Vec3 p = hit.point;
      if (p.y <= frontier.y + 0.05f || p.y > frontier.y + maxRise) continue;
      if (careful) {
        if (inDropPath(p.x, p.y) || nearEnemy(p)) continue;
        bool bySpider = false;
        for (const Vec3& sp : liveSpiders) bySpider = bySpider || math::Distance(sp, p) < 0.5f;
        if (bySpider || BotTouchesTag(p, 0.6f, BotIsDrop)) continue;
      }
      if (BotTouchesTag(p, kBotPlaceClearance + 2 * sigma, BotIsPlacementSpoiler)) continue;
      if (!BotLineClear(frontier == from ? hand : frontier, p, cast_.rockLayers)) continue;
      // Under a rock the next jump has nowhere to go but sideways.
      if (pass == 0 && BotTouchesTag(p + Vec3(0, 0.45f, 0), 0.3f, BotIsRock)) continue;
      best = Aim{*screen, p, true, false, {}};
      break;
    }
  }
  if (!best) return std::nullopt;
  needSince_ = -1;
  return best;
}

}  // namespace th
