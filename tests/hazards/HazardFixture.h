/*
 * Assembles hazards object by object and returns structs of raw pointers, so a test can move the
 * parts and check the result. Both hazard builders open a creation batch, add the hazard
 * component, fill in its fields and only then close the batch; new settings belong inside it too.
 * Lists and references that are private in the hazards are reached through the two access classes,
 * which the builders use for wiring and the tests for inspection. Handholds for the belt come from
 * a separate helper, with small queries for whether one is carried or has been let go.
 */
#pragma once
// The climber's miniature level (ClimberFixture) plus hazards built in code:
// a projectile with its four objects, a trigger zone, and a conveyor belt
// with its carrier and two effects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "climber/ClimberFixture.h"
#include "hazards/CollisionGetter.h"
#include "hazards/Conveyor.h"
#include "hazards/ProjectileTrigger.h"
#include "hazards/StoneProjectile.h"
#include "platform/BoxCollider.h"
#include "platform/MeshRenderer.h"
#include "platform/OffscreenIndicator.h"
#include "platform/ParticleSystem.h"
#include "platform/Rigidbody.h"
#include "platform/SphereCollider.h"

// Reaches private state, as a debugger would.
class StoneProjectileTestAccess {
 public:
  // Returned as a changeable reference because BuildProjectile fills the list through it.
  static std::vector<th::ObjectRef>& Objects(StoneProjectile& p) { return p.Objects; }
  static th::Rigidbody* body(const StoneProjectile& p) { return p.m_RigidBody.get(); }
  static th::OffscreenIndicator* indicator(const StoneProjectile& p) { return p.offScreenIndicator.get(); }
  static bool warningRunning(const StoneProjectile& p) { return th::IsRoutineRunning(p.warningRoutine); }
};

class ConveyorTestAccess {
 public:
  // Changeable for the same reason: BuildConveyor assigns the carrier here, while the other
  // accessors only read.
  static th::ObjectRef& SlideTransform(Conveyor& c) { return c.SlideTransform; }
  static const std::vector<th::Ref<TavloGames::ThrowableItem>>& AddItem(const Conveyor& c) { return c.AddItem; }
  static float speed(const Conveyor& c) { return c.speed; }
  static float itemSpeed(const Conveyor& c) { return c.itemSpeed; }
  static th::Material* mat(const Conveyor& c) { return c.mat; }
};

namespace th::test {

// Lower and upper limit of the drag, and the factor for the object's size.
struct ProjectileRange {
  float minDrag, maxDrag, scale;
};
// The difficulty table, as the game's designers wrote it.
inline ProjectileRange ProjectileTable(ProjectileDifficulty d) {
  // Harder levels have less drag and larger objects, from 6 to 7.5 at 0.65 up to 2.5 to 4 at full
  // size. Neighbouring ranges overlap, so drag alone does not identify a level: 6.0 fits Easy1,
  // Easy2 and Normal1.
  switch (d) {
    case ProjectileDifficulty::Easy1:
      return {6.0f, 7.5f, 0.65f};
    case ProjectileDifficulty::Easy2:
      return {5.5f, 6.5f, 0.725f};
    case ProjectileDifficulty::Normal1:
      return {4.5f, 6.0f, 0.8f};
    case ProjectileDifficulty::Normal2:
      return {4.0f, 5.5f, 0.92f};
    case ProjectileDifficulty::Hard1:
      return {2.5f, 4.0f, 1.0f};
  }
  // Reached only for a value that has no case above; all three numbers are then 0.
  return {};
}

class HazardFixture : public ClimberFixture {
 protected:
  // Different on each axis, so a mixed-up or evened-out scale shows. Multiplied by 0.65 it gives
  // {0.65, 1.3, 1.95}.
  static constexpr Vec3 kModelScale{1, 2, 3};  // every object's size as modelled

