/*
 * Checks that a pool's handles pair a slot index with a generation, so a reused index does not
 * revive an old handle.
 */
#include <gtest/gtest.h>

#include "engine/core/SlotPool.h"

namespace th {
namespace {

TEST(SlotPoolTest, AReleasedHandleNeverResolvesAgainEvenWhenItsIndexIsReused) {
  uint32_t generations = 1;
  SlotPool pool(generations);
  const Handle first = pool.Acquire();
  ASSERT_TRUE(pool.Live(first));
  pool.Release(first);
  EXPECT_FALSE(pool.Live(first));

  const Handle reused = pool.Acquire();
  EXPECT_EQ(reused.index, first.index);
  EXPECT_NE(reused.generation, first.generation);
  EXPECT_TRUE(pool.Live(reused));
  EXPECT_FALSE(pool.Live(first));
  EXPECT_EQ(pool.slotCount(), 1u);
}

TEST(SlotPoolTest, ReleasingTwiceFreesTheSlotOnce) {
  uint32_t generations = 1;
  SlotPool pool(generations);
  const Handle a = pool.Acquire();
  pool.Release(a);
  // The second release carries a generation that is no longer live, so it must not put the index
  // on offer again.
  pool.Release(a);
  const Handle b = pool.Acquire();
  const Handle c = pool.Acquire();
  EXPECT_NE(b.index, c.index);  // a double free would hand one index out twice
  EXPECT_EQ(pool.liveCount(), 2u);
}

TEST(SlotPoolTest, PoolsSharingACounterNeverStartTwoSlotsAlike) {
  uint32_t generations = 1;
  SlotPool objects(generations);
  SlotPool components(generations);
  const Handle o = objects.Acquire();
  const Handle c = components.Acquire();
  // The indices match, so only the generations, drawn from the one shared counter, keep a handle
  // from resolving in the wrong pool.
  EXPECT_EQ(o.index, c.index);
  EXPECT_FALSE(components.Live(o));
  EXPECT_FALSE(objects.Live(c));
}

TEST(SlotPoolTest, TheEmptyHandleIsNeverLive) {
  uint32_t generations = 1;
  SlotPool pool(generations);
  // With a slot taken the pool is not empty, so the empty handles are turned down by more than a
  // range check.
  pool.Acquire();
  EXPECT_FALSE(pool.Live(Handle{}));
  EXPECT_FALSE(pool.Live(Handle{0, 0}));
}

}  // namespace
}  // namespace th
