/*
 * Checks the in-memory key-value store and the switch that makes it current. Set calls change a
 * table of typed values, Get calls read it with a caller-given default, and a separate unsaved
 * flag and save count follow the changes. The last test goes through Store() and SetStore(), which
 * share one process-wide pointer, so it has to put that state back before it ends.
 */
#include "engine/files/MemoryStore.h"

#include <gtest/gtest.h>

#include "platform/KeyValueStore.h"

namespace th {
namespace {

TEST(MemoryStoreTest, MissingKeysReadAsTheGivenDefault) {
  MemoryStore store;
  EXPECT_EQ(store.GetInt("Level", 1), 1);
  EXPECT_EQ(store.GetInt("Level"), 0);
  EXPECT_EQ(store.GetFloat("Gold", 1.0f), 1.0f);
  EXPECT_FALSE(store.HasKey("Level"));
}

TEST(MemoryStoreTest, RoundTripsAndKeysAreCaseSensitive) {
  MemoryStore store;
  store.SetInt("Level", 3);
  store.SetFloat("Gold", 51.5f);
  store.SetInt("ItemStatus12", 1);
  EXPECT_EQ(store.GetInt("Level", 1), 3);
  EXPECT_EQ(store.GetFloat("Gold", 1), 51.5f);
  EXPECT_EQ(store.GetInt("ItemStatus12"), 1);
  // Differs from the stored key only in case, so the default -1 comes back instead of 3.
  EXPECT_EQ(store.GetInt("level", -1), -1);
  store.SetInt("Level", 4);
  EXPECT_EQ(store.GetInt("Level"), 4);
}

TEST(MemoryStoreTest, EachKeyHoldsOneTypeAndTheOtherTypeReadsDefault) {
  MemoryStore store;
  store.SetInt("Haptic", 1);
  EXPECT_EQ(store.GetFloat("Haptic", 7.0f), 7.0f);

  store.SetFloat("Haptic", 0.5f);  // replaces the int
  EXPECT_EQ(store.GetInt("Haptic", -1), -1);
  EXPECT_EQ(store.GetFloat("Haptic"), 0.5f);
  // Still one entry: the float took the int's place under the same key.
  EXPECT_EQ(store.values().size(), 1u);
}

TEST(MemoryStoreTest, DeleteKeyAndDeleteAll) {
  MemoryStore store;
  store.SetInt("Level", 2);
  store.SetFloat("Gold", 10);
  store.DeleteKey("Level");
  EXPECT_FALSE(store.HasKey("Level"));
  EXPECT_TRUE(store.HasKey("Gold"));
  // Deleting an absent key is allowed and leaves the rest alone.
  store.DeleteKey("NotThere");
  store.DeleteAll();
  EXPECT_FALSE(store.HasKey("Gold"));
  EXPECT_EQ(store.GetFloat("Gold", 1), 1);
}

TEST(MemoryStoreTest, TracksSavesAndUnsavedChanges) {
  MemoryStore store;
  EXPECT_FALSE(store.hasUnsavedChanges());
  store.SetFloat("Gold", 2);
  EXPECT_TRUE(store.hasUnsavedChanges());
  EXPECT_TRUE(store.Save());
  EXPECT_EQ(store.saveCount(), 1);
  EXPECT_FALSE(store.hasUnsavedChanges());
  store.DeleteKey("Gold");
  EXPECT_TRUE(store.hasUnsavedChanges());
  store.Save();
  store.DeleteKey("Gold");  // nothing left to delete: no change
  EXPECT_FALSE(store.hasUnsavedChanges());
  EXPECT_EQ(store.saveCount(), 2);
}

TEST(MemoryStoreTest, CurrentStoreFallsBackToProcessWideMemoryStore) {
  KeyValueStore& fallback = Store();
  fallback.SetInt("StoreSwitchProbe", 9);

  MemoryStore mine;
  SetStore(&mine);
  EXPECT_EQ(&Store(), &mine);
  EXPECT_FALSE(Store().HasKey("StoreSwitchProbe"));
  Store().SetInt("Level", 5);
  EXPECT_EQ(mine.GetInt("Level"), 5);

  // Must run before mine goes out of scope, since Store() hands out its very address. Null selects
  // the fallback again.
  SetStore(nullptr);
  EXPECT_EQ(&Store(), &fallback);
  EXPECT_EQ(Store().GetInt("StoreSwitchProbe"), 9);
  // The fallback outlives this test, so the probe key is removed for later tests in the process.
  fallback.DeleteKey("StoreSwitchProbe");
}

}  // namespace
}  // namespace th