  struct ProjectileParts {
    StoneProjectile* projectile = nullptr;
    GameObject* root = nullptr;
    std::vector<GameObject*> objects;  // bag, log, mace, dumbbell
    // Two for each object, in building order: object i has its solid sphere's getter at 2*i and
    // its trigger's at 2*i + 1.
    std::vector<CollisionGetter*> getters;
    // Stays null when the projectile is built without an indicator.
    GameObject* warning = nullptr;
  };

  // A hanging projectile: a kinematic body on its own object; each object
  // has a solid sphere and, on a child, a wider trigger sphere, both with a
  // CollisionGetter (as the shipped prefab has).
  ProjectileParts BuildProjectile(Vec3 at, ProjectileDifficulty difficulty,
                                  ProjectileObjets levelPick = ProjectileObjets::Mace, bool withBody = true,
                                  bool withIndicator = true, int objectCount = 4) {
    ProjectileParts p;
    world.BeginCreationBatch();
    p.root = &world.CreateObject("Projectile");
    p.root->transform().setPosition(at);
    if (withBody) p.root->AddComponent<Rigidbody>()->setKinematic(true);
    // There are four names, so objectCount must be from 0 to 4.
    const char* names[] = {"Bag", "Log", "Mace", "Dumbbell"};
    for (int i = 0; i < objectCount; ++i) {
      GameObject& o = world.CreateObject(names[i], &p.root->transform());
      o.setTag("DropProjectile");
      o.transform().setLocalScale(kModelScale);
      o.AddComponent<SphereCollider>()->setRadius(0.1f);
      p.getters.push_back(o.AddComponent<CollisionGetter>());
      // As a child of the object it takes on the same scale, so 0.12 against 0.1 keeps the trigger
      // the wider of the two.
      GameObject& touch = world.CreateObject(std::string(names[i]) + " Touch", &o.transform());
      touch.setTag("DropProjectile");
      auto* sphere = touch.AddComponent<SphereCollider>();
      sphere->setRadius(0.12f);
      sphere->setTrigger(true);
      p.getters.push_back(touch.AddComponent<CollisionGetter>());
      p.objects.push_back(&o);
    }
    if (withIndicator) {
      p.warning = &world.CreateObject("Warning", &p.root->transform());
      p.warning->AddComponent<OffscreenIndicator>();
    }
    // Added last, when the body, the objects and the indicator are already in place. Leaving out
    // the body or the indicator gives tests a projectile that has to cope without it.
    p.projectile = p.root->AddComponent<StoneProjectile>();
    p.projectile->projectileDifficulty = difficulty;
    p.projectile->SelectedObject = levelPick;
    // The list keeps the order of the names, so index 2 is the mace.
    for (GameObject* o : p.objects) StoneProjectileTestAccess::Objects(*p.projectile).push_back(o);
    world.EndCreationBatch();
    return p;
  }

  // A static box of that tag, or a kinematic one that can be moved into zones.
  GameObject& TaggedBox(const std::string& tag, Vec3 at, Vec3 size, bool kinematic = false) {
    GameObject& obj = world.CreateObject(tag + " box");
    obj.setTag(tag);
    obj.transform().setPosition(at);
    if (kinematic) obj.AddComponent<Rigidbody>()->setKinematic(true);
    obj.AddComponent<BoxCollider>()->setSize(size);
    return obj;
  }

  // The conveyor, its renderer and its collider sit on the belt object; the carrier and both
  // effects are separate objects, not children of the belt.
  struct ConveyorParts {
    Conveyor* conveyor = nullptr;
    GameObject* belt = nullptr;
    MeshRenderer* renderer = nullptr;
    GameObject* carrier = nullptr;
    GameObject* up = nullptr;
    GameObject* down = nullptr;
  };

