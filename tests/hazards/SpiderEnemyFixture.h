/*
 * Builds small in-memory levels for spider and enemy tests. The fixture's constructor writes two
 * animator controllers into a temporary folder, points the global assets root at it and creates a
 * thrower and a climber; the destructor puts the old root back. MakeSpider and MakeEnemy each work
 * inside a creation batch and set fields and references before it ends, so creation steps see
 * finished objects. The access classes reach the private members this needs, and an animation
 * event feeds the punch counter that Punches reads back.
 */
#pragma once
// A bare climber (its own position and two hand objects, nothing animated)
// and builders for spiders, spider groups and enemies made in code, with
// small animator controllers; the spiders' "Punch" state reports each strike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "climber/Climber.h"
#include "climber/ClimberFixture.h"
#include "engine/services/LogCapture.h"
#include "hazards/CharacterDropper.h"
#include "hazards/Enemy.h"
#include "hazards/Spider.h"
#include "hazards/SpiderController.h"
#include "platform/Animator.h"
#include "platform/Assets.h"
#include "platform/BoxCollider.h"
#include "platform/MeshCollider.h"
#include "platform/Puppet.h"
#include "platform/Rigidbody.h"
#include "platform/Scene.h"
#include "platform/SphereCollider.h"
#include "platform/TypeRegistry.h"
#include "support/GameFixture.h"
#include "support/TestTempDir.h"
#include "throwing/ThrowerController.h"

// Reach private state, as a debugger would.
class SpiderTestAccess {
 public:
  static bool rigidEnabled(const Spider& s) { return s.rigidEnabled; }
  static th::GameObject* target(const Spider& s) { return s._target.get(); }
  static th::Animator* anim(const Spider& s) { return s.anim.get(); }
};

// These accessors hand back mutable references, so MakeEnemy can wire the private fields and a
// test can swap one later, as the plain stick test does with LeftStick.
class EnemyTestAccess {
 public:
  static th::Ref<th::Puppet>& puppet(Enemy& e) { return e.puppet; }
  static th::ObjectRef& LeftStick(Enemy& e) { return e.LeftStick; }
  static th::ObjectRef& RightStick(Enemy& e) { return e.RightStick; }
  static th::ObjectRef& LeftBlock(Enemy& e) { return e.LeftBlock; }
  static th::ObjectRef& RightBlock(Enemy& e) { return e.RightBlock; }
  static th::Ref<th::Rigidbody>& body(Enemy& e) { return e.m_RigidBody; }
};

namespace th::test {

// Counts the strikes: the test spider controller's "Punch" state calls
// "Punched" on entry.
class SpiderPunchProbe : public Component {
 public:
  static constexpr const char* kTypeName = "TestSpiderPunchProbe";
  int punches = 0;
  void Punched() { ++punches; }
};

// Punch lasts 0.05 s, three frames at 60 Hz, and its event at time 0 raises the count on entry.
// With toSelf set, a new trigger during a punch enters the state again and counts again. No
// transition uses Run; it is there for Running to read.
inline const char* kSpiderTestController = R"({
  "parameters": [{"name": "Run", "type": "bool"}, {"name": "Punch", "type": "trigger"}],
  "clips": {"idle": {"duration": 1}, "punch": {"duration": 0.05, "events": [{"time": 0, "op": "Punched"}]}},
  "states": [{"name": "Idle", "clip": "idle"}, {"name": "Punch", "clip": "punch", "loop": false}],
  "transitions": [
    {"from": "*", "to": "Punch", "when": [{"parameter": "Punch"}], "toSelf": true},
    {"from": "Punch", "to": "Idle", "exitTime": 1}
  ]
})";

// Left is declared so that a test can read the enemy's side back with GetBool; no transition
// depends on it.
inline const char* kEnemyTestController = R"({
  "parameters": [{"name": "Left", "type": "bool"}],
  "clips": {"idle": {"duration": 1}},
  "states": [{"name": "Idle", "clip": "idle"}]
})";

// MakeSpider copies these values into the components before its batch ends. Setting snake also
// moves the animator and the probe to a child object.
struct SpiderSetup {
  Vec3 position{0, 0, -0.1f};
  float speed = 10;
  bool snake = false;
  bool justMove = false;
};

// What MakeEnemy built.
struct EnemyParts {
  // The pointers in this struct do not own anything: the objects belong to the world and must not
  // be used once it has destroyed them.
  Enemy* enemy = nullptr;
  GameObject* leftStick = nullptr;   // with a mesh collider
  GameObject* rightStick = nullptr;  // with a mesh collider
  GameObject* leftBlock = nullptr;
  GameObject* rightBlock = nullptr;
  GameObject* leftScanner = nullptr;
  GameObject* rightScanner = nullptr;
  // Glow sits below the enemy and Shadow below the root. Both are also in the enemy's own list, so
  // a test can check that Die switches them off wherever they hang.
  std::vector<GameObject*> offObjects;
  Puppet* puppet = nullptr;
  Rigidbody* pushed = nullptr;  // free of gravity, so only the pushes move it
  GameObject* zone = nullptr;   // a trigger hit zone below the enemy
};

