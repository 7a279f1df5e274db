/*
 * Exercises a pool that stores inactive copies of a template and hands them out oldest first. A
 * pool is filled once, at a moment chosen by its type: creation, the first frame, the shared
 * game-started event or its own Create event. After that GetPoolObject takes from the front of the
 * store and AddPoolObject puts back at the end, with a new copy made on an empty store only if the
 * pool allows it. The tests follow this by counting copies in the scene and comparing object
 * pointers with the store's contents.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "gameflow/GameManager.h"
#include "props/PropsFixture.h"

namespace th::test {
namespace {

using TavloGames::GameManager;
using TavloGames::PoolType;
using TavloGames::SomePool;
using TavloGames::SomePoolTestAccess;

class PoolTest : public PropsFixture {
 protected:
  PoolTest() {
    // A template outside the scene, as a prefab is.
    coin = &world.CreateObject("Coin");
    // This keeps the template itself out of Copies, which must give 0 for a pool that has not been
    // filled yet.
    world.MarkAsset(*coin);
  }

  // The GameManager is added inside the callback so that it exists before the pool wakes. Each
  // call adds another one unless withManager is false, and manager then points at the newest.
  SomePool& MakePool(PoolType type, int count, bool createNewIfNull = true, bool withTemplate = true) {
    return MakeProp<SomePool>("Pool", [&](SomePool& p) {
      if (withManager) manager = world.CreateObject("GameManager").AddComponent<GameManager>();
      p.PooledObject = withTemplate ? coin : nullptr;
      p.Count = count;
      p.CreateType = type;
      p.CreateNewIfNull = createNewIfNull;
    });
  }
  // Copies of the template in the scene, active or not.
  int Copies() const {
    // Copies share the template's name and are made at the scene root, so root names are enough to
    // count both stored and handed-out ones; a copy moved under a parent would be missed.
    int n = 0;
    for (GameObject* root : world.Roots()) n += root->name() == "Coin" ? 1 : 0;
    return n;
  }
  static std::vector<GameObject*> Stored(const SomePool& p) {
    std::vector<GameObject*> out;
    for (const ObjectRef& r : SomePoolTestAccess::PooledObjects(p)) out.push_back(r.get());
    return out;
  }

  GameObject* coin = nullptr;
  bool withManager = true;
  GameManager* manager = nullptr;
};

// ---- when the store is filled ----

struct FillCase {
  // The counts are running totals, not additions. With a pool of three each is 0 or 3, and once it
  // is 3 the later triggers must leave it there.
  const char* what;
  PoolType type;
  // Copies made after creation, after the first frame, after OnGameStarted,
  // after the pool's own Create event.
  int created, firstFrame, gameStarted, customEvent;
};
void PrintTo(const FillCase& c, std::ostream* os) {
  *os << c.what;
}

class PoolFillTiming : public PoolTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(PoolFillTiming, EachTypeFillsAtItsOwnMoment) {
  const FillCase& c = GetParam();
  SomePool& pool = MakePool(c.type, 3);
  EXPECT_EQ(Copies(), c.created) << "after creation";
  Frames(1);
  EXPECT_EQ(Copies(), c.firstFrame) << "after the first frame";
  // All the triggers are fired for each type, so a pool that is already full also shows that it
  // ignores the ones meant for others.
  GameManager::OnGameStarted->Raise();
  EXPECT_EQ(Copies(), c.gameStarted) << "after the game started";
  pool.Create.Invoke();
  EXPECT_EQ(Copies(), c.customEvent) << "after the pool's event";
  EXPECT_EQ(SomePoolTestAccess::PoolIsCreated(pool), c.customEvent == 3);
  for (GameObject* copy : Stored(pool)) {
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->activeSelf()) << "stored copies wait inactive";
    EXPECT_EQ(copy->transform().parent(), nullptr) << "copies are made at the scene root";
  }
  EXPECT_EQ(GameManager::OnGameStarted->listenerCount(), 0u) << "no pool stays subscribed once filled";
}

const FillCase kFillCases[] = {
    {"awake", PoolType::Awake, 3, 3, 3, 3},
    {"start", PoolType::Start, 0, 3, 3, 3},
    {"game_started", PoolType::GameStarted, 0, 0, 3, 3},
    {"custom_event", PoolType::CustomEvent, 0, 0, 0, 3},
};
INSTANTIATE_TEST_SUITE_P(Types, PoolFillTiming, ::testing::ValuesIn(kFillCases),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(PoolTest, RaisingGameStartedTwiceFillsOnce) {
  SomePool& pool = MakePool(PoolType::GameStarted, 2);
  Frames(1);
  // The waiting pool is the one listener. The first raise fills it and ends the subscription, so
  // the second reaches nobody and the total stays 2, not 4.
  EXPECT_EQ(GameManager::OnGameStarted->listenerCount(), 1u);
  GameManager::OnGameStarted->Raise();
  GameManager::OnGameStarted->Raise();
  EXPECT_EQ(Copies(), 2);
  EXPECT_EQ(Stored(pool).size(), 2u);
  EXPECT_EQ(GameManager::OnGameStarted->listenerCount(), 0u);
}

TEST_F(PoolTest, ACustomEventPoolFillsOnceHoweverOftenItsEventIsRaised) {
  SomePool& pool = MakePool(PoolType::CustomEvent, 2);
  Frames(1);
  pool.Create.Invoke();
  pool.Create.Invoke();
  EXPECT_EQ(Copies(), 2);
}

TEST_F(PoolTest, AGameStartedPoolWithoutAGameManagerSaysSoAndStaysEmpty) {
  // The event is static and may be left over from an earlier test, so it is cleared before a pool
  // is made without a manager.
  GameManager::OnGameStarted.reset();
  withManager = false;
  SomePool& pool = MakePool(PoolType::GameStarted, 2);
  Frames(1);
  EXPECT_TRUE(log.ContainsError("SomePool 'Pool': fills when the game starts, but the scene has no GameManager"));
  EXPECT_FALSE(SomePoolTestAccess::PoolIsCreated(pool));
  EXPECT_EQ(Copies(), 0);
}

// ---- a missing template ----

TEST_F(PoolTest, AMissingTemplateIsReportedAndTheNextTriggerTriesAgain) {
  SomePool& pool = MakePool(PoolType::CustomEvent, 2, true, false);
  Frames(1);
  // A failed fill must not mark the pool as created, or the second Invoke, made once the template
  // is set, would be ignored like any repeat.
  pool.Create.Invoke();
  EXPECT_EQ(log.errors(), std::vector<std::string>{"Tavlo Error : Pooled Object is Null"});
  EXPECT_FALSE(SomePoolTestAccess::PoolIsCreated(pool));
  EXPECT_EQ(Copies(), 0);

  pool.PooledObject = coin;
  pool.Create.Invoke();
  EXPECT_TRUE(SomePoolTestAccess::PoolIsCreated(pool));
  EXPECT_EQ(Copies(), 2);
}

TEST_F(PoolTest, AnAwakePoolWithoutTemplateReportsAtCreation) {
  SomePool& pool = MakePool(PoolType::Awake, 2, true, false);
  EXPECT_TRUE(log.ContainsError("Tavlo Error : Pooled Object is Null"));
  // Asked for one anyway: the same report, and nothing handed out.
  log.Clear();
  // The store is empty and new copies are allowed, so this request reaches the missing template
  // again and gets null.
  EXPECT_EQ(pool.GetPoolObject(true), nullptr);
  EXPECT_TRUE(log.ContainsError("Tavlo Error : Pooled Object is Null"));
}

// ---- taking and returning ----

TEST_F(PoolTest, ObjectsComeOutInTheOrderTheyWentIn) {
  SomePool& pool = MakePool(PoolType::Awake, 3);
  const std::vector<GameObject*> made = Stored(pool);
  ASSERT_EQ(made.size(), 3u);

  GameObject* first = pool.GetPoolObject(true);
  EXPECT_EQ(first, made[0]);
  EXPECT_TRUE(first->activeSelf());
  GameObject* second = pool.GetPoolObject(false);
  EXPECT_EQ(second, made[1]);
  EXPECT_FALSE(second->activeSelf());

  // Taking two of the three leaves only made[2]; the returned object joins behind it, so the store
  // is now made[2], first, and the next two calls give them in that order.
  pool.AddPoolObject(first, true);
  EXPECT_FALSE(first->activeSelf()) << "returned with the flag: deactivated";
  EXPECT_EQ(pool.GetPoolObject(true), made[2]);
  EXPECT_EQ(pool.GetPoolObject(true), first) << "a returned object waits behind the others";
  EXPECT_EQ(Copies(), 3) << "nothing new while the store had objects";
}

TEST_F(PoolTest, AnObjectReturnedWithoutTheFlagStaysActiveAndComesOutActive) {
  SomePool& pool = MakePool(PoolType::Awake, 0, false);
  GameObject& loose = world.CreateObject("Loose");
  // The pool accepts an object it did not make. A false flag means "leave the active state alone",
  // both here and in GetPoolObject.
  pool.AddPoolObject(&loose, false);
  EXPECT_TRUE(loose.activeSelf());
  EXPECT_EQ(pool.GetPoolObject(false), &loose);
  EXPECT_TRUE(loose.activeSelf());
}

TEST_F(PoolTest, AnEmptyStoreMakesACopyOnlyWhenAllowed) {
  struct Case {
    bool createNewIfNull;
    bool setActive;
  };
  for (Case c : {Case{true, true}, Case{true, false}, Case{false, true}}) {
    SCOPED_TRACE(testing::Message() << "CreateNewIfNull " << c.createNewIfNull << ", setActive " << c.setActive);
    // Copies from earlier passes stay in the scene, so each pass counts from its own starting
    // number.
    const int before = Copies();
    SomePool& pool = MakePool(PoolType::Awake, 0, c.createNewIfNull);
    // A pool of zero still counts as created once its fill has run.
    ASSERT_TRUE(SomePoolTestAccess::PoolIsCreated(pool));
    GameObject* got = pool.GetPoolObject(c.setActive);
    if (!c.createNewIfNull) {
      EXPECT_EQ(got, nullptr);
      EXPECT_EQ(Copies(), before);
      continue;
    }
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->name(), "Coin");
    EXPECT_EQ(got->activeSelf(), c.setActive) << "the new copy goes through the store inactive";
    EXPECT_EQ(Copies(), before + 1);
    EXPECT_TRUE(Stored(pool).empty()) << "and leaves it again";
  }
}

TEST_F(PoolTest, ACopyIsMadeOnlyOnceTheStoreRunsDry) {
  SomePool& pool = MakePool(PoolType::Awake, 1);
  GameObject* only = pool.GetPoolObject(true);
  GameObject* fresh = pool.GetPoolObject(true);
  EXPECT_NE(fresh, only);
  EXPECT_EQ(Copies(), 2);
  pool.AddPoolObject(only, true);
  EXPECT_EQ(pool.GetPoolObject(true), only) << "a returned object is used before any new copy";
  EXPECT_EQ(Copies(), 2);
}

TEST_F(PoolTest, ACopyDestroyedWhileStoredIsPassedOver) {
  SomePool& pool = MakePool(PoolType::Awake, 2);
  const std::vector<GameObject*> made = Stored(pool);
  // The store keeps a dead reference at its front, which GetPoolObject must skip to reach made[1].
  // The next call finds nothing left and makes a copy: 2 - 1 + 1 = 2.
  world.Destroy(*made[0]);
  Frames(1);
  EXPECT_EQ(pool.GetPoolObject(true), made[1]);
  GameObject* next = pool.GetPoolObject(false);
  ASSERT_NE(next, nullptr) << "the store ran dry, so a new copy comes";
  EXPECT_EQ(Copies(), 2);
}

TEST_F(PoolTest, ReturningNothingIsReported) {
  SomePool& pool = MakePool(PoolType::Awake, 1);
  pool.AddPoolObject(nullptr, true);
  EXPECT_TRUE(log.ContainsError("SomePool 'Pool': AddPoolObject was given no object"));
  EXPECT_EQ(Stored(pool).size(), 1u);
}

TEST_F(PoolTest, ALevelBindingTakesAnObjectByName) {
  SomePool& pool = MakePool(PoolType::Awake, 2);
  const std::vector<GameObject*> made = Stored(pool);
  // The call by name drops the returned object, so its effect is read from the store: the oldest
  // has left it, active.
  ASSERT_TRUE(pool.Call("GetPoolObject", OpArg(true)));
  EXPECT_TRUE(made[0]->activeSelf());
  EXPECT_EQ(Stored(pool), std::vector<GameObject*>{made[1]});
}

}  // namespace
}  // namespace th::test
