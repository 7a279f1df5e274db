// The free-climbing controller on a small wall built in code: the hold
// search and its probe pattern, the first attach, the four moves, the
// pending down move and the IK pass.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "engine/render/DebugLines.h"
#include "engine/services/LogCapture.h"
#include "platform/Animator.h"
#include "platform/Assets.h"
#include "platform/BoxCollider.h"
#include "platform/CapsuleCollider.h"
#include "platform/Rigidbody.h"
#include "platform/Scene.h"
#include "support/GameFixture.h"
#include "support/TestTempDir.h"
#include "wallclimb/ClimbingController.h"
#include "wallclimb/DemoWalker.h"

// Reaches the controller's protected and private state, as a debugger would.
class ClimbingControllerTestAccess {
 public:
  static WallState state(const ClimbingController& c) { return c._state; }
  static WallState previousState(const ClimbingController& c) { return c._previousState; }
  static th::GameObject* bodyIK(const ClimbingController& c, int k) { return c._bodyIKs[k].get(); }
  static th::GameObject* pendingHold(const ClimbingController& c) { return c.attachHandPos.get(); }
  static WallState pendingState(const ClimbingController& c) { return c.attachWallState; }
  static th::Vec3 lookAtPos(const ClimbingController& c) { return c.lookAtPos; }
  // `found` is written by the search whether or not it succeeds; the tests pass in a non-null
  // object to see it cleared.
  static bool Search(ClimbingController& c, th::Vec3 origin, th::Vec3 direction, th::GameObject*& found, int pattern) {
    return c.SendRayCast(origin, direction, found, pattern);
  }
  static bool IsOdd(int value) { return ClimbingController::IsOdd(value); }
  static bool IsInLayerMask(int layer, int mask) { return ClimbingController::IsInLayerMask(layer, mask); }
};

namespace th::test {
namespace {

// These are layer numbers, not masks. The controller's layer fields take bits, so they are shifted
// (1 << 12) before being assigned.
constexpr int kWallClimbWallLayer = 11;
constexpr int kWallClimbHoldLayer = 12;

// Parameters the controller sets and reads, and a clip that sends no events:
// the tests call the animation events themselves. The four weights differ so
// a limb that reads another's weight shows.
const char* kWallClimbController = R"({
  "parameters": [
    {"name": "Climbing", "type": "bool"}, {"name": "ClimbUp", "type": "bool"},
    {"name": "ClimbDown", "type": "bool"}, {"name": "Walking", "type": "bool"},
    {"name": "LeftFootWeight", "type": "float", "default": 0.25},
    {"name": "RightFootWeight", "type": "float", "default": 0.5},
    {"name": "LeftHandWeight", "type": "float", "default": 0.75},
    {"name": "RightHandWeight", "type": "float", "default": 1}
  ],
  "clips": {"hang": {"duration": 1}},
  "states": [{"name": "Hang", "clip": "hang"}]
})";

// Feeds the same axes on each poll, so a direction stays held over frames until the test sets it
// back to 0.
class WallClimbStick : public InputSource {
 public:
  void Poll(float, InputState& state) override {
    state.horizontal = horizontal;
    state.vertical = vertical;
  }
  float horizontal = 0, vertical = 0;
};

// A wall whose face is the plane z = 0, hand holds on it, and a character
// standing 0.8 in front of it. The character's second child is its grip; the
// hand position sits on the grip.
class WallClimbFixture : public GameFixture {
 protected:
  // Local height and forward offset shared by the grip and the hand position. BracedOn subtracts
  // them from a hold's position to place the character.
  static constexpr float kGripY = 1.95f, kGripZ = 0.29f;

  WallClimbFixture() {
    // The assets root is shared by the whole process, so the old one is kept for the destructor.
    // The controller file has to be in place before an Animator asks for it by its relative path.
    oldAssets_ = Assets::Root();
    Assets::SetRoot(assetsDir.path().string());
    std::filesystem::create_directories(assetsDir / "animators");
    WriteWholeFile(assetsDir / "animators/wallclimb.json", kWallClimbController);
    world.SetInputSource(&stick);
  }
  ~WallClimbFixture() override {
    // Recording and the assets root outlive the fixture; left as they are, they would leak into
    // the next test of the same run.
    Debug::SetRecording(false);
    Assets::SetRoot(oldAssets_);
  }

  void Wall() {
    GameObject& wall = world.CreateObject("Wall");
    wall.setLayer(kWallClimbWallLayer);
    // The box is 1 deep and centred at z = 0.5, so it fills z from 0 to 1 with its face at 0. It
    // covers x from -3 to 3 and y from 0 to 6.
    wall.transform().setPosition({0, 3, 0.5f});
    wall.AddComponent<BoxCollider>()->setSize({6, 6, 1});
  }

