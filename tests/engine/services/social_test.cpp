/*
 * Steps a World frame by frame to check when a social backend reports that initialisation is done,
 * and what reaches a backend through the static Social calls. Tests either install a backend
 * through the fixture, so that Social forwards to it, or call a DesktopSocial directly. The
 * desktop backend delivers finished requests during a World frame, so its tests alternate requests
 * with Frame calls, while the recording backend waits for the test to finish initialisation by
 * hand.
 */
#include "platform/Social.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/services/DesktopSocial.h"
#include "engine/services/LogCapture.h"
#include "engine/services/RecordingSocial.h"
#include "platform/Platform.h"
#include "platform/Scene.h"
#include "platform/Time.h"
#include "platform/TypeRegistry.h"

namespace th {
namespace {

constexpr float kSocialFrame = 1.0f / 60;

// Asks for initialisation from inside its first-frame step, as the loader does.
class SocialAsker : public Component {
 public:
  static constexpr const char* kTypeName = "TestSocialAsker";
  void OnFirstFrame() override {
    // The frame number is read when the callback runs, not when it is requested; -1 means it has
    // not run.
    Social::Initialize([this] { doneAtFrame = Time::FrameCount(); });
  }
  long doneAtFrame = -1;
};

class SocialTest : public ::testing::Test {
 protected:
  // A test that never calls Install leaves previous_ null, so this then clears the backend.
  void TearDown() override { Social::SetBackend(previous_); }
  // Call at most once per test: a second call would overwrite previous_ with the test's own
  // backend, and TearDown would restore that one.
  void Install(SocialBackend* b) { previous_ = Social::SetBackend(b); }
  LogCapture quiet;  // keeps the services' log lines off the test output

 private:
  SocialBackend* previous_ = nullptr;
};

TEST_F(SocialTest, DesktopFinishesInitialisingOnALaterFrame) {
  TypeRegistry::Get().Register<SocialAsker>();
  World world;
  DesktopSocial social(world);
  Install(&social);
  auto* asker = world.CreateObject("loader").AddComponent<SocialAsker>();
  world.Frame(kSocialFrame);  // frame 1: asked
  EXPECT_FALSE(Social::IsInitialized());
  EXPECT_EQ(asker->doneAtFrame, -1);
  world.Frame(kSocialFrame);
  EXPECT_TRUE(Social::IsInitialized());
  EXPECT_EQ(asker->doneAtFrame, 2);
  world.Frame(kSocialFrame);
  EXPECT_EQ(asker->doneAtFrame, 2);  // once only
}

TEST_F(SocialTest, DesktopNeverFinishesInTheFrameItWasAskedIn) {
  World world;
  DesktopSocial social(world);
  long doneAt = -1;
  // Asked before the Input stage of frame 1, where finished requests are delivered.
  int hook = world.AddStageHook(FrameStage::Physics, [&](float) {
    // The hook runs in both frames, so the check limits it to one request; a second would
    // overwrite nothing yet but blur the expected count.
    if (Time::FrameCount() == 1) social.Initialize([&] { doneAt = Time::FrameCount(); });
  });
  world.Frame(kSocialFrame);
  EXPECT_EQ(doneAt, -1);
  EXPECT_FALSE(social.IsInitialized());
  world.Frame(kSocialFrame);
  EXPECT_EQ(doneAt, 2);
  world.RemoveStageHook(hook);
}

TEST_F(SocialTest, DesktopCallbacksRunInOrderAndANewRequestWaitsAgain) {
  World world;
  DesktopSocial social(world);
  std::vector<std::string> calls;
  // Requests made before any frame has run are due in the first one, unlike a request made inside
  // a frame.
  social.Initialize([&] {
    calls.push_back("first");
    social.Initialize([&] { calls.push_back("again"); });  // from the callback: a later frame
  });
  social.Initialize([&] { calls.push_back("second"); });
  social.Initialize(nullptr);  // an empty callback is allowed
  world.Frame(kSocialFrame);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
  world.Frame(kSocialFrame);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "again"}));
}

TEST_F(SocialTest, DesktopCountsActivationsAndFlagsEarlyOnes) {
  World world;
  DesktopSocial social(world);
  LogCapture log;
  social.ActivateApp();
  EXPECT_TRUE(log.ContainsError("before initialisation finished"));
  social.Initialize([&] { social.ActivateApp(); });
  world.Frame(kSocialFrame);
  // The early activation is counted as well: one before initialisation plus one from the callback
  // makes 2, but only the first logs an error.
  EXPECT_EQ(social.activationCount(), 2);
  EXPECT_EQ(log.errors().size(), 1u);
  EXPECT_TRUE(log.Contains("social: app activated"));
}

TEST_F(SocialTest, RecordingBackendLetsTheTestFinishInitialisation) {
  RecordingSocial rec;
  Install(&rec);
  int done = 0;
  Social::Initialize([&] {
    ++done;
    Social::ActivateApp();
  });
  EXPECT_EQ(rec.initializeCount, 1);
  EXPECT_EQ(done, 0);
  EXPECT_FALSE(Social::IsInitialized());
  rec.FinishInitialization();
  EXPECT_TRUE(Social::IsInitialized());
  EXPECT_EQ(done, 1);
  EXPECT_EQ(rec.activations, 1);
}

TEST_F(SocialTest, WithoutBackendNothingIsInitialised) {
  Install(nullptr);
  bool called = false;
  Social::Initialize([&] { called = true; });
  Social::ActivateApp();
  EXPECT_FALSE(Social::IsInitialized());
  EXPECT_FALSE(called);
}

// The forced value is static state, so it is set back to false before the test ends.
TEST(PlatformTest, EditorOnWindowsIsFalseUnlessATestForcesIt) {
  EXPECT_FALSE(Platform::IsEditorOnWindows());
  Platform::SetEditorOnWindowsForTests(true);
  EXPECT_TRUE(Platform::IsEditorOnWindows());
  Platform::SetEditorOnWindowsForTests(false);
  EXPECT_FALSE(Platform::IsEditorOnWindows());
}

}  // namespace
}  // namespace th