// GoogleTest makes a new fixture object for each test, so the temporary folder, the log and the
// climber start afresh.
class SpiderEnemyFixture : public GameFixture {
 protected:
  static constexpr float kDt = 1.0f / 60;

  SpiderEnemyFixture() {
    // Registers the op name that the punch clip's event uses; it has to be known before a spider's
    // animator plays that clip.
    TypeRegistry::Get().Register<SpiderPunchProbe>().Op("Punched", &SpiderPunchProbe::Punched);
    // The assets root is global, so the old value is kept for the destructor; otherwise later
    // tests would look for their files in this fixture's folder.
    oldAssets_ = Assets::Root();
    Assets::SetRoot(assetsDir.path().string());
    std::filesystem::create_directories(assetsDir / "animators");
    WriteWholeFile(assetsDir / "animators/spider.json", kSpiderTestController);
    WriteWholeFile(assetsDir / "animators/enemy.json", kEnemyTestController);

    world.BeginCreationBatch();
    thrower = world.CreateObject("Thrower").AddComponent<TavloGames::ThrowerController>();
    climberObj = &world.CreateObject("Climber");
    climberObj->setTag("Player");
    climberObj->transform().setPosition({0, 2, -0.22f});
    leftHand = &world.CreateObject("LeftHand", &climberObj->transform());
    // With the climber at (0, 2, -0.22), the hands end up at (-0.2, 2.4, -0.22) and (0.2, 2.4,
    // -0.22) in the world.
    leftHand->transform().setLocalPosition({-0.2f, 0.4f, 0});
    rightHand = &world.CreateObject("RightHand", &climberObj->transform());
    rightHand->transform().setLocalPosition({0.2f, 0.4f, 0});
    climber = climberObj->AddComponent<Climber>();
    // The hand fields are private, so the access class fills them, and it does so before the batch
    // ends.
    ClimberTestAccess::leftHand(*climber) = leftHand;
    ClimberTestAccess::rightHand(*climber) = rightHand;
    world.EndCreationBatch();
  }
  // The destructor body runs before the members are destroyed, so the global root has stopped
  // naming the temporary folder by the time assetsDir goes.
  ~SpiderEnemyFixture() override { Assets::SetRoot(oldAssets_); }

  // The climber holds with its right hand until told otherwise.
  Vec3 Hand() const { return climber->GetHand()->position(); }

  SpiderController& Group(const std::string& name = "Spiders") {
    return *world.CreateObject(name).AddComponent<SpiderController>();
  }

  // A spider below `group`, made in one creation batch so its creation step
  // sees the level's field values.
  Spider& MakeSpider(SpiderController& group, const SpiderSetup& s) {
    world.BeginCreationBatch();
    GameObject& obj = world.CreateObject("Spider", &group.transform());
    obj.setTag("Spider");
    obj.transform().setPosition(s.position);
    auto* body = obj.AddComponent<Rigidbody>();
    // Kinematic, so neither gravity nor contacts move the spider; a change of position comes from
    // code.
    body->setKinematic(true);
    obj.AddComponent<SphereCollider>()->setRadius(0.1f);
    GameObject* animated = &obj;
    // The probe must be on the same object as the animator, whichever that is, because Punches
    // looks for it there.
    if (s.snake) animated = &world.CreateObject("Model", &obj.transform());
    animated->AddComponent<Animator>()->controller = "animators/spider.json";
    animated->AddComponent<SpiderPunchProbe>();
    auto* spider = obj.AddComponent<Spider>();
    spider->IsSnake = s.snake;
    spider->IsJustMoveSnake = s.justMove;
    spider->speed = s.speed;
    GameObject& place = world.CreateObject("Item Place", &obj.transform());
    // A spider at the default z of -0.1 below an unmoved group has its item place at world z -0.2.
    place.transform().setLocalPosition({0, 0, -0.1f});
    spider->itemPlaceTransform = &place;
    world.EndCreationBatch();
    return *spider;
  }

  static Animator& AnimOf(const Spider& s) { return *SpiderTestAccess::anim(s); }
  static bool Running(const Spider& s) { return AnimOf(s).GetBool("Run"); }
  // Goes through the animator's object and not the spider's, so it also works for a snake, whose
  // probe is on the Model child.
  static int Punches(const Spider& s) { return AnimOf(s).gameObject().GetComponent<SpiderPunchProbe>()->punches; }
  static Vec3 At(const Spider& s) { return s.transform().position(); }

