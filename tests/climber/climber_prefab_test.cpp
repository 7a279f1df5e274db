/*
 * Runs the real climber prefab, its animator controller and its handholds through whole climbs, a
 * death and a win, in a scene written as JSON to a temporary folder. Load writes and loads that
 * scene and fills the two pointers the tests work through. Handholds are then added with or
 * without the placement event, the world is stepped in 1/60 s frames, and results are read from
 * the log, the animator and the game-ended event. A closing table nulls one reference per case and
 * expects the load to be refused with an error that names the field.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "camera/CameraFollower.h"
#include "climber/Climber.h"
#include "climber/ClimberRigging.h"
#include "engine/files/JsonSceneSource.h"
#include "engine/services/LogCapture.h"
#include "gameflow/GameManager.h"
#include "platform/Animator.h"
#include "platform/Assets.h"
#include "platform/HumanoidRig.h"
#include "platform/Puppet.h"
#include "platform/Scene.h"
#include "platform/Time.h"
#include "support/ShippedAssetsFixture.h"
#include "support/TestTempDir.h"
#include "throwing/ThrowableItem.h"
#include "throwing/ThrowableItemData.h"
#include "throwing/ThrowerController.h"

namespace th::test {
namespace {

using TavloGames::ThrowableItem;
using TavloGames::ThrowerController;

// The shipped climber prefab, animator and handholds in a small scene of
// our own: the real assets are linked into a temporary assets folder.
class ClimberPrefabTest : public ShippedAssetsFixture {
 protected:
  // The override text is a JSON object keyed by object id inside the prefab, for example
  // {"climber": {...}}. Any of three failures returns false: the build list, the scene, or a
  // missing climber or thrower. Assert the result before using the pointers.
  bool Load(const std::string& climberOverrides = "") {
    const std::string overrides = climberOverrides.empty() ? "" : ", \"overrides\": " + climberOverrides;
    // The raw string breaks off inside the climber entry so the overrides can go in before its
    // closing brace. The overrides text brings its own leading comma, so an empty string still
    // leaves valid JSON.
    WriteWholeFile(assets / "scenes/test.json", R"({"objects": [
      {"id": "game", "name": "GameManager", "components": [{"type": "GameManager"}]},
      {"id": "thrower", "prefab": "prefabs/thrower.json"},
      {"id": "camera", "name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 2, -10]},
       "components": [{"type": "Camera"}, {"type": "CameraFollower"}]},
      {"id": "climber", "prefab": "prefabs/climber.json", "transform": {"position": [0, 1.45, -0.22]})" +
                                                    overrides + R"(},
      {"id": "end", "prefab": "prefabs/endpoint.json", "transform": {"position": [0, 6, 0]}}
    ]})");
    WriteWholeFile(assets / "build.json", R"({"scenes": ["scenes/test.json"]})");
    if (!source.LoadBuildList()) return false;
    world.SetSceneSource(&source);
    if (!world.LoadSceneNow(0)) return false;
    climber = Scene::FindFirst<Climber>();
    thrower = ThrowerController::Instance.get();
    return climber && thrower;
  }

  // A handhold from the thrower's own template, placed and offered as a
  // landed throw would be.
  ThrowableItem* Place(Vec3 at) {
    GameObject& obj = Scene::Instantiate(thrower->ThrowableItemPrefab->gameObject(), at, math::Identity());
    auto* item = obj.GetComponent<ThrowableItem>();
    // The flag and the list entry must both be in place before the event is raised, because the
    // climber searches the list from inside the event and skips handholds that are not placed.
    item->IsPlaced = true;
    thrower->ThrowableItems.push_back(item);
    thrower->onItemPlaced.Raise(item);
    return item;
  }
  // Same as Place but without the event, so a resting climber does not react. The handhold waits
  // in the list until a completed hold or a later event starts a search.
  ThrowableItem* Offer(Vec3 at) {
    GameObject& obj = Scene::Instantiate(thrower->ThrowableItemPrefab->gameObject(), at, math::Identity());
    auto* item = obj.GetComponent<ThrowableItem>();
    item->IsPlaced = true;
    thrower->ThrowableItems.push_back(item);
    return item;
  }

  // Counts over the whole log since the test began, matching complete lines, so callers compare
  // against a running total and not against a count per climb.
  size_t Holds() const {
    size_t n = 0;
    for (const std::string& line : log.lines()) n += line == "Hold Completed";
    return n;
  }

  JsonSceneSource source{assets.path()};
  LogCapture log;
  // Both stay null until Load has got the scene running.
  Climber* climber = nullptr;
  ThrowerController* thrower = nullptr;
};

TEST_F(ClimberPrefabTest, LoadsWithEveryPartInPlace) {
  ASSERT_TRUE(Load()) << ::testing::PrintToString(log.errors());
  // Errors are checked again after two frames, which also catches those logged only once the
  // components run.
  Frames(2);
  EXPECT_TRUE(log.errors().empty()) << ::testing::PrintToString(log.errors());
  GameObject& obj = climber->gameObject();
  EXPECT_TRUE(obj.CompareTag("Player"));
  EXPECT_NE(obj.GetComponent<ClimberRigging>(), nullptr);
  auto* anim = obj.GetComponentInChildren<Animator>();
  ASSERT_NE(anim, nullptr);
  EXPECT_TRUE(anim->valid()) << "the controller file loads";
  for (const char* p : {"Left", "Charge", "Near", "ToClimb", "Jump", "Hold", "HoldFast", "Die"})
    EXPECT_TRUE(anim->HasParameter(p)) << p;
  ASSERT_NE(climber->GetHand(), nullptr);
  EXPECT_EQ(climber->head->name(), "Head");
  ASSERT_NE(climber->GetRagdollTarget(), nullptr);
  EXPECT_EQ(climber->GetRagdollTarget()->gameObject().name(), "Hips Body");
  EXPECT_TRUE(climber->GetRagdollTarget()->gameObject().CompareTag("Player"));
  EXPECT_EQ(CameraFollower::Instance->playerAnimatorTarget.get(), &obj);
}

// The pace of the climb: from a placement to the end of the hold, and the
// chained cycles that follow at rising speed. The figures are printed so
// they can be read off a run.
TEST_F(ClimberPrefabTest, ACycleTakesUnderASecondAndTheHandLandsOnTheHandhold) {
  ASSERT_TRUE(Load()) << ::testing::PrintToString(log.errors());
  Frames(2);
  constexpr float dt = 1.0f / 60;
  ThrowableItem* first = Place({-0.3f, 1.9f, 0});
  float t = 0;
  // The 3 s cap turns a hold that never completes into a failed assertion instead of an endless
  // loop.
  while (Holds() < 1 && t < 3) {
    world.Frame(dt);
    t += dt;
  }
  ASSERT_EQ(Holds(), 1u) << "the first hold never completed";
  const float cycle1 = t;
  EXPECT_LT(cycle1, 1.0f);
  // The grabbing hand rests on the handhold's anchor.
  Transform* hand = climber->GetHand();
  // The handhold at x = -0.3 is left of the climber at x = 0, so the left hand takes it. A first
  // charge has no earlier handhold to measure from and leaves near unset, hence the far anchor.
  Transform* anchor = first->GetData()->GetHand(true, true);
  EXPECT_LT(math::Distance(hand->position(), anchor->position()), 0.03f);

  // A ladder: one placement starts a climb at speed 1, then each hold goes
  // straight into the next charge, 0.1 faster each time.
  Offer({0.25f, 2.6f, 0});
  // The rungs at 2.6, 3.3, 4.0 and 4.7 are 0.7 apart and must be taken one by one: four more holds
  // on top of the first make the 5 the loop below waits for.
  Offer({-0.25f, 3.3f, 0});
  Offer({0.25f, 4.0f, 0});
  std::vector<float> cycles;
  // Idle on the first handhold: one placement sets the chain off.
  float last = t;
  Place({-0.25f, 4.7f, 0});
  while (Holds() < 5 && t < 8) {
    const size_t before = Holds();
    world.Frame(dt);
    t += dt;
    if (Holds() > before) {
      cycles.push_back(t - last);
      last = t;
    }
  }
  ASSERT_EQ(cycles.size(), 4u);
  // Times are whole frames of about 0.0167 s, so the 0.001 slack lets a cycle equal the one before
  // it but not last a frame longer.
  for (size_t i = 1; i < cycles.size(); ++i) EXPECT_LT(cycles[i], cycles[i - 1] + 1e-3f) << "chained cycles speed up";
  // The four jumps play at 1.0, 1.1, 1.2 and 1.3, and the last speed is still set.
  EXPECT_NEAR(climber->gameObject().GetComponentInChildren<Animator>()->speed, 1.3f, 1e-4f);
  std::printf("[ climber ] first cycle %.3f s; from a placement %.3f s; chained at 1.1, 1.2, 1.3: %.3f %.3f %.3f s\n",
              cycle1, cycles[0], cycles[1], cycles[2], cycles[3]);
  EXPECT_TRUE(thrower->ThrowableItems.empty()) << "every handhold of the ladder was taken";
}

TEST_F(ClimberPrefabTest, DeathFallsAsARagdollAndLosesTheLevel) {
  ASSERT_TRUE(Load()) << ::testing::PrintToString(log.errors());
  std::vector<bool> ended;
  // Each result is appended, so comparing with a one-element vector checks both the outcome and
  // that it was reported once.
  TavloGames::GameManager::OnGameEnded->Add([&](bool win) { ended.push_back(win); });
  Frames(2);
  Place({0.3f, 1.9f, 0});
  // 70 frames are about 1.17 s, longer than a full cycle, so the climber is already resting on the
  // handhold when it dies.
  Frames(70);
  const float hipsY = climber->playerHips->transform().position().y;
  climber->Die();
  Frames(30);  // 0.5 s: the death clip has sent "Died"
  EXPECT_TRUE(log.Contains("ClimberPuppetController : Dead"));
  auto* puppet = Scene::FindFirst<Puppet>();
  ASSERT_NE(puppet, nullptr);
  EXPECT_EQ(puppet->state(), PuppetState::Dead);
  EXPECT_EQ(CameraFollower::Instance->playerRagdollTarget.get(), climber->playerHips.get());
  // Brings the total to 70 frames since Die, about 1.17 s, past the one-second delay before the
  // loss is reported.
  Frames(40);
  EXPECT_EQ(ended, std::vector<bool>{false});
  EXPECT_LT(climber->playerHips->transform().position().y, hipsY - 0.5f) << "the ragdoll falls";
}

TEST_F(ClimberPrefabTest, ClimbingOutAtTheEndPointWins) {
  ASSERT_TRUE(Load()) << ::testing::PrintToString(log.errors());
  std::vector<bool> ended;
  TavloGames::GameManager::OnGameEnded->Add([&](bool win) { ended.push_back(win); });
  Frames(2);
  // A ladder to 1 below the end point at 6.
  for (float y : {1.9f, 2.6f, 3.3f, 4.0f, 4.7f, 5.4f}) Offer({y > 3 ? 0.2f : -0.2f, y, 0});
  // The event only starts the search; the choice comes from the list, so a null item is enough to
  // set off the climb.
  thrower->onItemPlaced.Raise(nullptr);
  float t = 0;
  while (ended.empty() && t < 12) {
    world.Frame(1.0f / 60);
    t += 1.0f / 60;
  }
  EXPECT_EQ(ended, std::vector<bool>{true});
  // Either state passes, since the win may be reported while the climb-out still plays or after
  // the dance has begun.
  EXPECT_TRUE(climber->gameObject().GetComponentInChildren<Animator>()->IsInState("Dance") ||
              climber->gameObject().GetComponentInChildren<Animator>()->IsInState("ClimbOut"));
}

// `what` becomes part of the test name, so it must be unique and use only letters, digits and
// underscores. `field` is the text the logged error has to contain.
struct MissingCase {
  const char* what;
  const char* overrides;
  const char* field;
};

class ClimberPrefabMissing : public ClimberPrefabTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(ClimberPrefabMissing, LoaderNamesTheObjectAndField) {
  // The load has to fail here, so climber and thrower must not be touched in this test.
  EXPECT_FALSE(Load(GetParam().overrides));
  EXPECT_TRUE(log.ContainsError(GetParam().field)) << ::testing::PrintToString(log.errors());
  EXPECT_TRUE(log.ContainsError("not loaded"));
}

// The outer key is the id of the object that carries the component: "look" for
// ClimberHeadController, "climber" for the others. A new case needs the right id, or its override
// will not reach the field.
const MissingCase kMissingCases[] = {
    {"left_hand", R"({"climber": {"components": {"Climber": {"fields": {"leftHand": null}}}}})",
     "component Climber: field 'leftHand'"},
    {"right_hand", R"({"climber": {"components": {"Climber": {"fields": {"rightHand": null}}}}})",
     "component Climber: field 'rightHand'"},
    {"head", R"({"climber": {"components": {"Climber": {"fields": {"head": null}}}}})",
     "component Climber: field 'head'"},
    {"hips", R"({"climber": {"components": {"Climber": {"fields": {"playerHips": null}}}}})",
     "component Climber: field 'playerHips'"},
    {"head_rig", R"({"look": {"components": {"ClimberHeadController": {"fields": {"headRig": null}}}}})",
     "component ClimberHeadController: field 'headRig'"},
    {"puppet", R"({"climber": {"components": {"ClimberPuppetController": {"fields": {"puppet": null}}}}})",
     "component ClimberPuppetController: field 'puppet'"},
    {"hand_poser", R"({"climber": {"components": {"ClimberRigging": {"fields": {"leftHandPoser": null}}}}})",
     "component ClimberRigging: field 'leftHandPoser'"},
};
INSTANTIATE_TEST_SUITE_P(Cases, ClimberPrefabMissing, ::testing::ValuesIn(kMissingCases),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace th::test
