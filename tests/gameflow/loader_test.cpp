#include "gameflow/Loader.h"

#include <gtest/gtest.h>

#include <set>

#include "gameflow/Data.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "support/GameFixture.h"

namespace TavloGames {
namespace {

class LoaderTest : public th::test::GameFixture {
 protected:
  // Scene 0 holds a loader, as the build's first scene does.
  Loader& MakeLoader() {
    th::GameObject& obj = world.CreateObject("Loader");
    return *obj.AddComponent<Loader>();
  }
};

TEST_F(LoaderTest, RepairsLevelBelowOne) {
  for (int saved : {0, -3}) {
    UseScenes(4);
    store.SetInt("Level", saved);
    Loader& loader = MakeLoader();
    loader.LoadLevel();
    Frames(1);
    EXPECT_EQ(Data::Level(), 1);
    EXPECT_EQ(world.ActiveSceneIndex(), 1);
    th::Scene::Destroy(loader.gameObject());
    Frames(1);
  }
}

TEST_F(LoaderTest, StartUpLoadsSavedLevelAndSurvives) {
  UseScenes(6);
  store.SetInt("Level", 5);
  Loader& loader = MakeLoader();
  th::Ref<Loader> ref(&loader);
  Frames(1);                               // first frame: start-up step, scene load at the end of the frame
  EXPECT_EQ(world.ActiveSceneIndex(), 5);  // the last level itself: no replay
  EXPECT_EQ(Data::Level(), 5);
  EXPECT_TRUE(ref);
  EXPECT_EQ(Loader::Instance.get(), &loader);
  EXPECT_NE(th::Scene::FindObject("scene 5"), nullptr);
}

// Past the last scene, the replay band depends on the number of levels.
TEST_F(LoaderTest, ReplayBands) {
  struct Case {
    int last;
    int lo, hi;  // inclusive
  };
  const Case cases[] = {{25, 8, 11}, {20, 8, 11}, {19, 4, 6}, {10, 4, 6}, {9, 2, 4}, {5, 2, 4}, {4, 1, 1}, {1, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last);
    UseScenes(c.last + 1);
    std::set<int> seen;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
      th::Random::Seed(seed);
      store.SetInt("Level", c.last + 1);
      Loader& loader = MakeLoader();
      loader.LoadLevel();
      Frames(1);
      const int chosen = world.ActiveSceneIndex();
      EXPECT_GE(chosen, c.lo);
      EXPECT_LE(chosen, c.hi);
      EXPECT_EQ(Data::Level(), chosen);  // the choice is saved
      seen.insert(chosen);
      th::Scene::Destroy(loader.gameObject());
      Frames(1);
    }
    EXPECT_EQ(static_cast<int>(seen.size()), c.hi - c.lo + 1);  // every value of the band occurs
  }
}

TEST_F(LoaderTest, SecondLoaderReplacesFirst) {
  UseScenes(3);
  Loader& first = MakeLoader();
  th::Ref<Loader> firstRef(&first);
  th::ObjectRef firstObject(&first.gameObject());
  Frames(1);
  ASSERT_EQ(world.ActiveSceneIndex(), 1);
  Loader& second = MakeLoader();
  EXPECT_EQ(Loader::Instance.get(), &second);
  Frames(1);
  EXPECT_FALSE(firstRef);              // the earlier component is gone
  EXPECT_TRUE(firstObject);            // its object stays
  EXPECT_EQ(scenes->loads.back(), 1);  // the new loader loaded the saved level again
  EXPECT_EQ(scenes->loads.size(), 2u);
}

}  // namespace
}  // namespace TavloGames
