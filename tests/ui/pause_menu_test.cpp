// The pause menu and the settings panel in level 1 of the shipped build,
// played in this process: what pauses, what a tap behind the menu does,
// restart, quit, and each setting saved at once.
#include <gtest/gtest.h>

#include <string>

#include "climber/Climber.h"
#include "engine/files/JsonSceneSource.h"
#include "engine/services/LogCapture.h"
#include "gameflow/Data.h"
#include "gameflow/GameManager.h"
#include "platform/Application.h"
#include "platform/Assets.h"
#include "platform/Display.h"
#include "platform/RectTransform.h"
#include "platform/Scene.h"
#include "platform/Text.h"
#include "platform/Time.h"
#include "support/UiFixture.h"
#include "throwing/ThrowableItem.h"
#include "throwing/ThrowerController.h"
#include "ui/PauseMenu.h"
#include "ui/Settings.h"
#include "ui/SettingsPanel.h"

namespace TavloGames {
namespace {

// Taps, single-frame key presses and a lost focus, each for the next frame only.
class MenuInput : public th::InputSource {
 public:
  // The pointer position stays from frame to frame, but tap, key and focusLost are used up by the
  // first Poll, so a long Frames call after a tap sends it once.
  void Poll(float, th::InputState& state) override {
    state.pointerPosition = at;
    state.pointerDown = std::exchange(tap, false);
    if (key) state.keysDown.set(static_cast<size_t>(*key));
    key.reset();
    state.focusLost = std::exchange(focusLost, false);
  }
  th::Vec2 at{0, 0};
  bool tap = false;
  std::optional<th::Key> key;
  bool focusLost = false;
};

// Stands in for a window, so that the full screen row exists and its effect can be read back.
class FakeDisplay : public th::DisplayBackend {
 public:
  bool fullscreen() const override { return on; }
  void SetFullscreen(bool value) override { on = value; }
  bool on = false;
};

// A point of level 1's wall that no button of the pause menu covers.
constexpr th::Vec2 kWallUnderTheShade{440, 1400};

class PauseMenuTest : public th::test::UiFixture {
 protected:
  PauseMenuTest() : build(TOEHOLD_ASSETS_DIR), oldAssets_(th::Assets::Root()) {
    // oldAssets_ already holds the previous root, as member initialisers run before this line.
    th::Assets::SetRoot(TOEHOLD_ASSETS_DIR);
    EXPECT_TRUE(build.LoadBuildList());
    world.SetSceneSource(&build);
    world.SetInputSource(&input);
  }
  ~PauseMenuTest() override {
    // Root and backend belong to the whole process, so the next test must not inherit them.
    th::Assets::SetRoot(oldAssets_);
    th::Display::SetBackend(nullptr);
  }

  // Level 1 loaded through the loader, its start panel faded in.
  void LoadLevel1() {
    // Scene 0 is the loader, which moves on to level 1 by itself. The 45 frames cover that change
    // and the fade of the start panel, which takes no taps before it ends.
    ASSERT_TRUE(world.LoadSceneNow(0));
    Frames(45);
    ASSERT_EQ(world.ActiveSceneIndex(), 1);
  }
  void StartLevel1() {
    LoadLevel1();
    Tap("StartButton");
    Frames(30);
    ASSERT_TRUE(ThrowerController::Started);
  }
  // Reads the rectangle at the time of the call, so a tap follows the current layout. A missing
  // object fails the test and yields (0, 0), so the caller can go on without a null pointer.
  th::Vec2 Centre(const char* name) {
    th::GameObject* obj = th::Scene::FindObject(name);
    EXPECT_NE(obj, nullptr) << name;
    return obj ? obj->GetComponent<th::RectTransform>()->ScreenRect().center() : th::Vec2{};
  }
  void Tap(const char* name) { TapAt(Centre(name)); }
  void TapAt(th::Vec2 at) {
    input.at = at;
    input.tap = true;
    Frames(1);
  }
  void Press(th::Key key) {
    input.key = key;
    Frames(1);
  }
  PauseMenu* Menu() { return th::Scene::FindFirst<PauseMenu>(); }
  SettingsPanel* SettingsUi() { return th::Scene::FindFirst<SettingsPanel>(); }
  // A missing label gives a text that no expectation matches, so the failure message names the
  // label.
  std::string Label(const char* name) {
    th::GameObject* obj = th::Scene::FindObject(name);
    th::Text* text = obj ? obj->GetComponent<th::Text>() : nullptr;
    return text ? text->text : "<no label " + std::string(name) + ">";
  }
  // Asks for the whole chain of parents, so a button in a closed panel counts as not shown. An
  // object that does not exist gives false as well.
  bool Shown(const char* name) {
    th::GameObject* obj = th::Scene::FindObject(name);
    return obj && obj->activeInHierarchy();
  }
  size_t Handholds() { return th::Scene::FindAll<ThrowableItem>().size(); }