  // A hold at (x, y) on the wall face with `children` limb anchors.
  GameObject* Hold(float x, float y, int children = 4) {
    // Names count up from "Hold 1" in order of creation; a test that checks an error message
    // relies on that number.
    GameObject& hold = world.CreateObject("Hold " + std::to_string(++holds_));
    hold.setLayer(kWallClimbHoldLayer);
    // With a depth of 0.12 the box reaches from z = -0.12 to 0, its back flush with the wall face.
    hold.transform().setPosition({x, y, -0.06f});
    hold.AddComponent<BoxCollider>()->setSize({0.36f, 0.24f, 0.12f});
    const char* names[] = {"Left Hand", "Right Hand", "Left Foot", "Right Foot"};
    // The order is a contract with the controller: child 0 is the left hand, 1 the right hand, 2
    // the left foot and 3 the right foot. The feet hang 1.75 below the hands. `children` may be at
    // most 4, the length of both tables.
    const Vec3 at[] = {{-0.1f, 0, -0.04f}, {0.1f, 0, -0.04f}, {-0.15f, -1.75f, 0.03f}, {0.15f, -1.75f, 0.03f}};
    for (int k = 0; k < children; ++k)
      world.CreateObject(names[k], &hold.transform()).transform().setLocalPosition(at[k]);
    return &hold;
  }

  // The climbing character; with `animated` it has the animator and body the
  // controller takes before its first frame.
  void Character(Vec3 position, bool animated = true) {
    character = &world.CreateObject("Climber");
    character->transform().setPosition(position);
    // Without `animated`, body, capsule, animator and walker stay null, so such tests may only use
    // the search.
    if (animated) {
      body = character->AddComponent<Rigidbody>();
      capsule = character->AddComponent<CapsuleCollider>();
      capsule->setCenter({0, 0.9f, 0});
      capsule->setRadius(0.2f);
      capsule->setHeight(1.8f);
      animator = character->AddComponent<Animator>();
      animator->controller = "animators/wallclimb.json";
      walker = character->AddComponent<DemoWalker>();
    }
    controller = character->AddComponent<ClimbingController>();
    // Must be created before the grip: the controller takes the second child as its grip, whatever
    // its name.
    world.CreateObject("Body", &character->transform());
    grip = &world.CreateObject("Grip", &character->transform());
    grip->transform().setLocalPosition({0, kGripY, kGripZ});
    handPosition = &world.CreateObject("Hand Position", &character->transform());
    handPosition->transform().setLocalPosition({0, kGripY, kGripZ});
    controller->_handPosition = handPosition;
    controller->_wallLayer = 1 << kWallClimbWallLayer;
    controller->_handHoldLayer = 1 << kWallClimbHoldLayer;
    // Nine probes in three columns reach 2 * 0.15 = 0.3 sideways. Rows are not rounded, so the
    // last probe is 8/3 * 0.1 = 0.27 away in height from the first.
    controller->_rayCastTotal = 9;
    controller->NUMBER_OF_COLUMN = 3;
    controller->X_SPACE_BETWEEN_CAST = 0.15f;
    controller->Y_SPACE_BETWEEN_CAST = 0.1f;
    // Components in this list are switched off while climbing; here that is the walker, so that it
    // doesn't move the character at the same time.
    if (walker) controller->_CharacterControllers.push_back(Ref<Component>(walker));
  }

  // The usual start: a wall, a 3 x 3 grid of holds 0.6 apart sideways and 0.7
  // upward, the lowest row in reach of the hand position.
  void Grid() {
    Wall();
    // Row 0 is the lowest: rows are at y = 2.0, 2.7 and 3.4, columns at x = -0.6, 0 and 0.6. So
    // grid[2][1] is the hold at (0, 3.4).
    for (int row = 0; row < 3; ++row)
      for (int column = 0; column < 3; ++column) grid[row][column] = Hold(-0.6f + 0.6f * column, 2.0f + 0.7f * row);
  }

  // Frames until the character hangs on a hold again (at most `limit` seconds).
  bool UntilBraced(float limit = 3) {
    // Runs a frame before it looks at the state, so it steps at least once even when the character
    // already hangs. A limit of 1.2 allows about 72 frames.
    for (float t = 0; t < limit; t += 1.0f / 60) {
      Frames(1);
      if (state() == WallState::IdleBraced) return true;
    }
    return false;
  }
  // Attached to grid[row][column] and hanging there.
  void BracedOn(int row, int column) {
    Grid();
    // For grid[1][1] at (0, 2.7, -0.06) the character goes to (0, 0.75, -0.85). Its hand position
    // is then level with the hold at z = -0.56, 0.44 in front of the hold's face.
    const Vec3 hold = grid[row][column]->transform().position();
    // Half a unit back: a probe starting inside the hold would not see it.
    Character({hold.x, hold.y - kGripY, hold.z - kGripZ - 0.5f});
    Frames(1);
    // The helper returns void because gtest's ASSERT macros need that. The first attach counts as
    // an up move, whichever hold it goes to.
    ASSERT_EQ(state(), WallState::ClimbingUp) << "the first attach did not start";
    ASSERT_TRUE(UntilBraced());
  }

  WallState state() const { return ClimbingControllerTestAccess::state(*controller); }
  float DistanceToGrip(const GameObject* hold) const {
    return math::Distance(grip->transform().position(), hold->transform().position());
  }

  // As a member it is destroyed after the fixture's destructor body, so the assets root has
  // already been pointed elsewhere when the directory goes.
  TestTempDir assetsDir;
  LogCapture log;
  WallClimbStick stick;
  GameObject* grid[3][3] = {};
  GameObject* character = nullptr;
  GameObject* grip = nullptr;
  GameObject* handPosition = nullptr;
  Rigidbody* body = nullptr;
  CapsuleCollider* capsule = nullptr;
  Animator* animator = nullptr;
  DemoWalker* walker = nullptr;
  ClimbingController* controller = nullptr;

