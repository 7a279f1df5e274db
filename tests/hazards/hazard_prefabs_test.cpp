/*
 * Loads the shipped hazard prefabs beside the thrower and climber prefabs and checks that they
 * work together as in a level: a trigger zone releases a hanging projectile, and a conveyor
 * carries handholds off its end. Load writes a scene and a build list into the test's assets
 * folder, loads scene 0 through the JSON scene source and finds the four main components. The
 * names, tags, counts and event bindings expected here come from prefab data, so a change to those
 * prefabs can need a change here too.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "climber/Climber.h"
#include "engine/files/JsonSceneSource.h"
#include "engine/services/LogCapture.h"
#include "hazards/CollisionGetter.h"
#include "hazards/Conveyor.h"
#include "hazards/HazardFixture.h"
#include "hazards/ProjectileTrigger.h"
#include "hazards/StoneProjectile.h"
#include "platform/Assets.h"
#include "platform/Material.h"
#include "platform/MeshRenderer.h"
#include "platform/OffscreenIndicator.h"
#include "platform/ParticleSystem.h"
#include "platform/Scene.h"
#include "support/ShippedAssetsFixture.h"
#include "support/TestTempDir.h"
#include "throwing/ThrowableItem.h"
#include "throwing/ThrowerController.h"

namespace th::test {
namespace {

using TavloGames::ThrowableItem;

// The shipped hazard prefabs beside the shipped climber, in a scene of our own.
class HazardPrefabTest : public ShippedAssetsFixture {
 protected:
  // A portrait view, set before a scene is loaded; the test of the warning indicator depends on
  // what lies outside it.
  HazardPrefabTest() { world.SetScreenSize(1080, 1920); }

  // `extra` adds objects (and overrides) to the scene.
  bool Load(const std::string& conveyorOverrides = "", const std::string& extra = "") {
    // Both arguments are pasted into the JSON as plain text. The overrides become a field of the
    // belt's entry, and `extra` has to begin with a comma because it follows the last object.
    const std::string overrides = conveyorOverrides.empty() ? "" : ", \"overrides\": " + conveyorOverrides;
    WriteWholeFile(assets / "scenes/test.json", R"({"objects": [
      {"id": "game", "name": "GameManager", "components": [{"type": "GameManager"}]},
      {"id": "thrower", "prefab": "prefabs/thrower.json"},
      {"id": "camera", "name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 2, -10]},
       "components": [{"type": "Camera"}, {"type": "CameraFollower"}]},
      {"id": "wall", "name": "Wall", "tag": "Wall", "transform": {"position": [0, 5, 0.5], "scale": [8, 14, 1]},
       "components": [{"type": "BoxCollider"}]},
      {"id": "climber", "prefab": "prefabs/climber.json", "transform": {"position": [0, 1.45, -0.22]}},
      {"id": "drop", "prefab": "prefabs/falling_projectile.json", "transform": {"position": [0, 3.5, 0]}},
      {"id": "belt", "prefab": "prefabs/conveyor.json", "transform": {"position": [2.5, 3, 0]})" +
                                                    overrides + "}" + extra + R"(
    ]})");
    WriteWholeFile(assets / "build.json", R"({"scenes": ["scenes/test.json"]})");
    // The build list can be read only after it is written, and scene 0 needs the source to be set.
    // A failure returns false, so ASSERT_TRUE(Load()) ends the test before a null pointer is used.
    if (!source.LoadBuildList()) return false;
    world.SetSceneSource(&source);
    if (!world.LoadSceneNow(0)) return false;
    climber = Scene::FindFirst<Climber>();
    projectile = Scene::FindFirst<StoneProjectile>();
    zone = Scene::FindFirst<ProjectileTrigger>();
    conveyor = Scene::FindFirst<Conveyor>();
    return climber && projectile && zone && conveyor;
  }
  // Returns the first match below the world's roots, or null. It does not check whether an object
  // is active, so the particle effect that is switched off can be found too.
  GameObject* Inner(const std::string& name) const {
    for (GameObject* root : world.Roots())
      if (Transform* t = FindBelow(root->transform(), name)) return &t->gameObject();
    return nullptr;
  }

  // Takes its path from the base fixture's `assets`, which is built before this member.
  JsonSceneSource source{assets.path().string()};
  LogCapture log;
  Climber* climber = nullptr;
  StoneProjectile* projectile = nullptr;
  ProjectileTrigger* zone = nullptr;
  Conveyor* conveyor = nullptr;

 private:
  // Depth first, testing an object before its children, so an outer match wins over one nested
  // inside it.
  static Transform* FindBelow(Transform& t, const std::string& name) {
    if (t.gameObject().name() == name) return &t;
    for (Transform* c : t.children())
      if (Transform* found = FindBelow(*c, name)) return found;
    return nullptr;
  }
};

TEST_F(HazardPrefabTest, ProjectileSetLoadsReadyToDrop) {
  ASSERT_TRUE(Load());
  EXPECT_TRUE(log.errors().empty()) << log.errors().front();

  auto& objects = StoneProjectileTestAccess::Objects(*projectile);
  ASSERT_EQ(objects.size(), 4u);
  const char* names[] = {"Bag", "Log", "Mace", "Dumbbell"};
  int shown = 0;
  for (size_t i = 0; i < 4; ++i) {
    GameObject* o = objects[i].get();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->name(), names[i]);
    EXPECT_EQ(o->tag(), "DropProjectile");
    EXPECT_NE(o->GetComponent<CollisionGetter>(), nullptr);
    // The mesh may sit on the object itself or on a child, active or not.
    EXPECT_NE(o->GetComponent<MeshRenderer>() ? o->GetComponent<MeshRenderer>()
                                              : o->GetComponentInChildren<MeshRenderer>(true),
              nullptr);
    // A wider trigger below each object catches the climber while it hangs.
    bool touch = false;
    // One collider has to meet all four conditions; spread over several they do not count.
    // Inactive objects are searched as well, because only one of the four projectiles is shown.
    for (Collider* c : o->GetComponentsInChildren<Collider>(true))
      touch = touch || (c->isTrigger() && c->gameObject().GetComponent<CollisionGetter>() &&
                        c->gameObject().CompareTag("DropProjectile") && c->gameObject().layer() == 2);
    EXPECT_TRUE(touch) << names[i];
    shown += o->activeSelf() ? 1 : 0;
  }
  // Any of the four may be the one shown, but there must be exactly one, and GetObject must agree
  // with the index in SelectedObject.
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(projectile->GetObject(), objects[static_cast<size_t>(projectile->SelectedObject)].get());
  ASSERT_NE(StoneProjectileTestAccess::indicator(*projectile), nullptr);
  EXPECT_FALSE(StoneProjectileTestAccess::indicator(*projectile)->gameObject().activeSelf());
  ASSERT_NE(StoneProjectileTestAccess::body(*projectile), nullptr);
  // A kinematic body is not moved by gravity, so the projectile hangs until the zone releases it.
  EXPECT_TRUE(StoneProjectileTestAccess::body(*projectile)->isKinematic());
  ASSERT_EQ(zone->Triggered.bindings().size(), 1u);
  // The zone's single binding has to resolve to this projectile; otherwise entering the zone would
  // release nothing.
  EXPECT_EQ(ConfigurableEvent::FindReceiver(zone->Triggered.bindings()[0]), projectile);
}

TEST_F(HazardPrefabTest, TheClimberSetsItOffAndItFallsOnHim) {
  ASSERT_TRUE(Load());
  // This reference reads as null once the zone is destroyed, which the test relies on below. The
  // plain `zone` pointer must not be used after that point.
  ObjectRef zoneObj = &zone->gameObject();
  Frames(10);
  ASSERT_TRUE(zoneObj.get()) << "out of the climber's reach, the zone waits";
  // The zone moved to the climber's chest: the climber "climbs" into it.
  zoneObj->transform().setPosition(climber->transform().position() + Vec3(0, -0.2f, 0));
  Frames(2);
  EXPECT_EQ(zoneObj.get(), nullptr);
  Rigidbody* body = StoneProjectileTestAccess::body(*projectile);
  EXPECT_FALSE(body->isKinematic());
  OffscreenIndicator* warning = StoneProjectileTestAccess::indicator(*projectile);
  ASSERT_TRUE(warning->gameObject().activeInHierarchy());
  const OffscreenPlacement at = warning->Placement();
  EXPECT_TRUE(at.shown);
  EXPECT_TRUE(at.offScreen) << "it hangs above the view";
  // For a unit vector, y above 0.9 means within about 26 degrees of straight up.
  EXPECT_GT(at.direction.y, 0.9f);

  float t = 0;
  // The limit of 12 s turns a projectile that misses into a failed expectation instead of an
  // endless loop.
  while (!climber->IsDead && t < 12) {
    Frames(1);
    t += 1.0f / 60;
  }
  EXPECT_TRUE(climber->IsDead) << "the projectile fell past without touching the climber";
  EXPECT_GT(t, 1.0f) << "it takes its time to fall";
}

TEST_F(HazardPrefabTest, ConveyorCarriesAThrownHandholdOffItsTop) {
  ASSERT_TRUE(Load());
  EXPECT_TRUE(log.errors().empty()) << log.errors().front();
  auto* renderer = conveyor->gameObject().GetComponent<MeshRenderer>();
  ASSERT_NE(renderer, nullptr);
  // The conveyor needs three materials, and index 2 is the one it scrolls.
  ASSERT_EQ(renderer->materialCount(), 3u);
  const Material& ribs = renderer->DrawnMaterial(2);
  EXPECT_EQ(ribs.texture, "textures/conveyor_ribs.png");
  // The scroll offset is set under this property name, so the ribs texture has to use the same
  // one.
  EXPECT_EQ(ribs.textureProperty, "_AlbedoMap");
  EXPECT_TRUE(std::filesystem::is_regular_file(Assets::Path(ribs.texture)));
  for (size_t i = 0; i < 3; ++i) EXPECT_NE(Material::FindOrNull(renderer->materials[i]), nullptr);
  EXPECT_TRUE(Inner("ParticleDown")->activeSelf()) << "the belt runs up";
  EXPECT_FALSE(Inner("ParticleUp")->activeSelf());

  // A handhold from the thrower's own template, landed near the belt's top.
  auto* thrower = TavloGames::ThrowerController::Instance.get();
  ASSERT_NE(thrower, nullptr);
  GameObject& obj =
      Scene::Instantiate(thrower->ThrowableItemPrefab->gameObject(), {2.5f, 5.6f, -0.1f}, math::Identity());
  auto* h = obj.GetComponent<ThrowableItem>();
  // Called directly, so the copy counts as placed without a throw.
  h->Placed();
  Frames(2);
  GameObject* carrier = Inner("Carrier");
  ASSERT_NE(carrier, nullptr);
  EXPECT_EQ(h->transform().parent(), &carrier->transform());
  EXPECT_TRUE(h->IsOnConveyor);

  // Losing the parent is the sign that the conveyor has let go; the 3 s limit covers a handhold
  // that never leaves.
  float t = 0;
  while (h->transform().parent() && t < 3) {
    Frames(1);
    t += 1.0f / 60;
  }
  EXPECT_EQ(h->transform().parent(), nullptr) << "it left the belt's top end";
  // It started at 5.6, so the belt has carried it up by more than 0.4.
  EXPECT_GT(h->transform().position().y, 6.0f);
  EXPECT_FALSE(h->gameObject().GetComponent<Rigidbody>()->isKinematic()) << "and falls";
  // Read from the material actually drawn, so it shows that the visible ribs moved; a belt going
  // up gives a positive offset.
  EXPECT_GT(renderer->DrawnMaterial(2).GetTextureOffset("_AlbedoMap").y, 0.0f);
}

TEST_F(HazardPrefabTest, ALevelSetsDifficultyAndDirectionAndBindsLooseZones) {
  ASSERT_TRUE(Load(R"({"belt": {"components": {"Conveyor": {"fields": {"Difficulty": "Hard", "goUp": false}}}}})",
                   R"(,
      {"id": "zone2", "prefab": "prefabs/projectile_trigger.json", "transform": {"position": [0, 8, 0]},
       "overrides": {"zone": {"components": {"ProjectileTrigger": {"fields": {
         "Triggered": [{"target": "drop/projectile", "op": "Send"}]}}}}}})"));
  EXPECT_TRUE(log.errors().empty()) << log.errors().front();
  // Setting goUp to false through the override swaps the effects, so ParticleUp now plays.
  EXPECT_TRUE(Inner("ParticleUp")->activeSelf());
  EXPECT_FALSE(Inner("ParticleDown")->activeSelf());
  EXPECT_FLOAT_EQ(Inner("ParticleUp")->GetComponent<ParticleSystem>()->simulationSpeed, 1.5f);
  const float y = Inner("Carrier")->transform().position().y;
  // Sixty frames are one second, so the carrier should move the full hard speed of 1.05 downwards.
  Frames(60);
  EXPECT_NEAR(Inner("Carrier")->transform().position().y - y, -1.05f, 1e-3f);

  ProjectileTrigger* loose = nullptr;
  // The scene now has two zones, the projectile set's own and the added one, told apart by object
  // name. The loop does not stop at a match, so if several shared the name the last would be
  // taken.
  for (ProjectileTrigger* z : Scene::FindAll<ProjectileTrigger>())
    if (z->gameObject().name() == "Projectile Trigger") loose = z;
  ASSERT_NE(loose, nullptr);
  ASSERT_EQ(loose->Triggered.bindings().size(), 1u);
  // The added zone names its target by the path "drop/projectile", which has to lead to the
  // projectile inside the other prefab.
  EXPECT_EQ(ConfigurableEvent::FindReceiver(loose->Triggered.bindings()[0]), projectile);
}

}  // namespace
}  // namespace th::test
