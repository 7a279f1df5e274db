/*
 * Tests a moving belt: its speed table, how it takes on and lets go of handholds, what happens to
 * a climber hanging from one, and how it copes with incomplete level data. Tests build a belt with
 * BuildConveyor, then either call its collision and trigger callbacks directly, with the handhold
 * kept away from the belt, or run frames and let the physics report. An arriving handhold becomes
 * a child of the carrier and rides with it; on departure it loses that parent and falls. Expected
 * distances assume frames of 1/60 s.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hazards/HazardFixture.h"
#include "platform/Haptics.h"

namespace th::test {
namespace {

using TavloGames::ThrowableItem;

class ConveyorTest : public HazardFixture {
 protected:
  void SetUp() override { BuildLevel(); }
  // Every Fall plays the failed-placement haptic.
  int FallHaptics() const {
    // Goes over the whole recorded list, so a handhold that wrongly fell twice would give 2.
    int n = 0;
    for (HapticPreset p : haptics.played) n += p == HapticPreset::SoftImpact ? 1 : 0;
    return n;
  }
};

// ---- difficulty and direction ----

struct SpeedCase {
  // Becomes the end of the test's name, so it must be unique within the table and use only
  // letters, digits and underscores.
  const char* what;
  ::Difficulty difficulty;
  // Sets the sign of the scroll and carrier speeds below: positive going up, negative going down.
  // The particle speed is the same either way.
  bool goUp;
  float scroll;                           // texture units per second, signed
  float carrier;                          // world units per second, signed
  float particles;                        // the playing effect's simulation speed
  std::vector<float> speeds, itemSpeeds;  // level overrides, if any
};

class ConveyorSpeeds : public ConveyorTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(ConveyorSpeeds, ScrollCarrierAndEffectFollowTheTable) {
  const SpeedCase& c = GetParam();
  ConveyorParts parts = BuildConveyor(c.goUp, c.difficulty, {2, 3, -0.05f}, 4, 3, c.speeds, c.itemSpeeds);
  const float carrierY = parts.carrier->transform().position().y;
  // For normal_up, half a second gives a texture offset of 0.13 * 0.5 = 0.065 and a carrier rise
  // of 0.7 * 0.5 = 0.35.
  Frames(30);  // half a second
  const float t = 0.5f;

  EXPECT_NEAR(parts.conveyor->y, c.scroll * t, 1e-4f);
  Material* copy = ConveyorTestAccess::mat(*parts.conveyor);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy, parts.renderer->MaterialCopy(2)) << "the belt scrolls its own copy of the third material";
  EXPECT_NEAR(copy->GetTextureOffset("_AlbedoMap").y, c.scroll * t, 1e-4f);
  EXPECT_FLOAT_EQ(copy->GetTextureOffset("_AlbedoMap").x, 0);
  EXPECT_FLOAT_EQ(parts.renderer->SharedMaterial(2).GetTextureOffset("_AlbedoMap").y, 0)
      << "other belts with the same material do not move";
  // Only the scrolled slot may get a copy; the first material stays shared.
  EXPECT_FALSE(parts.renderer->HasMaterialCopy(0));
  EXPECT_NEAR(parts.carrier->transform().position().y - carrierY, c.carrier * t, 1e-4f);

  // The effect names run against the belt's direction: a belt going up plays `down`, and one going
  // down plays `up`.
  EXPECT_EQ(parts.up->activeSelf(), !c.goUp);
  EXPECT_EQ(parts.down->activeSelf(), c.goUp);
  GameObject* playing = c.goUp ? parts.down : parts.up;
  GameObject* idle = c.goUp ? parts.up : parts.down;
  EXPECT_FLOAT_EQ(playing->GetComponent<ParticleSystem>()->simulationSpeed, c.particles);
  // A speed of 1 on the idle effect shows that the conveyor adjusted only the one it plays.
  EXPECT_FLOAT_EQ(idle->GetComponent<ParticleSystem>()->simulationSpeed, 1);
}

// Without overrides the size of the speeds depends on the difficulty alone. The level_arrays row
// passes three entries per list and Easy takes the first of each, 0.5 and 2, while its effect
// speed stays at Easy's 0.5 because the lists do not cover it.
const SpeedCase kSpeedCases[] = {
    {"easy_up", ::Difficulty::Easy, true, 0.065f, 0.35f, 0.5f, {}, {}},
    {"normal_up", ::Difficulty::Normal, true, 0.13f, 0.7f, 1.25f, {}, {}},
    {"hard_up", ::Difficulty::Hard, true, 0.195f, 1.05f, 2.0f, {}, {}},
    {"normal_down", ::Difficulty::Normal, false, -0.13f, -0.7f, 1.25f, {}, {}},
    {"hard_down", ::Difficulty::Hard, false, -0.195f, -1.05f, 2.0f, {}, {}},
    {"level_arrays", ::Difficulty::Easy, true, 0.5f, 2.0f, 0.5f, {0.5f, 0.6f, 0.7f}, {2, 3, 4}},
};
INSTANTIATE_TEST_SUITE_P(Table, ConveyorSpeeds, ::testing::ValuesIn(kSpeedCases),
                         [](const auto& info) { return std::string(info.param.what); });

// ---- arrival and departure ----

TEST_F(ConveyorTest, AHandholdReportedTwiceArrivesAndFallsOnce) {
  ConveyorParts parts = BuildConveyor(true, ::Difficulty::Normal);
  // Away from the belt: only the reports below reach the conveyor.
  ThrowableItem* h = BeltHandhold({-3, 1, 0});
  // Both callbacks lead to the same arrival step, so the second report must find the handhold
  // already listed and leave the size at 1.
  parts.conveyor->OnCollisionEnter(ColliderOf(h));
  parts.conveyor->OnTriggerEnter(ColliderOf(h));
  EXPECT_EQ(ConveyorTestAccess::AddItem(*parts.conveyor).size(), 1u);
  EXPECT_EQ(h->transform().parent(), &parts.carrier->transform());
  EXPECT_TRUE(h->IsOnConveyor);
  EXPECT_NEAR(glm::length(h->transform().position() - Vec3(-3, 1, 0)), 0, 1e-5f) << "it keeps its place";

  parts.conveyor->OnCollisionExit(ColliderOf(h));
  parts.conveyor->OnTriggerExit(ColliderOf(h));
  EXPECT_TRUE(ConveyorTestAccess::AddItem(*parts.conveyor).empty());
  EXPECT_EQ(h->transform().parent(), nullptr);
  EXPECT_TRUE(Falling(h));
  EXPECT_EQ(FallHaptics(), 1) << "the second departure report is ignored";
}

TEST_F(ConveyorTest, OnlyTheExactHandholdTagCounts) {
  ConveyorParts parts = BuildConveyor(true, ::Difficulty::Normal);
  // The near misses include a longer word and a different case, so a substring match or a
  // comparison that ignores case would fail here.
  for (const char* tag : {"ThrowableItems", "throwableitem", "Wall", "Player"}) {
    ThrowableItem* h = BeltHandhold({-3, 1, 0});
    h->gameObject().setTag(tag);
    parts.conveyor->OnTriggerEnter(ColliderOf(h));
    EXPECT_FALSE(Carries(*parts.conveyor, h)) << tag;
    EXPECT_EQ(h->transform().parent(), nullptr) << tag;
  }
  // Tagged as a handhold without being one: reported, ignored.
  GameObject& fake = TaggedBox("ThrowableItem", {-3, 2, 0}, {0.1f, 0.1f, 0.1f});
  parts.conveyor->OnTriggerEnter(*fake.GetComponent<BoxCollider>());
  EXPECT_TRUE(ConveyorTestAccess::AddItem(*parts.conveyor).empty());
  EXPECT_TRUE(log.ContainsError("'ThrowableItem box' is tagged ThrowableItem but has no ThrowableItem"));
}

TEST_F(ConveyorTest, ADepartureOfAHandholdItNeverCarriedIsIgnored) {
  ConveyorParts parts = BuildConveyor(true, ::Difficulty::Normal);
  ThrowableItem* h = BeltHandhold({-3, 1, 0});
  // No arrival came first, so the handhold is not in the conveyor's list and the report must
  // neither make it fall nor play the haptic.
  parts.conveyor->OnTriggerExit(ColliderOf(h));
  EXPECT_FALSE(Falling(h));
  EXPECT_EQ(FallHaptics(), 0);
}

TEST_F(ConveyorTest, CarriesAPlacedHandholdAndDropsItAtTheEnd) {
  // Down at the hard speed; the handhold sits on the belt's face near its foot.
  ConveyorParts parts = BuildConveyor(false, ::Difficulty::Hard, {2, 3, -0.05f}, 4);
  // The belt is 4 high around y = 3, so it spans 1 to 5 and the handhold starts 0.6 above its
  // foot.
  ThrowableItem* h = BeltHandhold({2, 1.6f, -0.1f});
  Frames(2);
  ASSERT_TRUE(Carries(*parts.conveyor, h)) << "the physics trigger reports its arrival";
  EXPECT_EQ(h->transform().parent(), &parts.carrier->transform());
  EXPECT_TRUE(h->IsOnConveyor);

  const float y0 = h->transform().position().y;
  // Twelve frames are 0.2 s, which at 1.05 units per second is 0.21 down.
  Frames(12);
  EXPECT_NEAR(h->transform().position().y - y0, -1.05f * 0.2f, 1e-3f) << "it rides the carrier";

  // The belt ends at y = 1; the sphere (radius 0.1) leaves it below 0.9.
  float t = 0;
  // Getting from about 1.37 down to 0.9 takes roughly 0.45 s. The limit of 3 s ends the loop if
  // the departure never comes, and the next expectation then fails.
  while (Carries(*parts.conveyor, h) && t < 3) {
    Frames(1);
    t += 1.0f / 60;
  }
  EXPECT_FALSE(Carries(*parts.conveyor, h));
  // One frame moves the handhold 0.0175, so the range from 0.8 to 0.92 leaves room for a few
  // frames between leaving the belt and the report.
  EXPECT_LT(h->transform().position().y, 0.92f);
  EXPECT_GT(h->transform().position().y, 0.8f);
  EXPECT_EQ(h->transform().parent(), nullptr);
  EXPECT_TRUE(Falling(h));
  EXPECT_FALSE(climber->IsDead) << "nobody held it";
}

// ---- the climber on the belt ----

struct DeathCase {
  const char* what;
  bool holds;
  // Written over the flag that the arrival has just set, so that this condition can be tested
  // apart from holding.
  bool onConveyor;
  bool jumping;
  bool dies;
};

class ConveyorDeparture : public ConveyorTest, public ::testing::WithParamInterface<DeathCase> {};

TEST_P(ConveyorDeparture, KillsOnlyAClimberStillHangingOnIt) {
  const DeathCase& c = GetParam();
  ConveyorParts parts = BuildConveyor(true, ::Difficulty::Normal);
  ThrowableItem* h = BeltHandhold({-3, 1, 0});
  if (c.holds) HoldingAt(h, true);
  parts.conveyor->OnTriggerEnter(ColliderOf(h));
  // Arrival marks the climber and puts the character's root below the carrier only if the climber
  // holds this handhold.
  EXPECT_EQ(climber->IsOnConveyor(), c.holds);
  EXPECT_EQ(root->transform().parent() == &parts.carrier->transform(), c.holds);

  climber->SetIsOnConveyor(c.onConveyor);
  climber->currentlyAnimatingToJump = c.jumping;
  parts.conveyor->OnTriggerExit(ColliderOf(h));
  EXPECT_EQ(climber->IsDead, c.dies);
  EXPECT_TRUE(Falling(h)) << "the handhold falls in every case";
  if (c.dies) {
    EXPECT_EQ(root->transform().parent(), nullptr) << "the character leaves the carrier";
  }
}

// Only the first row kills, and each other row changes one of its conditions. Dying therefore
// needs all three: holding the handhold, being marked as on a conveyor and not jumping.
const DeathCase kDeathCases[] = {
    {"holding_on_the_belt", true, true, false, true},
    {"not_holding", false, true, false, false},
    {"holding_but_not_marked_on_a_conveyor", true, false, false, false},
    {"jumping_away", true, true, true, false},
};
INSTANTIATE_TEST_SUITE_P(Cases, ConveyorDeparture, ::testing::ValuesIn(kDeathCases),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(ConveyorTest, TheClimberRidesAlongAndCanJumpOff) {
  ConveyorParts parts = BuildConveyor(true, ::Difficulty::Normal);
  ThrowableItem* h = BeltHandhold({-3, 1, 0});
  HoldingAt(h, true);
  parts.conveyor->OnTriggerEnter(ColliderOf(h));
  ASSERT_TRUE(climber->IsOnConveyor());

  const float climberY = climber->transform().position().y;
  Frames(30);
  EXPECT_NEAR(climber->transform().position().y - climberY, 0.7f * 0.5f, 1e-3f) << "carried with the belt";
  EXPECT_EQ(ClimberTestAccess::lastItem(*climber), h) << "nothing else to jump to";

  // A handhold off the belt comes within reach: the belt's check makes the climber go for it.
  ThrowableItem* next = Handhold(h->transform().position() + Vec3(0.3f, 0.6f, 0));
  // One frame is enough for the belt's check to find the new handhold, swap the hold, clear the
  // conveyor flag, take the character off the carrier and start the jump.
  Frames(1);
  EXPECT_EQ(ClimberTestAccess::lastItem(*climber), next);
  EXPECT_TRUE(next->IsPlayerHoldMe());
  EXPECT_FALSE(h->IsPlayerHoldMe());
  EXPECT_FALSE(climber->IsOnConveyor());
  EXPECT_EQ(root->transform().parent(), nullptr) << "off the carrier";
  EXPECT_TRUE(climber->currentlyAnimatingToJump);

  // By now the climber holds another handhold and has left the conveyor, so the old one falls
  // without killing.
  parts.conveyor->OnTriggerExit(ColliderOf(h));
  EXPECT_TRUE(Falling(h));
  EXPECT_FALSE(climber->IsDead);
}

TEST_F(ConveyorTest, AHandholdHeldAfterArrivalTakesTheClimberAlong) {
  ConveyorParts parts = BuildConveyor(true, ::Difficulty::Normal);
  ThrowableItem* h = BeltHandhold({-3, 1, 0});
  parts.conveyor->OnTriggerEnter(ColliderOf(h));
  ASSERT_EQ(root->transform().parent(), nullptr);
  // The climber takes it later (as a choice from the list does).
  HoldingAt(h, false);
  climber->SetIsOnConveyor(true);
  // No new arrival is reported here, so the belt has to notice during its frame that a handhold it
  // already carries is now held.
  Frames(1);
  EXPECT_EQ(root->transform().parent(), &parts.carrier->transform());
}

// ---- level data that lacks parts ----

TEST_F(ConveyorTest, MissingPartsAreReportedAndTheCarrierStillRuns) {
  // With two materials there is no index 2 to scroll, but moving the carrier needs no material and
  // must go on.
  ConveyorParts parts = BuildConveyor(true, ::Difficulty::Hard, {2, 3, -0.05f}, 4, /*materialCount=*/2);
  EXPECT_TRUE(log.ContainsError("Conveyor 'Belt': needs a MeshRenderer with at least 3 materials"));
  const float y = parts.carrier->transform().position().y;
  Frames(6);
  EXPECT_GT(parts.carrier->transform().position().y, y);

  // Both belts are called 'Belt', so the log is emptied first to make sure the errors below come
  // from the second one.
  log.Clear();
  // Hard is index 2, while speeds has one entry and itemSpeeds two, so both lookups run past the
  // end.
  ConveyorParts bad = BuildConveyor(true, ::Difficulty::Hard, {-2, 3, -0.05f}, 4, 3, {0.1f}, {0.2f, 0.3f});
  EXPECT_TRUE(log.ContainsError("Conveyor 'Belt': speeds has no entry for difficulty 2"));
  EXPECT_TRUE(log.ContainsError("Conveyor 'Belt': itemSpeeds has no entry for difficulty 2"));
  Frames(3);
  // A failed lookup leaves the fields at 0.075 and 1.0, which differ from the 0.195 and 1.05 that
  // Hard gives without overrides.
  EXPECT_FLOAT_EQ(ConveyorTestAccess::speed(*bad.conveyor), 0.075f) << "the defaults stay";
  EXPECT_FLOAT_EQ(ConveyorTestAccess::itemSpeed(*bad.conveyor), 1.0f);
}

}  // namespace
}  // namespace th::test
