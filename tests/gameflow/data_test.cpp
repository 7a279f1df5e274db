/*
 * Pins down how saved progress is stored, using the fixture's store as the backing data. Values go
 * in through Data's setters and are then read from the store by key, or the other way round, so a
 * renamed key fails here even when getter and setter still agree. The last test instead hands Data
 * a separate store and asks whether it could be used as a save.
 */
#include "gameflow/Data.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "engine/files/MemoryStore.h"
#include "support/GameFixture.h"

namespace TavloGames {
namespace {

using DataTest = th::test::GameFixture;

TEST_F(DataTest, FreshInstallDefaults) {
  EXPECT_EQ(Data::Level(), 1);
  EXPECT_EQ(Data::LevelShow(), 1);
  EXPECT_FLOAT_EQ(Data::Gold(), 1.0f);
  EXPECT_TRUE(Data::Haptic());
  EXPECT_TRUE(Data::Sound());
}

TEST_F(DataTest, KeysTypesAndImmediateSave) {
  struct Case {
    const char* key;
    std::function<void()> write;
    bool isFloat;
    float expected;
  };
  const Case cases[] = {
      {"Level", [] { Data::SetLevel(4); }, false, 4},      {"LevelShow", [] { Data::SetLevelShow(12); }, false, 12},
      {"Gold", [] { Data::SetGold(51.5f); }, true, 51.5f}, {"Haptic", [] { Data::SetHaptic(false); }, false, 0},
      {"Sound", [] { Data::SetSound(true); }, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Taken afresh for each case, so every setter has to save once by itself.
    const int savesBefore = store.saveCount();
    c.write();
    EXPECT_EQ(store.saveCount(), savesBefore + 1);
    EXPECT_FALSE(store.hasUnsavedChanges());
    // The fallback -1 matches no expected value, so a missing key cannot pass for Haptic's 0.
    if (c.isFloat)
      EXPECT_FLOAT_EQ(store.GetFloat(c.key, -1), c.expected);
    else
      EXPECT_EQ(store.GetInt(c.key, -1), static_cast<int>(c.expected));
  }
}

TEST_F(DataTest, SwitchIsOnOnlyForExactlyOne) {
  // Reading is stricter than C++ truth: 2 and -1 are nonzero but count as off.
  for (int stored : {0, 2, -1, 1}) {
    store.SetInt("Haptic", stored);
    EXPECT_EQ(Data::Haptic(), stored == 1) << stored;
  }
  store.SetInt("Haptic", 2);
  Data::SetHaptic(true);
  EXPECT_EQ(store.GetInt("Haptic"), 1);
}

TEST_F(DataTest, OnlyAFiniteGoldTotalMakesAUsableSave) {
  struct Case {
    const char* name;
    float gold;
    bool usable;
  };
  const Case cases[] = {
      {"whole", 51, true},
      {"negative", -3, true},
      {"largest", std::numeric_limits<float>::max(), true},
      {"nan", std::numeric_limits<float>::quiet_NaN(), false},
      {"infinite", std::numeric_limits<float>::infinity(), false},
      {"minus_infinite", -std::numeric_limits<float>::infinity(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    th::MemoryStore saved;
    saved.SetFloat("Gold", c.gold);
    const std::string problem = Data::SavedProblem(saved);
    EXPECT_EQ(problem.empty(), c.usable) << problem;
    // The message must contain the key in quotes, not just be non-empty.
    if (!c.usable) {
      EXPECT_NE(problem.find("\"Gold\""), std::string::npos) << problem;
    }
  }
  EXPECT_EQ(Data::SavedProblem(th::MemoryStore()), "") << "a fresh install is fine";
}

}  // namespace
}  // namespace TavloGames