 private:
  std::string oldAssets_;
  int holds_ = 0;
};

// --- The hold search -------------------------------------------------------

struct WallClimbPatternCase {
  const char* name;
  int pattern;
  std::vector<Vec2> probes;  // x, y of each probe's start
};
// gtest finds this overload by argument type and prints the case's name in failures instead of its
// raw bytes.
void PrintTo(const WallClimbPatternCase& c, std::ostream* os) {
  *os << c.name;
}

class WallClimbPattern : public WallClimbFixture, public ::testing::WithParamInterface<WallClimbPatternCase> {};

// Origin (1, 2, -1), 3 columns, steps 0.2 sideways and 0.3 up: probe i sits at
// column i mod 3 and row i / 3 (not rounded), so probe 4 is column 1, row 4/3.
TEST_P(WallClimbPattern, ProbesStartWhereThePatternPutsThem) {
  const WallClimbPatternCase& c = GetParam();
  Character({0, 0, -5}, false);
  controller->_rayCastTotal = 6;
  controller->NUMBER_OF_COLUMN = 3;
  controller->X_SPACE_BETWEEN_CAST = 0.2f;
  controller->Y_SPACE_BETWEEN_CAST = 0.3f;
  Debug::SetRecording(true);
  // Starts out non-null, so a null afterwards proves that the failed search cleared it.
  GameObject* found = character;
  EXPECT_FALSE(ClimbingControllerTestAccess::Search(*controller, {1, 2, -1}, {0, 0, 1}, found, c.pattern));
  EXPECT_EQ(found, nullptr);

  const std::vector<Debug::RecordedLine>& lines = Debug::RecordedLines();
  // Each probe records one line. This has to be an ASSERT, because the loop indexes the expected
  // probes by the number of lines.
  ASSERT_EQ(lines.size(), c.probes.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE("probe " + std::to_string(i));
    EXPECT_NEAR(lines[i].a.x, c.probes[i].x, 1e-5f);
    EXPECT_NEAR(lines[i].a.y, c.probes[i].y, 1e-5f);
    EXPECT_FLOAT_EQ(lines[i].a.z, -1);
    EXPECT_NEAR(lines[i].b.z, 0, 1e-6f) << "a probe is 1 unit long";
    EXPECT_EQ(lines[i].color, (Color{0, 0, 0, 1}));
    EXPECT_FLOAT_EQ(lines[i].duration, 5);
  }
}

// Height changes by 0.3 / 3 = 0.1 per probe. In pattern 0 odd probes go right and even ones left
// by their column times 0.2: probe 2 lands at 1 - 0.4 = 0.6, probe 5 at 1 + 0.4 = 1.4. Pattern 2
// subtracts both offsets, so probe 5 is at (0.6, 1.5). An unknown pattern loses x and y but keeps
// the origin's z of -1.
INSTANTIATE_TEST_SUITE_P(
    Patterns, WallClimbPattern,
    ::testing::Values(WallClimbPatternCase{"CentredFansOutWhileRising",
                                           0,
                                           {{1, 2}, {1.2f, 2.1f}, {0.6f, 2.2f}, {1, 2.3f}, {0.8f, 2.4f}, {1.4f, 2.5f}}},
                      WallClimbPatternCase{"RightSweepsRightWhileRising",
                                           1,
                                           {{1, 2}, {1.2f, 2.1f}, {1.4f, 2.2f}, {1, 2.3f}, {1.2f, 2.4f}, {1.4f, 2.5f}}},
                      WallClimbPatternCase{"LeftSweepsLeftWhileSinking",
                                           2,
                                           {{1, 2}, {0.8f, 1.9f}, {0.6f, 1.8f}, {1, 1.7f}, {0.8f, 1.6f}, {0.6f, 1.5f}}},
                      WallClimbPatternCase{"UnknownPatternProbesFromTheWorldOrigin",
                                           5,
                                           {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}}),
    [](const ::testing::TestParamInfo<WallClimbPatternCase>& info) { return std::string(info.param.name); });

TEST_F(WallClimbFixture, TheFirstProbeThatHitsGivesTheHoldAndItsFourAnchors) {
  GameObject* near = Hold(0, 2);
  // Probe 5 would start at (0.3, 2.167), within this hold's outline of x 0.27 to 0.63 and y 1.93
  // to 2.17. A search that carried on after probe 0 had hit the near hold could therefore return
  // the wrong one.
  GameObject* far = Hold(0.45f, 2.05f);
  Character({0, 0, -5}, false);
  Debug::SetRecording(true);
  GameObject* found = nullptr;
  ASSERT_TRUE(ClimbingControllerTestAccess::Search(*controller, {0, 2, -1}, {0, 0, 1}, found, 0));
  EXPECT_EQ(found, near);
  EXPECT_EQ(Debug::RecordedLines().size(), 1u) << "the search stops at the first hit";
  EXPECT_NE(found, far);
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(ClimbingControllerTestAccess::bodyIK(*controller, k), &near->transform().GetChild(k)->gameObject());
}

