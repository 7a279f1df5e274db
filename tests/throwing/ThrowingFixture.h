#pragma once
// A level's throwing setup from the shipped level data: the thrower prefab
// (spawn point, catalogue of the six skin templates), a camera looking at a
// wall, the game started, and helpers to build targets and tap on them.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/files/JsonSceneSource.h"
#include "engine/services/LogCapture.h"
#include "gameflow/GameManager.h"
#include "hazards/Enemy.h"
#include "platform/Assets.h"
#include "platform/BoxCollider.h"
#include "platform/Camera.h"
#include "platform/Puppet.h"
#include "platform/Scene.h"
#include "platform/SphereCollider.h"
#include "platform/TypeRegistry.h"
#include "support/UiFixture.h"
#include "throwing/ItemPrefabGetter.h"
#include "throwing/ThrowableItem.h"
#include "throwing/ThrowerController.h"

namespace TavloGames::test {

// Runs a callback in its OnFrame; made after the thrower, so it sees a new
// handhold before the throw tween first moves it.
class ThrowFrameProbe : public th::Component {
 public:
  static constexpr const char* kTypeName = "TestThrowFrameProbe";
  std::function<void()> onFrame;
  void OnFrame() override {
    if (onFrame) onFrame();
  }
};

// What the fixture's listeners record; a base of the fixture so it outlives
// the world and whatever its teardown raises.
struct ThrowingRecords {
  std::vector<ThrowableItem*> placedEvents;
  std::vector<th::Vec3> hitPoints;
};

class ThrowingFixture : protected ThrowingRecords, public th::test::UiFixture {
 protected:
  static constexpr float kDt = 1.0f / 60;

  ThrowingFixture() : source_(std::make_unique<th::JsonSceneSource>(TOEHOLD_ASSETS_DIR)) {
    th::TypeRegistry::Get().Register<ThrowFrameProbe>();
    oldAssets_ = th::Assets::Root();
    th::Assets::SetRoot(TOEHOLD_ASSETS_DIR);

    cameraObject = &world.CreateObject("Main Camera");
    cameraObject->setTag("MainCamera");
    cameraObject->transform().setPosition({0, 2, -10});
    camera = cameraObject->AddComponent<th::Camera>();

    if (auto build = source_->PrepareFile("prefabs/thrower.json")) build(world);
    thrower = ThrowerController::Instance.get();
    catalogue = ItemPrefabGetter::Instance.get();
    wall = &Box("Wall", "Wall", {0, 5, 0.5}, {10, 20, 1});

    GameManager::IsGamePlaying = true;
    GameManager::IsGamePaused = false;
    if (thrower) {
      ThrowerController::Started = true;
      thrower->onItemPlaced.Add([this](ThrowableItem* item) { placedEvents.push_back(item); });
      thrower->onMouseDown.Add([this](th::Vec3 p) { hitPoints.push_back(p); });
    }
    probe = world.CreateObject("Probe").AddComponent<ThrowFrameProbe>();
    Frames(30);  // past the first click interval
  }
  ~ThrowingFixture() override {
    th::Assets::SetRoot(oldAssets_);
    GameManager::IsGamePlaying = false;
    ThrowerController::Started = false;
  }

  th::GameObject& Box(const std::string& name, const std::string& tag, th::Vec3 position, th::Vec3 size,
                      th::Transform* parent = nullptr) {
    th::GameObject& obj = world.CreateObject(name, parent);
    obj.setTag(tag);
    obj.transform().setPosition(position);
    obj.AddComponent<th::BoxCollider>()->setSize(size);
    return obj;
  }

  // A collider tagged "Enemy" inside a minimal enemy: root > {body with Enemy, ragdoll > limb}.
  th::GameObject& EnemyLimb(th::Vec3 position, Enemy** enemyOut = nullptr) {
    th::GameObject& root = world.CreateObject("Enemy Root");
    th::GameObject& body = world.CreateObject("Enemy Body", &root.transform());
    Enemy* enemy = body.AddComponent<Enemy>();
    th::GameObject& puppet = world.CreateObject("Puppet", &root.transform());
    // A ragdoll without a rig says so when it first runs; only its presence matters here.
    if (!quiet_) quiet_ = std::make_unique<th::LogCapture>();
    puppet.AddComponent<th::Puppet>();
    if (enemyOut) *enemyOut = enemy;
    return Box("Limb", "Enemy", position, {0.4f, 0.4f, 0.5f}, &puppet.transform());
  }

  th::Vec2 ScreenOf(th::Vec3 worldPoint) const {
    const th::Vec3 s = camera->WorldToScreenPoint(worldPoint);
    return {s.x, s.y};
  }
  // Taps over a world point for one frame of `dt`; returns the handhold it threw, if any.
  ThrowableItem* TapAt(th::Vec3 worldPoint, float dt = kDt) {
    const size_t before = Thrown().size();
    taps.Tap(ScreenOf(worldPoint));
    world.Frame(dt);
    const std::vector<ThrowableItem*> after = Thrown();
    return after.size() > before ? after.back() : nullptr;
  }
  static std::vector<ThrowableItem*> Thrown() { return th::Scene::FindAll<ThrowableItem>(); }
  int CountInList(const ThrowableItem* item) const {
    int n = 0;
    for (const auto& ref : thrower->ThrowableItems) n += ref.get() == item ? 1 : 0;
    return n;
  }

  th::GameObject* cameraObject = nullptr;
  th::Camera* camera = nullptr;
  ThrowerController* thrower = nullptr;
  ItemPrefabGetter* catalogue = nullptr;
  th::GameObject* wall = nullptr;
  ThrowFrameProbe* probe = nullptr;

 private:
  std::unique_ptr<th::JsonSceneSource> source_;
  std::unique_ptr<th::LogCapture> quiet_;
  std::string oldAssets_;
};

}  // namespace TavloGames::test