  // An enemy set up for `left`: root > {enemy > {sticks, scanners, zone, extras}, blocks, ragdoll}.
  EnemyParts MakeEnemy(bool left, Vec3 at = {3, 2, -0.1f}) {
    EnemyParts p;
    world.BeginCreationBatch();
    GameObject& root = world.CreateObject("Enemy Root");
    root.transform().setPosition(at);
    GameObject& body = world.CreateObject("Enemy", &root.transform());
    body.AddComponent<Animator>()->controller = "animators/enemy.json";
    p.enemy = body.AddComponent<Enemy>();
    // Set inside the batch because the creation step reads it to choose the active stick, block
    // and scanner.
    p.enemy->left = left;
    auto stick = [&](const char* name) {
      GameObject& s = world.CreateObject(name, &body.transform());
      // The corners of a thin upright box around the stick's origin: 0.04 wide, 0.04 deep and 0.8
      // tall.
      s.AddComponent<MeshCollider>()->setVertices({{-0.02f, -0.4f, -0.02f},
                                                   {0.02f, -0.4f, -0.02f},
                                                   {0.02f, 0.4f, -0.02f},
                                                   {-0.02f, 0.4f, -0.02f},
                                                   {-0.02f, -0.4f, 0.02f},
                                                   {0.02f, -0.4f, 0.02f},
                                                   {0.02f, 0.4f, 0.02f},
                                                   {-0.02f, 0.4f, 0.02f}});
      return &s;
    };
    p.leftStick = stick("Left Stick");
    p.rightStick = stick("Right Stick");
    p.leftBlock = &world.CreateObject("Left Block", &root.transform());
    p.rightBlock = &world.CreateObject("Right Block", &root.transform());
    p.leftScanner = &world.CreateObject("Left Scanner", &body.transform());
    p.rightScanner = &world.CreateObject("Right Scanner", &body.transform());
    p.offObjects = {&world.CreateObject("Glow", &body.transform()), &world.CreateObject("Shadow", &root.transform())};
    p.zone = &world.CreateObject("Hit Zone", &body.transform());
    // Half the height is 0.8, so an enemy at the default (3, 2, -0.1) has a zone from y 1.2 to 2.8
    // and x 2.7 to 3.3, clear of the climber at x 0.
    p.zone->AddComponent<BoxCollider>()->setSize({0.6f, 1.6f, 0.6f});
    p.zone->GetComponent<BoxCollider>()->setTrigger(true);
    p.zone->AddComponent<CharacterDropper>();
    GameObject& ragdoll = world.CreateObject("Ragdoll", &root.transform());
    ragdoll.setTag("Enemy");
    p.puppet = ragdoll.AddComponent<Puppet>();
    // Well away from the sticks, whose colliders would touch it.
    GameObject& pushed = world.CreateObject("Pushed Body", &root.transform());
    pushed.transform().setLocalPosition({0, 3, 0});
    p.pushed = pushed.AddComponent<Rigidbody>();
    p.pushed->setMass(2);
    p.pushed->setUseGravity(false);
    pushed.AddComponent<SphereCollider>()->setRadius(0.1f);

    // These references, the scanners and the off list are all filled before the batch ends, so the
    // enemy's creation step can already switch the objects.
    EnemyTestAccess::puppet(*p.enemy) = p.puppet;
    EnemyTestAccess::LeftStick(*p.enemy) = p.leftStick;
    EnemyTestAccess::RightStick(*p.enemy) = p.rightStick;
    EnemyTestAccess::LeftBlock(*p.enemy) = p.leftBlock;
    EnemyTestAccess::RightBlock(*p.enemy) = p.rightBlock;
    EnemyTestAccess::body(*p.enemy) = p.pushed;
    p.enemy->leftScanner = p.leftScanner;
    p.enemy->rightScanner = p.rightScanner;
    for (GameObject* o : p.offObjects) p.enemy->offObjects.emplace_back(o);
    world.EndCreationBatch();
    return p;
  }

  // Counts captured lines equal to `line` as a whole; a longer line that merely contains it adds
  // nothing.
  int LogCount(const std::string& line) const {
    int n = 0;
    for (const std::string& l : log.lines()) n += l == line ? 1 : 0;
    return n;
  }

  // As a member it is ready before the constructor body writes the controllers into it.
  TestTempDir assetsDir;
  LogCapture log;
  TavloGames::ThrowerController* thrower = nullptr;
  GameObject* climberObj = nullptr;
  GameObject* leftHand = nullptr;
  GameObject* rightHand = nullptr;
  Climber* climber = nullptr;

 private:
  std::string oldAssets_;
};

}  // namespace th::test