TEST_F(WallClimbFixture, ProbesOnlySeeTheHandHoldLayersWithinOneUnit) {
  // The hold's front is at z = -0.12. A probe of one unit from z = -1.2 ends at -0.2 and falls
  // short of it.
  Hold(0, 2);
  Character({0, 0, -5}, false);
  GameObject* found = nullptr;
  // The hold's face is 1.12 ahead.
  EXPECT_FALSE(ClimbingControllerTestAccess::Search(*controller, {0, 2, -1.2f}, {0, 0, 1}, found, 0));
  // From z = -1 the hold is within reach, so here the layer mask alone rules it out.
  controller->_handHoldLayer = 1 << kWallClimbWallLayer;
  EXPECT_FALSE(ClimbingControllerTestAccess::Search(*controller, {0, 2, -1}, {0, 0, 1}, found, 0));
  EXPECT_EQ(found, nullptr);
}

TEST_F(WallClimbFixture, NoProbesMeansNoHold) {
  Hold(0, 2);
  Character({0, 0, -5}, false);
  // With no probes nothing is cast, yet the result must still be cleared from the character it
  // starts as.
  controller->_rayCastTotal = 0;
  GameObject* found = character;
  EXPECT_FALSE(ClimbingControllerTestAccess::Search(*controller, {0, 2, -1}, {0, 0, 1}, found, 0));
  EXPECT_EQ(found, nullptr);
}

struct WallClimbCooldownCase {
  const char* name;
  float cooldown;
  int framesBefore;   // frames run before the first search
  int framesBetween;  // frames between the two searches
  bool first, second;
};
void PrintTo(const WallClimbCooldownCase& c, std::ostream* os) {
  *os << c.name;
}

class WallClimbCooldown : public WallClimbFixture, public ::testing::WithParamInterface<WallClimbCooldownCase> {};

TEST_P(WallClimbCooldown, SearchesCloserThanTheCooldownFail) {
  const WallClimbCooldownCase& c = GetParam();
  GameObject* hold = Hold(0, 2);
  Character({0, 0, -5}, false);
  // Set before any frame runs, as the cooldown is measured from time 0 even when nothing has been
  // searched yet.
  controller->_cooldownBetweenCast = c.cooldown;
  Frames(c.framesBefore);
  GameObject* found = nullptr;
  EXPECT_EQ(ClimbingControllerTestAccess::Search(*controller, {0, 2, -1}, {0, 0, 1}, found, 0), c.first);
  EXPECT_EQ(found, c.first ? hold : nullptr);
  Frames(c.framesBetween);
  // Filled with another object again, so that a refused second search is seen to clear it and not
  // to keep the first result.
  found = character;
  EXPECT_EQ(ClimbingControllerTestAccess::Search(*controller, {0, 2, -1}, {0, 0, 1}, found, 0), c.second);
  EXPECT_EQ(found, c.second ? hold : nullptr);
}

// A cooldown of 0.5 s is 30 frames. 40 frames (0.67 s) get past it before the first search; then
// 20 more (0.33 s) are too few and 31 (0.52 s) are enough. In the last case 6 frames (0.1 s) are
// too early, while 36 in all (0.6 s) pass.
INSTANTIATE_TEST_SUITE_P(
    Cooldowns, WallClimbCooldown,
    ::testing::Values(WallClimbCooldownCase{"NoCooldownSearchesTwiceInAFrame", 0, 1, 0, true, true},
                      WallClimbCooldownCase{"SecondSearchInTheSameFrameFails", 0.5f, 40, 0, true, false},
                      WallClimbCooldownCase{"SecondSearchWithinTheCooldownFails", 0.5f, 40, 20, true, false},
                      WallClimbCooldownCase{"SecondSearchAfterTheCooldownFinds", 0.5f, 40, 31, true, true},
                      // The clock of the last search starts at 0.
                      WallClimbCooldownCase{"TheCooldownRunsFromTheStart", 0.5f, 6, 30, false, true}),
    [](const ::testing::TestParamInfo<WallClimbCooldownCase>& info) { return std::string(info.param.name); });

TEST_F(WallClimbFixture, AHoldWithTooFewAnchorsIsReportedAndDrivesOnlyWhatItHas) {
  // Only the two hand anchors exist. The search still succeeds, and the foot entries become null
  // instead of reading children that aren't there.
  GameObject* hold = Hold(0, 2, 2);
  Character({0, 0, -5}, false);
  GameObject* found = nullptr;
  ASSERT_TRUE(ClimbingControllerTestAccess::Search(*controller, {0, 2, -1}, {0, 0, 1}, found, 0));
  EXPECT_EQ(found, hold);
  EXPECT_NE(ClimbingControllerTestAccess::bodyIK(*controller, 1), nullptr);
  EXPECT_EQ(ClimbingControllerTestAccess::bodyIK(*controller, 2), nullptr);
  EXPECT_EQ(ClimbingControllerTestAccess::bodyIK(*controller, 3), nullptr);
  EXPECT_TRUE(log.ContainsError("hand hold 'Hold 1' has 2 children")) << ::testing::PrintToString(log.lines());
}