  // A belt 0.7 wide and `height` high whose front face is at z = -0.1.
  ConveyorParts BuildConveyor(bool goUp, ::Difficulty difficulty, Vec3 at = {2, 3, -0.05}, float height = 4,
                              int materialCount = 3, std::vector<float> speeds = {},
                              std::vector<float> itemSpeeds = {}) {
    // The renderer is given material names only, so the files behind them are written before the
    // belt is built.
    std::filesystem::create_directories(assetsDir / "materials");
    for (const char* name : {"belt_frame", "belt_rubber", "belt_ribs"})
      WriteWholeFile(assetsDir / "materials" / (std::string(name) + ".json"), R"({"shader": "lit"})");
    ConveyorParts c;
    world.BeginCreationBatch();
    c.belt = &world.CreateObject("Belt");
    c.belt->setTag("Wall");
    c.belt->transform().setPosition(at);
    c.renderer = c.belt->AddComponent<MeshRenderer>();
    const char* materials[] = {"belt_frame", "belt_rubber", "belt_ribs"};
    // Takes the first materialCount names, at most three; a smaller count leaves the belt without
    // its later materials.
    for (int i = 0; i < materialCount; ++i) c.renderer->materials.push_back(materials[i]);
    // With the default position the box reaches from y = 1 to 5, and its front is at -0.05 - 0.05
    // = -0.1 in z.
    c.belt->AddComponent<BoxCollider>()->setSize({0.7f, height, 0.1f});
    c.carrier = &world.CreateObject("Carrier");
    c.carrier->transform().setPosition(at);
    c.up = &world.CreateObject("ParticleUp");
    c.up->AddComponent<ParticleSystem>();
    c.down = &world.CreateObject("ParticleDown");
    c.down->AddComponent<ParticleSystem>();
    c.conveyor = c.belt->AddComponent<Conveyor>();
    c.conveyor->goUp = goUp;
    c.conveyor->Difficulty = difficulty;
    // Three different values, so a test can tell which entry was applied.
    c.conveyor->particleSimulationSpeed = {0.5f, 1.25f, 2.0f};
    // An empty list means that the conveyor keeps the speeds it was created with, so an empty list
    // cannot be passed on as a setting.
    if (!speeds.empty()) c.conveyor->speeds = speeds;
    if (!itemSpeeds.empty()) c.conveyor->itemSpeeds = itemSpeeds;
    c.conveyor->ParticleUp = c.up;
    c.conveyor->ParticleDown = c.down;
    ConveyorTestAccess::SlideTransform(*c.conveyor) = c.carrier;
    world.EndCreationBatch();
    return c;
  }

  // A handhold as thrown ones are: a trigger sphere on a kinematic body.
  TavloGames::ThrowableItem* BeltHandhold(Vec3 at, bool placed = true, bool offer = false) {
    TavloGames::ThrowableItem* item = Handhold(at, {0, 0}, placed, offer);
    // Kinematic at first, so Falling is false until something releases the body.
    item->gameObject().AddComponent<Rigidbody>()->setKinematic(true);
    auto* sphere = item->gameObject().AddComponent<SphereCollider>();
    sphere->setRadius(0.1f);
    sphere->setTrigger(true);
    return item;
  }
  // The result is dereferenced unchecked, so the item needs a sphere collider, as BeltHandhold
  // gives it.
  static Collider& ColliderOf(TavloGames::ThrowableItem* item) {
    return *item->gameObject().GetComponent<SphereCollider>();
  }
  // Looks in the conveyor's own list and compares addresses; where the item sits in the scene
  // plays no part.
  static bool Carries(const Conveyor& c, const TavloGames::ThrowableItem* item) {
    for (const auto& r : ConveyorTestAccess::AddItem(c))
      if (r.get() == item) return true;
    return false;
  }
  // Judged by the body's mode, not by movement: a released item counts before it has dropped at
  // all, and one without a body never does.
  static bool Falling(TavloGames::ThrowableItem* item) {
    const auto* body = item->gameObject().GetComponent<Rigidbody>();
    return body && !body->isKinematic();
  }
};

}  // namespace th::test
