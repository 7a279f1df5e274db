#pragma once
// A world with an in-memory store, a scene source of N empty scenes and the
// game's component types registered.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/GameTypes.h"
#include "engine/core/World.h"
#include "engine/files/MemoryStore.h"
#include "engine/services/RecordingAnalytics.h"
#include "engine/services/RecordingHaptics.h"
#include "engine/services/RecordingSocial.h"
#include "platform/Analytics.h"
#include "platform/Haptics.h"
#include "platform/KeyValueStore.h"
#include "platform/Platform.h"
#include "platform/Random.h"
#include "platform/Social.h"

namespace th::test {

// Scene i creates one empty object named "scene <i>"; tests can add builders.
class FakeScenes : public SceneSource {
 public:
  explicit FakeScenes(int count) : count_(count) {}
  int SceneCount() const override { return count_; }
  std::function<void(World&)> Prepare(int index) override {
    loads.push_back(index);
    return [this, index](World& w) {
      w.CreateObject("scene " + std::to_string(index));
      if (onBuild) onBuild(w, index);
    };
  }
  std::vector<int> loads;
  std::function<void(World&, int)> onBuild;

 private:
  int count_;
};

class GameFixture : public ::testing::Test {
 protected:
  void UseScenes(int count) {
    scenes = std::make_unique<FakeScenes>(count);
    world.SetSceneSource(scenes.get());
  }
  void Frames(int n, float dt = 1.0f / 60) {
    for (int i = 0; i < n; ++i) world.Frame(dt);
  }

  MemoryStore store;
  RecordingHaptics haptics;
  RecordingAnalytics analytics;
  RecordingSocial social;

 private:
  // Declared between the backends and the world: installed before the world
  // is made and removed only after its teardown hooks have run.
  struct Installed {
    explicit Installed(GameFixture& f) {
      TavloGames::RegisterGameTypes();
      SetStore(&f.store);
      Haptics::SetBackend(&f.haptics);
      Analytics::SetBackend(&f.analytics);
      Social::SetBackend(&f.social);
      Random::Seed(1);
    }
    ~Installed() {
      SetStore(nullptr);
      Haptics::SetBackend(nullptr);
      Analytics::SetBackend(nullptr);
      Social::SetBackend(nullptr);
      Platform::SetEditorOnWindowsForTests(false);
    }
  } installed_{*this};

 protected:
  std::unique_ptr<FakeScenes> scenes;  // outlives the world that points at it
  World world;
};

}  // namespace th::test