TEST_F(WallClimbFixture, ProbesWithoutAColumnCountAreReportedNotCast) {
  Hold(0, 2);
  Character({0, 0, -5}, false);
  // The column count divides the probe index for both column and row, so at 0 no probe can be
  // placed and the search has to give up first.
  controller->NUMBER_OF_COLUMN = 0;
  GameObject* found = nullptr;
  EXPECT_FALSE(ClimbingControllerTestAccess::Search(*controller, {0, 2, -1}, {0, 0, 1}, found, 0));
  EXPECT_TRUE(log.ContainsError("'Climber': NUMBER_OF_COLUMN is 0")) << ::testing::PrintToString(log.lines());
}

TEST(WallClimbHelpers, OddValuesAndLayerMasks) {
  EXPECT_TRUE(ClimbingControllerTestAccess::IsOdd(1));
  // In C++ -3 % 2 is -1, so a test for a remainder of 1 would miss negative odd values.
  EXPECT_TRUE(ClimbingControllerTestAccess::IsOdd(-3));
  EXPECT_FALSE(ClimbingControllerTestAccess::IsOdd(0));
  EXPECT_FALSE(ClimbingControllerTestAccess::IsOdd(4));
  EXPECT_TRUE(ClimbingControllerTestAccess::IsInLayerMask(12, 1 << 12 | 1 << 3));
  EXPECT_FALSE(ClimbingControllerTestAccess::IsInLayerMask(11, 1 << 12));
  EXPECT_TRUE(ClimbingControllerTestAccess::IsInLayerMask(31, ~0));
  // Layer 31 is the top bit of a 32-bit mask. Layer 32 has no bit, and shifting an int that far is
  // undefined, so it must be refused even when the mask is full.
  EXPECT_FALSE(ClimbingControllerTestAccess::IsInLayerMask(32, ~0));
}

// --- Finding the wall and the first attach ---------------------------------

TEST_F(WallClimbFixture, WalkingUpToTheWallAttachesToTheHoldAtHand) {
  Grid();
  // The hand position is at (0.1, 1.95, -0.51), in front of the middle hold of the lowest row,
  // which spans x from -0.18 to 0.18 and y from 1.88 to 2.12. Standing 0.1 off centre gives the
  // turn something to show.
  Character({0.1f, 0, -0.8f});
  Frames(1);

  // The attach turned the character toward the hold and started the move.
  EXPECT_EQ(state(), WallState::ClimbingUp);
  // The character was searching until now, but the previous state is already the braced one, which
  // is where the move ends.
  EXPECT_EQ(ClimbingControllerTestAccess::previousState(*controller), WallState::IdleBraced);
  const Vec3 look = ClimbingControllerTestAccess::lookAtPos(*controller);
  EXPECT_NEAR(look.x, 0, 1e-5f);
  // The look point takes x and z from the hold but the height from the character, so the turn is
  // about the vertical axis and the body doesn't tilt.
  EXPECT_NEAR(look.y, character->transform().position().y, 1e-5f);
  EXPECT_NEAR(look.z, -0.06f, 1e-5f);
  // The hold is 0.1 to the left and 0.74 ahead of the starting point, which makes the forward x
  // about -0.13.
  EXPECT_LT(character->transform().forward().x, -0.05f) << "faces the hold, left of it";
  // Climbing set up: walking off, no collider, no fall, animation told.
  EXPECT_FALSE(walker->enabled());
  EXPECT_FALSE(capsule->enabled());
  EXPECT_FALSE(body->useGravity());
  EXPECT_EQ(body->velocity(), Vec3(0, 0, 0));
  EXPECT_TRUE(animator->GetBool("Climbing"));
  // Hands and feet go to the hold's anchors, in child order.
  GameObject* hold = grid[0][1];
  EXPECT_EQ(controller->_leftHand.get(), &hold->transform().GetChild(0)->gameObject());
  EXPECT_EQ(controller->_rightHand.get(), &hold->transform().GetChild(1)->gameObject());
  EXPECT_EQ(controller->_leftFoot.get(), &hold->transform().GetChild(2)->gameObject());
  EXPECT_EQ(controller->_rightFoot.get(), &hold->transform().GetChild(3)->gameObject());

  // After the move the grip is on the hold, square to the wall, hanging.
  ASSERT_TRUE(UntilBraced(1.2f));
  EXPECT_LT(DistanceToGrip(hold), 0.01f);
  EXPECT_NEAR(character->transform().forward().z, 1, 1e-3f);
  Vec3 before = character->transform().position();
  // Half a second with gravity off; a body that still fell would have moved far more than the
  // tolerance.
  Frames(30);
  EXPECT_LT(math::Distance(character->transform().position(), before), 1e-4f) << "no fall once attached";
  EXPECT_EQ(state(), WallState::IdleBraced);
}