  th::JsonSceneSource build;
  MenuInput input;
  std::string oldAssets_;
};

TEST_F(PauseMenuTest, EscapeOpensTheMenuOnlyWhileTheLevelIsPlayed) {
  LoadLevel1();
  ASSERT_NE(Menu(), nullptr);
  EXPECT_FALSE(Shown("PauseButton")) << "a pause button on the start panel";
  // Before the start button is tapped Escape must neither open the menu nor stop time.
  Press(th::Key::Escape);
  EXPECT_FALSE(Menu()->IsOpen()) << "paused before the start";
  EXPECT_FALSE(th::Time::Paused());

  Tap("StartButton");
  Frames(30);
  EXPECT_TRUE(Shown("PauseButton"));
  Press(th::Key::Escape);
  EXPECT_TRUE(Menu()->IsOpen());
  // The menu keeps two pause states, the clock's and the game's, and both have to change together
  // on opening and closing.
  EXPECT_TRUE(th::Time::Paused());
  EXPECT_TRUE(GameManager::IsGamePaused);
  Press(th::Key::Escape);
  EXPECT_FALSE(Menu()->IsOpen());
  EXPECT_FALSE(th::Time::Paused());
  EXPECT_FALSE(GameManager::IsGamePaused);
}

// One way to pause and one to resume. The functions take the base fixture because PauseWayTest is
// declared after this struct; the lambdas cast down to it, which holds since each test of the
// suite is a PauseWayTest.
struct PauseWayCase {
  const char* name;
  void (*open)(PauseMenuTest&, MenuInput&);
  void (*close)(PauseMenuTest&);
};

// Public wrappers, because the lambdas in the case table are outside the class and cannot reach
// the protected Tap, Press and input.
class PauseWayTest : public PauseMenuTest, public ::testing::WithParamInterface<PauseWayCase> {
 public:
  void TapButton(const char* name) { Tap(name); }
  void PressKey(th::Key key) { Press(key); }
  void LoseFocus() {
    input.focusLost = true;
    Frames(1);
  }
};

TEST_P(PauseWayTest, OpensFreezesTheClimbAndResumes) {
  StartLevel1();
  TapAt({440, 805});  // a handhold above the climber: it flies, then the climber jumps
  // Long enough for the climb to be under way, so that standing still afterwards can only come
  // from the pause.
  Frames(20);
  Climber* climber = th::Scene::FindFirst<Climber>();
  ASSERT_NE(climber, nullptr);
  GetParam().open(*this, input);
  ASSERT_TRUE(Menu()->IsOpen());
  const th::Vec3 at = climber->transform().position();
  const float time = th::Time::SinceStart();
  Frames(60);
  // Compared exactly: while paused not even a small step of position or time is allowed over 60
  // frames.
  EXPECT_EQ(climber->transform().position(), at);
  EXPECT_EQ(th::Time::SinceStart(), time);
  GetParam().close(*this);
  EXPECT_FALSE(Menu()->IsOpen());
  Frames(60);
  EXPECT_NE(climber->transform().position(), at) << "the climb did not go on";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, PauseWayTest,
    ::testing::Values(
        PauseWayCase{"EscapeThenEscape",
                     [](PauseMenuTest& t, MenuInput&) { static_cast<PauseWayTest&>(t).PressKey(th::Key::Escape); },
                     [](PauseMenuTest& t) { static_cast<PauseWayTest&>(t).PressKey(th::Key::Escape); }},
        PauseWayCase{"PauseButtonThenResume",
                     [](PauseMenuTest& t, MenuInput&) { static_cast<PauseWayTest&>(t).TapButton("PauseButton"); },
                     [](PauseMenuTest& t) { static_cast<PauseWayTest&>(t).TapButton("ResumeButton"); }},
        PauseWayCase{"FocusLostThenResume",
                     [](PauseMenuTest& t, MenuInput&) { static_cast<PauseWayTest&>(t).LoseFocus(); },
                     [](PauseMenuTest& t) { static_cast<PauseWayTest&>(t).TapButton("ResumeButton"); }}),
    [](const ::testing::TestParamInfo<PauseWayCase>& info) { return std::string(info.param.name); });

TEST_F(PauseMenuTest, ATapBehindTheMenuThrowsNothing) {
  StartLevel1();
  const size_t before = Handholds();
  Press(th::Key::Escape);
  ASSERT_TRUE(Menu()->IsOpen());
  // This point throws when the menu is closed, as the end of the test shows, so it is the menu
  // that stops it here.
  TapAt(kWallUnderTheShade);
  TapAt({900, 300});
  Press(th::Key::Escape);
  // These frames run after the menu has closed, so a tap that was merely held back until the
  // resume would show up as a new handhold.
  Frames(60);
  EXPECT_EQ(Handholds(), before);
  EXPECT_EQ(ThrowerController::Instance->totalThrowedItemCount, 0);
  // The same tap with the menu closed throws.
  TapAt(kWallUnderTheShade);
  Frames(60);
  EXPECT_EQ(Handholds(), before + 1);
}

TEST_F(PauseMenuTest, RestartReloadsTheLevelFromItsStart) {
  StartLevel1();
  Climber* climber = th::Scene::FindFirst<Climber>();
  ASSERT_NE(climber, nullptr);
  const th::Vec3 start = climber->transform().position();
  // Two throws, one above the other's reach in time, bring the climber at least half a unit up;
  // otherwise a restart that does nothing could pass.
  TapAt({440, 805});
  Frames(30);
  TapAt({359, 1074});
  Frames(120);
  ASSERT_GT(climber->transform().position().y, start.y + 0.5f) << "the climber never left the ground";
  // The reference turns false once its object is destroyed, which tells a real reload from a level
  // that was only reset in place.
  const th::ObjectRef oldManager(&GameManager::Instance->gameObject());
  const size_t reports = analytics.events.size();

  Press(th::Key::Escape);
  Tap("RestartButton");
  EXPECT_FALSE(oldManager) << "the level was not reloaded";
  EXPECT_EQ(world.ActiveSceneIndex(), 1);
  EXPECT_FALSE(th::Time::Paused());
  EXPECT_FALSE(ThrowerController::Started) << "the restarted level did not wait for its start button";
  // The earlier climber pointer belongs to the scene that was replaced, so the climber is looked
  // up again.
  ASSERT_NE(th::Scene::FindFirst<Climber>(), nullptr);
  EXPECT_EQ(th::Scene::FindFirst<Climber>()->transform().position(), start);
  // Level and gold must be as before the run: a restart neither advances nor pays.
  EXPECT_EQ(Data::Level(), 1);
  EXPECT_FLOAT_EQ(Data::Gold(), 1);
  EXPECT_EQ(analytics.events.size(), reports) << "a restart is neither a win nor a loss";
  // The reloaded level has to fade its start panel in again before the button takes a tap;
  // starting it shows that the pause did not carry over.
  Frames(45);
  Tap("StartButton");
  Frames(5);
  EXPECT_TRUE(ThrowerController::Started);
}

TEST_F(PauseMenuTest, QuitSavesAndStopsTheRun) {
  StartLevel1();
  Press(th::Key::Escape);
  const int saves = store.saveCount();
  // Checked before the tap, so that a request left from earlier cannot pass for this one.
  EXPECT_FALSE(th::Application::QuitRequested());
  Tap("QuitButton");
  EXPECT_TRUE(th::Application::QuitRequested());
  EXPECT_GT(store.saveCount(), saves);
}

// Each Escape closes one layer, the topmost: first the settings, then the menu under them.
TEST_F(PauseMenuTest, EscapeClosesTheSettingsBeforeTheMenu) {
  StartLevel1();
  Press(th::Key::Escape);
  Tap("PauseSettingsButton");
  ASSERT_TRUE(SettingsUi()->IsOpen());
  Press(th::Key::Escape);
  EXPECT_FALSE(SettingsUi()->IsOpen());
  EXPECT_TRUE(Menu()->IsOpen());
  Press(th::Key::Escape);
  EXPECT_FALSE(Menu()->IsOpen());
}

// row is the object to tap, state the label that shows ON or OFF, and read returns the setting as
// the game sees it.
struct SettingRowCase {
  const char* name;
  const char* row;
  const char* state;
  bool (*read)();
};

class SettingRowTest : public PauseMenuTest, public ::testing::WithParamInterface<SettingRowCase> {};

TEST_P(SettingRowTest, EachPressFlipsTheSettingAndSavesIt) {
  FakeDisplay display;
  // Set before the level loads, so the settings panel finds a display when it is built.
  th::Display::SetBackend(&display);
  LoadLevel1();
  Tap("SettingsButton");
  ASSERT_TRUE(SettingsUi()->IsOpen());
  const SettingRowCase& c = GetParam();
  // The starting value is read and not assumed, so the case works for settings that begin on or
  // off; the second press brings it back.
  const bool was = c.read();
  EXPECT_EQ(Label(c.state), was ? "ON" : "OFF");
  const int saves = store.saveCount();
  Tap(c.row);
  EXPECT_EQ(c.read(), !was);
  EXPECT_EQ(Label(c.state), was ? "OFF" : "ON");
  EXPECT_GT(store.saveCount(), saves);
  // Nothing may wait for a later save: the press itself has to write the store.
  EXPECT_FALSE(store.hasUnsavedChanges());
  Tap(c.row);
  EXPECT_EQ(c.read(), was);
  Tap("SettingsBack");
  EXPECT_FALSE(SettingsUi()->IsOpen());
  // The settings were opened over the start panel, so a press that went through them could have
  // started the level.
  EXPECT_FALSE(ThrowerController::Started) << "a press in the settings reached the start button";
}

// Full screen reads as on only if the saved setting and the display both say so, so switching it
// on has to reach FakeDisplay as well as the store.
INSTANTIATE_TEST_SUITE_P(
    Rows, SettingRowTest,
    ::testing::Values(SettingRowCase{"Sound", "SoundRow", "SoundRowState", [] { return Data::Sound(); }},
                      SettingRowCase{"Haptic", "HapticRow", "HapticRowState", [] { return Data::Haptic(); }},
                      SettingRowCase{"Fullscreen", "FullscreenRow", "FullscreenRowState",
                                     [] { return Settings::Fullscreen() && th::Display::Fullscreen(); }},
                      SettingRowCase{"FrameRate", "FrameRateRow", "FrameRateRowState",
                                     [] { return Settings::ShowFrameRate(); }}),
    [](const ::testing::TestParamInfo<SettingRowCase>& info) { return std::string(info.param.name); });

TEST_F(PauseMenuTest, FrameRateLabelFollowsTheSavedSetting) {
  // Saved before the level loads, so the label has to pick it up at its start and not from a
  // press.
  Settings::SetShowFrameRate(true);
  LoadLevel1();
  EXPECT_TRUE(Shown("FrameRateLabel"));
  Frames(2);
  // rfind with position 0 tests only the beginning of the text, because the number after it
  // varies.
  EXPECT_EQ(Label("FrameRateLabel").rfind("FPS ", 0), 0u) << Label("FrameRateLabel");
  Tap("SettingsButton");
  Tap("FrameRateRow");
  EXPECT_FALSE(Shown("FrameRateLabel"));
}

// No display backend is set here, unlike in the row tests. The sound row is checked too, since a
// panel that failed to open would also hide the full screen row.
TEST_F(PauseMenuTest, WithoutAWindowThereIsNoFullScreenRow) {
  LoadLevel1();
  Tap("SettingsButton");
  EXPECT_FALSE(Shown("FullscreenRow"));
  EXPECT_TRUE(Shown("SoundRow"));
}

}  // namespace
}  // namespace TavloGames
