// Every level of the shipped build is fair to a new player: its hazards are
// seen before they act, nothing is drawn over the gold and level labels, the
// first tap a little above the climber's hands places a handhold, a careful
// player tapping no faster than a person wins it, and an idle one does not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "climber/Climber.h"
#include "climber/ClimberFixture.h"
#include "engine/files/JsonSceneSource.h"
#include "engine/services/LogCapture.h"
#include "gameflow/Data.h"
#include "gameflow/GameManager.h"
#include "hazards/Conveyor.h"
#include "hazards/Enemy.h"
#include "hazards/ProjectileTrigger.h"
#include "hazards/Spider.h"
#include "hazards/SpiderController.h"
#include "hazards/StoneProjectile.h"
#include "platform/Assets.h"
#include "platform/Camera.h"
#include "platform/Collider.h"
#include "platform/OffscreenIndicator.h"
#include "platform/Physics.h"
#include "platform/RectTransform.h"
#include "platform/Rigidbody.h"
#include "platform/Scene.h"
#include "support/TestTempDir.h"
#include "support/UiFixture.h"
#include "throwing/ThrowableItem.h"
#include "throwing/ThrowerController.h"
#include "ui/FingerTutorial.h"

namespace TavloGames {
namespace {

using th::Vec2;
using th::Vec3;

constexpr float kScreenW = 1080, kScreenH = 1920;
// Inside this far from the side edges a hazard counts as seen.
constexpr float kSideMargin = 30;
// A person taps at most about twice a second.
constexpr float kTapGap = 0.5f;

int ShippedLevelCount() {
  std::ifstream in(std::string(TOEHOLD_ASSETS_DIR) + "/build.json");
  const nlohmann::json build = nlohmann::json::parse(in, nullptr, false);
  return build.is_object() ? int(build["scenes"].size()) - 1 : 0;
}

bool Overlaps(const th::UIRect& a, const th::UIRect& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

class LevelFairness : public th::test::UiFixture, public ::testing::WithParamInterface<int> {
 public:
  LevelFairness() : build(TOEHOLD_ASSETS_DIR), oldAssets_(th::Assets::Root()) {
    th::Assets::SetRoot(TOEHOLD_ASSETS_DIR);
    EXPECT_TRUE(build.LoadBuildList());
    world.SetSceneSource(&build);
  }
  ~LevelFairness() override { th::Assets::SetRoot(oldAssets_); }

  float Now() { return world.time().unscaledSinceStart; }
  bool Ended() { return ThrowerController::Started && !GameManager::IsGamePlaying; }

  void Load() {
    ASSERT_TRUE(world.LoadSceneNow(GetParam())) << testing::PrintToString(log.errors());
    Frames(1);
    climber = th::Scene::FindFirst<Climber>();
    camera = th::Camera::Main();
    ASSERT_NE(climber, nullptr);
    ASSERT_NE(camera, nullptr);
  }
  void Tap(Vec2 at, bool atHazard = false) {
    // Whole pixels, as a script holds them, so the record replays exactly.
    at = {std::round(at.x), std::round(at.y)};
    taps.Tap(at);
    Frames(1);
    // Half a frame early, so a replay fires in this very frame.
    const nlohmann::json event = {{"time", std::round((Now() - 0.5f / 60) * 1000) / 1000},
                                  {"tap", {std::lround(at.x), std::lround(at.y)}}};
    record.push_back(event);
    if (!atHazard) careless.push_back(event);
  }
  void PressStart() {
    while (Now() < 1) Frames(1);
    th::GameObject* start = th::Scene::FindObject("StartButton");
    ASSERT_NE(start, nullptr);
    Tap(start->GetComponent<th::RectTransform>()->ScreenRect().center());
    ASSERT_TRUE(ThrowerController::Started);
  }
  Vec2 Screen(const Vec3& world) const {
    const Vec3 s = camera->WorldToScreenPoint(world);
    return {s.x, s.y};
  }
  // The camera placed at `y`, as it is when the climber is there.
  template <class F>
  void WithCameraAt(float y, F&& f) {
    th::Transform& t = camera->transform();
    const Vec3 old = t.position();
    t.setPosition({old.x, y, old.z});
    f();
    t.setPosition(old);
  }
  th::UIRect Rect(const char* name) {
    th::GameObject* obj = th::Scene::FindObject(name);
    EXPECT_NE(obj, nullptr) << name;
    return obj ? obj->GetComponent<th::RectTransform>()->ScreenRect() : th::UIRect{};
  }
  std::vector<th::UIRect> Labels() { return {Rect("GoldBar"), Rect("LevelBar"), Rect("LevelLabel")}; }

  // What the tap ray meets at a screen point, as the thrower casts it.
  th::Collider* Hit(Vec2 at) {
    const th::Ray ray = camera->ScreenPointToRay(at);
    th::RaycastHit hit;
    const int mask = ThrowerController::Instance ? ThrowerController::Instance->rayLayerMask : th::Physics::kAllLayers;
    return th::Physics::Raycast(ray.origin, ray.direction, hit, 100, mask) ? hit.collider.get() : nullptr;
  }
  bool OnBareWall(Vec2 at) {
    th::Collider* c = Hit(at);
    return c && c->gameObject().tag() == "Wall" && !c->gameObject().GetComponentInParent<Conveyor>();
  }

  th::JsonSceneSource build;
  th::LogCapture log;
  Climber* climber = nullptr;
  th::Camera* camera = nullptr;
  // Every tap made, and the same without those thrown at hazards.
  nlohmann::json record = nlohmann::json::array();
  nlohmann::json careless = nlohmann::json::array();
  std::string oldAssets_;
};

// Each hazard lies inside the view from side to side, so it is seen once the
// camera reaches its height: the camera only moves up and down.
TEST_P(LevelFairness, EveryHazardLiesInsideTheViewFromSideToSide) {
  Load();
  struct Seen {
    std::string what;
    Vec3 at;
    float halfWidth;
  };
  std::vector<Seen> hazards;
  for (Spider* s : th::Scene::FindAll<Spider>())
    if (!s->IsJustMoveSnake) hazards.push_back({s->gameObject().name(), s->transform().position(), 0.2f});
  for (Enemy* e : th::Scene::FindAll<Enemy>()) {
    // The enemy and the scanner on its guarded side.
    const Vec3 at = e->transform().position();
    hazards.push_back({e->gameObject().name(), at, 0.3f});
    for (th::GameObject* scanner : {e->leftScanner.get(), e->rightScanner.get()})
      if (scanner && scanner->activeSelf())
        hazards.push_back({e->gameObject().name() + " scanner", scanner->transform().position(), 0.45f});
  }
  for (StoneProjectile* p : th::Scene::FindAll<StoneProjectile>())
    hazards.push_back({p->gameObject().name(), p->transform().position(), 0.45f});
  for (Conveyor* c : th::Scene::FindAll<Conveyor>())
    hazards.push_back({c->gameObject().name(), c->transform().position(), 0.4f});
  for (const Seen& h : hazards) {
    WithCameraAt(h.at.y, [&] {
      const float left = Screen(h.at - Vec3(h.halfWidth, 0, 0)).x, right = Screen(h.at + Vec3(h.halfWidth, 0, 0)).x;
      EXPECT_GE(left, kSideMargin) << h.what << " at x " << h.at.x << " is cut by the left edge";
      EXPECT_LE(right, kScreenW - kSideMargin) << h.what << " at x " << h.at.x << " is cut by the right edge";
    });
  }
}

// A side-running snake comes in from the edge: it must start close enough
// to be seen at once, and cross slowly enough to be dodged or hit.
TEST_P(LevelFairness, SideRunningSnakesStartInViewAndCrossSlowly) {
  Load();
  for (Spider* s : th::Scene::FindAll<Spider>()) {
    if (!s->IsJustMoveSnake) continue;
    const Vec3 at = s->transform().position();
    WithCameraAt(at.y, [&] {
      const float x = Screen(at).x;
      EXPECT_GE(x, kSideMargin) << s->gameObject().name();
      EXPECT_LE(x, kScreenW - kSideMargin) << s->gameObject().name();
    });
    // Ten units per run: at least a second to cross the middle of the wall.
    EXPECT_LE(s->speed * 10, 2.0f) << s->gameObject().name() << " runs at " << s->speed * 10 << " units a second";
  }
}

// A spider group starts when the climber enters its zone; by then every one
// of its spiders is on screen, with a second of climbing to spare.
TEST_P(LevelFairness, SpidersAreOnScreenBeforeTheirZoneSetsThemOff) {
  Load();
  const float climberToCamera = camera->transform().position().y - climber->transform().position().y;
  for (Spider* s : th::Scene::FindAll<Spider>()) {
    if (s->IsJustMoveSnake) continue;
    SpiderController* group = s->gameObject().GetComponentInParent<SpiderController>();
    ASSERT_NE(group, nullptr) << s->gameObject().name() << " has no group";
    // The zone that sets the group off, found by its binding's target.
    float zoneBottom = 1e9f;
    for (th::GameObject* obj : {&group->gameObject()}) {
      for (ProjectileTrigger* z : th::Scene::FindAll<ProjectileTrigger>()) {
        for (const auto& binding : z->Triggered.bindings())
          if (binding.target.get() == obj) zoneBottom = std::min(zoneBottom, z->transform().position().y - 0.2f);
      }
    }
    if (zoneBottom > 1e8f) continue;  // never set off: it never moves
    // The climber's body (0.4 above its root) touches the zone; a second
    // earlier it was about 0.8 lower.
    const float climberAtTrigger = zoneBottom - 0.4f;
    WithCameraAt(climberAtTrigger - 0.8f + climberToCamera, [&] {
      const Vec2 p = Screen(s->transform().position());
      EXPECT_GT(p.y, 0) << s->gameObject().name() << " is below the screen when its group starts";
      EXPECT_LT(p.y, kScreenH) << s->gameObject().name() << " is above the screen when its group starts";
    });
  }
}

// A falling projectile's warning marker and the finger hints keep clear of
// the gold and level labels.
TEST_P(LevelFairness, NoMarkerOrHintCoversTheLabels) {
  Load();
  const std::vector<th::UIRect> labels = Labels();
  for (StoneProjectile* p : th::Scene::FindAll<StoneProjectile>()) {
    th::OffscreenIndicator* marker = p->gameObject().GetComponentInChildren<th::OffscreenIndicator>(true);
    ASSERT_NE(marker, nullptr);
    // Where the warning routine puts it, with the projectile above the view.
    const float c = std::clamp(p->transform().position().x, -1.1f, 1.1f);
    marker->gameObject().SetActive(true);
    const float oldOffset = marker->markerOffsetX;
    marker->markerOffsetX = std::abs(c) < 0.17f ? 0 : c * 300 / 1.1f;
    WithCameraAt(p->transform().position().y - 4, [&] {
      const th::OffscreenPlacement at = marker->Placement(*camera);
      ASSERT_TRUE(at.shown && at.offScreen) << p->gameObject().name();
      const float half = marker->markerSize / 2;
      const th::UIRect box{at.position - Vec2(half, half), at.position + Vec2(half, half)};
      for (const th::UIRect& label : labels)
        EXPECT_FALSE(Overlaps(box, label))
            << p->gameObject().name() << " marker at " << at.position.x << ", " << at.position.y << " covers a label";
    });
    marker->markerOffsetX = oldOffset;
    marker->gameObject().SetActive(false);
  }
  for (FingerTutorial* hint : th::Scene::FindAll<FingerTutorial>()) {
    const Vec3 at = hint->transform().position();
    const th::UIRect box{Screen(at + Vec3(-0.15f, 0, 0)), Screen(at + Vec3(0.15f, 0.65f, 0))};
    for (const th::UIRect& label : labels)
      EXPECT_FALSE(Overlaps(box, label)) << hint->gameObject().name() << " covers a label at the start";
  }
}

// A new player's first tap goes just above the climber, who stands with its
// hands at its sides: anywhere from a finger's width to a hand's length above
// its head, a little to either side, it meets the bare wall.
TEST_P(LevelFairness, TheFirstTapJustAboveTheClimberPlacesAHandhold) {
  Load();
  PressStart();
  Frames(10);
  ASSERT_TRUE(climber->head);
  const Vec2 top = Screen(climber->head->transform().position() + Vec3(0, 0.15f, 0));
  for (float up : {60.0f, 120.0f, 200.0f, 280.0f})
    for (float side : {-60.0f, 0.0f, 60.0f}) {
      th::Collider* hit = Hit(top + Vec2(side, up));
      EXPECT_TRUE(OnBareWall(top + Vec2(side, up)))
          << "a tap " << up << " px above the head and " << side << " px beside meets "
          << (hit ? hit->gameObject().name() : std::string("nothing"));
    }
}

TEST_P(LevelFairness, AnIdlePlayerNeverWins) {
  Load();
  PressStart();
  while (!Ended() && Now() < 30) Frames(1);
  EXPECT_EQ(Data::Level(), 1) << "won without a tap";
}

// A player who sees the whole screen but taps no faster than twice a second:
// knocks off spiders and snakes and hits enemies that come near, and keeps one
// handhold within reach above the last one, on bare wall, clear of rocks and
// out of a falling projectile's way.
class CarefulPlayer {
 public:
  explicit CarefulPlayer(LevelFairness& f) : f_(f) {}

  // The next tap, if one is due now; `atHazard` when it is thrown at one.
  bool Next(Vec2& at, bool& atHazard) {
    atHazard = true;
    Climber& climber = *f_.climber;
    if (climber.IsDead || !climber.IsJumpable) return false;
    const Vec3 body = climber.transform().position();
    // Hazards first: a spider or snake on screen near the climber.
    for (Spider* s : th::Scene::FindAll<Spider>()) {
      if (s->dead) continue;
      const Vec3 p = s->transform().position();
      if (std::abs(p.y - body.y) > 2.6f || !OnScreen(p)) continue;
      at = f_.Screen(s->itemPlaceTransform ? s->itemPlaceTransform->transform().position() : p);
      return true;
    }
    for (Enemy* e : th::Scene::FindAll<Enemy>()) {
      if (e->dead) continue;
      // The chest, just under the head.
      const Vec3 p =
          e->HeadTransform ? e->HeadTransform->transform().position() - Vec3(0, 0.3f, 0) : e->transform().position();
      if (p.y - body.y > 2.4f || p.y < body.y - 1.5f || !OnScreen(p)) continue;
      at = f_.Screen(p);
      return true;
    }
    atHazard = false;
    return NextHold(at);
  }

 private:
  bool OnScreen(const Vec3& p) const {
    const Vec2 s = f_.Screen(p);
    return s.x > 20 && s.x < kScreenW - 20 && s.y > 80 && s.y < kScreenH - 150;
  }
  bool NextHold(Vec2& at) {
    Climber& climber = *f_.climber;
    ThrowableItem* last = ClimberTestAccess::lastItem(climber);
    const float from = last ? last->transform().position().y : climber.transform().position().y + 0.39f;
    for (const auto& item : ThrowerController::Instance->ThrowableItems)
      if (item && item->IsPlaced && item->transform().position().y > from + 0.3f &&
          item->transform().position().y <= from + climber.maxJump_Y)
        return false;  // one is waiting within reach
    th::GameObject* end =
        th::Scene::FindObjectsWithTag("EndPoint").empty() ? nullptr : th::Scene::FindObjectsWithTag("EndPoint").front();
    if (end && end->transform().position().y - from <= climber.maxJump_Y + 0.2f) return false;
    const float x0 = last ? last->transform().position().x : climber.transform().position().x;
    const Vec3 hand = climber.GetHand() ? climber.GetHand()->position() : climber.transform().position();
    // Rather a hold with bare wall above it, so the climb does not end under a rock.
    for (bool lookAhead : {true, false}) {
      for (float rise : {0.85f, 0.7f, 0.55f, 0.4f, 0.15f}) {
        for (float dx : {0.0f, 0.3f, -0.3f, 0.6f, -0.6f, 0.9f, -0.9f, 1.2f, -1.2f, 1.5f, -1.5f}) {
          const float x = std::clamp(x0 + (x0 > 0 ? -dx : dx), -1.3f, 1.3f);
          const Vec3 target(x, from + rise, 0);
          const Vec2 screen = f_.Screen(target);
          if (!f_.OnBareWall(screen) || InProjectilePath(x) || NearHazard(target)) continue;
          if (lookAhead && !f_.OnBareWall(f_.Screen(target + Vec3(0, 0.8f, 0)))) continue;
          const Vec3 d = target - hand;
          if (th::Physics::Raycast(hand, d / std::max(glm::length(d), 1e-4f), glm::length(d), 1 << 9)) continue;
          at = screen;
          return true;
        }
      }
    }
    return false;
  }
  // A released projectile that has not yet fallen past the climber.
  bool InProjectilePath(float x) const {
    const float climberY = f_.climber->transform().position().y;
    for (StoneProjectile* p : th::Scene::FindAll<StoneProjectile>()) {
      th::Rigidbody* body = p->gameObject().GetComponentInChildren<th::Rigidbody>();
      if (body && !body->isKinematic() && body->transform().position().y > climberY - 0.5f &&
          std::abs(body->transform().position().x - x) < 0.8f)
        return true;
    }
    return false;
  }
  static bool NearHazard(const Vec3& target) {
    // A hold beside a belt can be caught by it and carried off.
    for (Conveyor* c : th::Scene::FindAll<Conveyor>()) {
      const Vec3 p = c->transform().position();
      const float half = c->transform().lossyScale().y / 2;
      if (std::abs(target.x - p.x) < 0.75f && target.y > p.y - half - 0.3f && target.y < p.y + half + 0.3f) return true;
    }
    for (Enemy* e : th::Scene::FindAll<Enemy>()) {
      if (e->dead) continue;
      const Vec3 p = e->transform().position();
      if (std::abs(target.x - p.x) < 1.6f && target.y > p.y - 0.6f && target.y < p.y + 2.2f) return true;
    }
    return false;
  }

  LevelFairness& f_;
};

TEST_P(LevelFairness, ACarefulPlayerTappingTwiceASecondWins) {
  Load();
  PressStart();
  CarefulPlayer player(*this);
  float lastTap = -1;
  while (!Ended() && Now() < 90) {
    Vec2 at;
    bool atHazard = false;
    if (Now() - lastTap >= kTapGap && player.Next(at, atHazard)) {
      lastTap = Now();
      Tap(at, atHazard);
    } else {
      Frames(1);
    }
  }
  EXPECT_TRUE(Ended()) << "still climbing after 90 s, at " << climber->transform().position().y;
  EXPECT_FALSE(climber->IsDead) << "died at " << climber->transform().position().x << ", "
                                << climber->transform().position().y << " after " << Now() << " s";
  EXPECT_EQ(Data::Level(), 2) << "the careful player lost level " << GetParam();
  // Writes the taps as input scripts for the real binary: the win, and the
  // same taps without those at hazards, which a hazard level should lose.
  if (const char* dir = std::getenv("TOEHOLD_CAREFUL_SCRIPTS"); dir && Data::Level() == 2) {
    auto write = [&](const std::string& name, const nlohmann::json& events) {
      std::ofstream out(std::filesystem::path(dir) / name);
      out << "{\"events\": [\n";
      for (size_t i = 0; i < events.size(); ++i)
        out << "  " << events[i].dump() << (i + 1 < events.size() ? ",\n" : "\n");
      out << "]}\n";
    };
    const std::string level = "level" + std::to_string(GetParam());
    write(level + "-careful.json", record);
    if (careless.size() < record.size()) write(level + "-careless.json", careless);
  }
}

INSTANTIATE_TEST_SUITE_P(Shipped, LevelFairness, ::testing::Range(1, ShippedLevelCount() + 1),
                         [](const auto& info) { return "level" + std::to_string(info.param); });

}  // namespace
}  // namespace TavloGames