TEST_F(WallClimbFixture, TheMoveTakesTheJumpForceAndSlowsNearTheHold) {
  Grid();
  Character({0, 0, -0.95f});
  controller->_jumpForce = 1;
  Frames(1);
  std::vector<float> distances;
  // The cap of 90 frames ends the loop if the move never finishes; the state check after it then
  // fails. Distances are taken before each frame, so the first is the one at the start of the
  // move.
  for (int i = 0; i < 90 && state() != WallState::IdleBraced; ++i) {
    distances.push_back(DistanceToGrip(grid[0][1]));
    Frames(1);
  }
  EXPECT_EQ(state(), WallState::IdleBraced);
  // One frame in the loop per 1/60 s of the second, then one to restore.
  EXPECT_NEAR(static_cast<float>(distances.size()), 61, 2);
  // Guards the reads up to index 40 below. Both windows span ten frames, so the distances covered
  // can be compared directly as speeds.
  ASSERT_GT(distances.size(), 40u);
  const float early = distances[5] - distances[15];
  const float late = distances[30] - distances[40];
  EXPECT_GT(late, 0);
  EXPECT_GT(early, late) << "slower near the hold";
  EXPECT_LT(distances.back(), distances.front() * 0.01f);
}

TEST_F(WallClimbFixture, NoWallAheadKeepsSearching) {
  Grid();
  // The hand position is at z = -1.21, so a one-unit probe ends at -0.21, short of the holds'
  // front at -0.12.
  Character({0, 0, -1.5f});  // the wall is 1.5 ahead, the hold in reach of nothing
  stick.vertical = 1;
  Frames(5);
  EXPECT_EQ(state(), WallState::Searching);
  EXPECT_TRUE(walker->enabled());
  EXPECT_FALSE(log.Contains("trying Climbing up")) << "the stick only climbs once braced";
}

TEST_F(WallClimbFixture, AWallWithoutAHoldAtHandKeepsSearching) {
  Wall();
  // This hold starts at x = 1.82, while the probes reach only 0.3 sideways. The wall is found but
  // the climbing setup waits for a hold, so the capsule stays on and no limb gets a target.
  Hold(2, 2);
  Character({0, 0, -0.8f});
  Frames(5);
  EXPECT_EQ(state(), WallState::Searching);
  EXPECT_TRUE(capsule->enabled());
  EXPECT_EQ(controller->_leftHand.get(), nullptr);
}

// --- Moves while braced ------------------------------------------------------

struct WallClimbMoveCase {
  const char* name;
  float horizontal, vertical;
  WallState during;
  int row, column;  // the hold the move ends on, from grid[1][1]
  // The exact lines in order: the first is written when the move is tried, the second only when a
  // hold was found.
  std::vector<std::string> logs;
};
void PrintTo(const WallClimbMoveCase& c, std::ostream* os) {
  *os << c.name;
}

class WallClimbMove : public WallClimbFixture, public ::testing::WithParamInterface<WallClimbMoveCase> {};

TEST_P(WallClimbMove, TheStickMovesToTheNextHold) {
  const WallClimbMoveCase& c = GetParam();
  // Starts on the middle hold, which has a neighbour in each of the tested directions.
  BracedOn(1, 1);
  log.Clear();
  stick.horizontal = c.horizontal;
  stick.vertical = c.vertical;
  Frames(1);
  // Released after one frame; a stick still held when the character hangs again would start
  // another move. Sideways moves set ClimbUp as well, which is why that one flag is checked for
  // all cases.
  stick.horizontal = stick.vertical = 0;
  EXPECT_EQ(state(), c.during);
  EXPECT_TRUE(animator->GetBool("ClimbUp"));
  EXPECT_EQ(log.lines(), c.logs);
  ASSERT_TRUE(UntilBraced(1.2f));
  EXPECT_LT(DistanceToGrip(grid[c.row][c.column]), 0.01f);
  EXPECT_FALSE(animator->GetBool("ClimbUp")) << "cleared at the end of the move";
}

INSTANTIATE_TEST_SUITE_P(
    Moves, WallClimbMove,
    ::testing::Values(
        WallClimbMoveCase{"Up", 0, 1, WallState::ClimbingUp, 2, 1, {"trying Climbing up", "Climbing up"}},
        WallClimbMoveCase{"Right", 1, 0, WallState::ClimbingRight, 1, 2, {"trying Climbing Right", "Climbing Right"}},
        WallClimbMoveCase{"Left", -1, 0, WallState::ClimbingLeft, 1, 0, {"trying Climbing Left", "Climbing Left"}}),
    [](const ::testing::TestParamInfo<WallClimbMoveCase>& info) { return std::string(info.param.name); });

TEST_F(WallClimbFixture, AStickBelowTheThresholdDoesNothing) {
  BracedOn(1, 1);
  log.Clear();
  // Neither direction may even try a search: a try would leave a line in the log. The opposite
  // signs cover both sides of the threshold.
  stick.horizontal = 0.2f;
  stick.vertical = -0.2f;
  Frames(10);
  EXPECT_EQ(state(), WallState::IdleBraced);
  EXPECT_TRUE(log.lines().empty()) << ::testing::PrintToString(log.lines());
}

TEST_F(WallClimbFixture, NoHoldThatWayStaysBraced) {
  BracedOn(2, 2);  // the top right corner
  log.Clear();
  // Both directions are held in the same frame. Each is tried and finds nothing, so only the
  // "trying" lines appear and the animation flag stays off.
  stick.vertical = 1;
  stick.horizontal = 1;
  Frames(1);
  EXPECT_EQ(state(), WallState::IdleBraced);
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"trying Climbing up", "trying Climbing Right"}));
  EXPECT_FALSE(animator->GetBool("ClimbUp"));
}

TEST_F(WallClimbFixture, UpAndRightTogetherStartTheUpMoveAndTheCooldownStopsTheRight) {
  BracedOn(1, 1);
  // Set only after the character hangs, so that it can't delay the first attach. In the frame
  // below the up search runs first and restarts the clock, so the right search fails within the
  // same frame and can't replace the target hold.
  controller->_cooldownBetweenCast = 0.5f;
  Frames(40);  // past the cooldown since the first attach
  log.Clear();
  stick.vertical = 1;
  stick.horizontal = 1;
  Frames(1);
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"trying Climbing up", "Climbing up", "trying Climbing Right"}));
  EXPECT_EQ(state(), WallState::ClimbingUp);
  stick.vertical = stick.horizontal = 0;
  ASSERT_TRUE(UntilBraced(1.2f));
  EXPECT_LT(DistanceToGrip(grid[2][1]), 0.01f);
}

TEST_F(WallClimbFixture, TheStickIsIgnoredWhileAMoveRuns) {
  BracedOn(0, 1);
  stick.vertical = 1;
  Frames(1);
  ASSERT_EQ(state(), WallState::ClimbingUp);
  log.Clear();
  stick.vertical = 0;
  stick.horizontal = 1;
  // 20 frames are a third of the one-second move, so it is still under way when the state is
  // checked.
  Frames(20);
  EXPECT_TRUE(log.lines().empty()) << ::testing::PrintToString(log.lines());
  EXPECT_EQ(state(), WallState::ClimbingUp);
}

TEST_F(WallClimbFixture, ADownMoveWaitsForStartMoveToo) {
  BracedOn(1, 1);
  controller->_jumpForce = 1.5f;  // the down move then takes 0.5 s
  log.Clear();
  stick.vertical = -1;
  // Pushing down only stores the hold and the state to enter and sets the animation flag. The body
  // stays braced until the clip's event calls StartMoveToo.
  Frames(1);
  stick.vertical = 0;
  EXPECT_TRUE(animator->GetBool("ClimbDown"));
  EXPECT_TRUE(log.lines().empty()) << "the down move logs nothing";
  EXPECT_EQ(ClimbingControllerTestAccess::pendingHold(*controller), grid[0][1]);
  EXPECT_EQ(ClimbingControllerTestAccess::pendingState(*controller), WallState::ClimbingDown);
  const Vec3 before = character->transform().position();
  Frames(30);
  EXPECT_EQ(state(), WallState::IdleBraced);
  EXPECT_LT(math::Distance(character->transform().position(), before), 1e-4f);

  // The down clip's event, by name.
  EXPECT_EQ(character->SendMessage("StartMoveToo"), 1);
  EXPECT_EQ(state(), WallState::ClimbingDown);
  ASSERT_TRUE(UntilBraced(0.7f));
  EXPECT_LT(DistanceToGrip(grid[0][1]), 0.01f);
  EXPECT_FALSE(animator->GetBool("ClimbDown"));
}

// With the default jump force of 1 the down move's adjustment of 1 leaves no
// time: the move only passes through its state.
TEST_F(WallClimbFixture, AMoveWithNoTimeLeftOnlyPassesThroughItsState) {
  BracedOn(1, 1);
  stick.vertical = -1;
  Frames(1);
  stick.vertical = 0;
  const Vec3 before = character->transform().position();
  // Called directly and checked before another frame runs: a move of 1 - 1 = 0 seconds has to end
  // inside the call. The flag must be cleared here too, or the down animation would stay on.
  controller->StartMoveToo();
  EXPECT_EQ(state(), WallState::IdleBraced);
  EXPECT_EQ(ClimbingControllerTestAccess::previousState(*controller), WallState::IdleBraced);
  EXPECT_FALSE(animator->GetBool("ClimbDown"));
  Frames(5);
  EXPECT_LT(math::Distance(character->transform().position(), before), 1e-4f);
}

TEST_F(WallClimbFixture, ANegativeMoveTimeStaysPut) {
  BracedOn(1, 1);
  controller->_jumpForce = -1;
  const Vec3 before = character->transform().position();
  stick.vertical = 1;
  Frames(1);
  stick.vertical = 0;
  // Shows that a hold was found and the move was begun; otherwise staying braced would prove
  // nothing.
  EXPECT_TRUE(log.Contains("Climbing up"));
  EXPECT_EQ(state(), WallState::IdleBraced);
  EXPECT_FALSE(animator->GetBool("ClimbUp"));
  // The up move still turned toward the hold (straight ahead) and moved nothing.
  EXPECT_LT(math::Distance(character->transform().position(), before), 1e-4f);
}

TEST_F(WallClimbFixture, AHoldRemovedMidMoveEndsTheMoveWhereItIs) {
  BracedOn(0, 1);
  stick.vertical = 1;
  Frames(10);
  stick.vertical = 0;
  ASSERT_EQ(state(), WallState::ClimbingUp);
  // Takes away the target of the running move. After 10 frames about 0.83 s of it are left, so
  // hanging again within the 0.2 s allowed below means it was cut short, not finished.
  world.Destroy(*grid[1][1]);
  Frames(1);
  const Vec3 stopped = character->transform().position();
  EXPECT_TRUE(UntilBraced(0.2f));
  EXPECT_FALSE(animator->GetBool("ClimbUp"));
  EXPECT_LT(math::Distance(character->transform().position(), stopped), 1e-4f);
}

// --- Animation events and the IK pass -------------------------------------

TEST_F(WallClimbFixture, LimbEventsTakeTheAnchorsOfTheHoldFoundLast) {
  BracedOn(1, 1);
  stick.vertical = 1;
  // Starting the move finds the next hold and its anchors, but the limbs keep their old targets
  // until the clip's events hand them over one by one.
  Frames(1);
  stick.vertical = 0;
  GameObject* next = grid[2][1];
  const char* events[] = {"SetLeftHand", "SetRightHand", "SetLeftFoot", "SetRightFoot"};
  // Same order as the event names and the hold's children, so one index k serves all three.
  ObjectRef* limbs[] = {&controller->_leftHand, &controller->_rightHand, &controller->_leftFoot,
                        &controller->_rightFoot};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(events[k]);
    EXPECT_NE(limbs[k]->get(), &next->transform().GetChild(static_cast<size_t>(k))->gameObject());
    EXPECT_EQ(character->SendMessage(events[k]), 1);
    EXPECT_EQ(limbs[k]->get(), &next->transform().GetChild(static_cast<size_t>(k))->gameObject());
  }
}

TEST_F(WallClimbFixture, TheIKPassDrivesOnlyLimbsWithATarget) {
  Grid();
  Character({0, 0, -5});  // far from the wall: no attach, no targets
  Frames(1);
  const IKGoal goals[] = {IKGoal::LeftFoot, IKGoal::RightFoot, IKGoal::LeftHand, IKGoal::RightHand};
  controller->OnIKPass();
  // The weight parameters are all above 0, so a zero here comes from the missing target and leaves
  // the limb to the animation.
  for (IKGoal goal : goals) EXPECT_EQ(animator->GetIKPositionWeight(goal), 0);

  GameObject* hold = grid[1][0];
  // Targets are set by hand for one hand and one foot, on opposite sides, so that a mix-up of
  // limbs or sides shows in the weights and positions.
  controller->_rightHand = &hold->transform().GetChild(1)->gameObject();
  controller->_leftFoot = &hold->transform().GetChild(2)->gameObject();
  controller->OnIKPass();
  EXPECT_EQ(animator->GetIKPositionWeight(IKGoal::LeftHand), 0);
  EXPECT_EQ(animator->GetIKPositionWeight(IKGoal::RightFoot), 0);
  EXPECT_FLOAT_EQ(animator->GetIKPositionWeight(IKGoal::RightHand), 1);
  EXPECT_FLOAT_EQ(animator->GetIKPositionWeight(IKGoal::LeftFoot), 0.25f);
  const Vec3 rightHand = animator->GetIKPosition(IKGoal::RightHand);
  const Vec3 leftFoot = animator->GetIKPosition(IKGoal::LeftFoot);
  EXPECT_LT(math::Distance(rightHand, hold->transform().GetChild(1)->position()), 1e-5f);
  EXPECT_LT(math::Distance(leftFoot, hold->transform().GetChild(2)->position()), 1e-5f);
}

TEST_F(WallClimbFixture, TheIKPassReadsEachLimbsWeight) {
  // Hanging on a hold gives all four limbs a target, so each weight now comes from its own
  // animator parameter.
  BracedOn(0, 1);
  controller->OnIKPass();
  EXPECT_FLOAT_EQ(animator->GetIKPositionWeight(IKGoal::LeftFoot), 0.25f);
  EXPECT_FLOAT_EQ(animator->GetIKPositionWeight(IKGoal::RightFoot), 0.5f);
  EXPECT_FLOAT_EQ(animator->GetIKPositionWeight(IKGoal::LeftHand), 0.75f);
  EXPECT_FLOAT_EQ(animator->GetIKPositionWeight(IKGoal::RightHand), 1);
}

TEST_F(WallClimbFixture, ACharacterWithoutAGripIsReportedOnce) {
  Grid();
  // Built without Character(), which would add a grip. `character` and `controller` are pointed at
  // the new object so that UntilBraced follows it; `grip` stays null, so DistanceToGrip can't be
  // used here.
  character = &world.CreateObject("Gripless");
  character->transform().setPosition({0, 0, -0.8f});
  controller = character->AddComponent<ClimbingController>();
  // The hand position is the only child, so there is no second one to serve as grip.
  handPosition = &world.CreateObject("Hand Position", &character->transform());
  handPosition->transform().setLocalPosition({0, kGripY, kGripZ});
  controller->_handPosition = handPosition;
  controller->_wallLayer = 1 << kWallClimbWallLayer;
  controller->_handHoldLayer = 1 << kWallClimbHoldLayer;
  // One probe is enough, as the hand position at (0, 1.95) looks straight at the middle hold of
  // the lowest row.
  controller->_rayCastTotal = 1;
  controller->NUMBER_OF_COLUMN = 1;
  // The attach still ends in the braced state without a grip, and the many frames of the move may
  // add no further error to the one checked below.
  ASSERT_TRUE(UntilBraced(1.2f));
  std::vector<std::string> errors = log.errors();
  ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
  EXPECT_NE(errors[0].find("'Gripless': the character needs a second child as its grip; it has 1"), std::string::npos);
}

}  // namespace
}  // namespace th::test
