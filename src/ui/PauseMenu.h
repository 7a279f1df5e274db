#pragma once
// The pause menu of a level: Escape (the Back button of a phone or a
// controller), the on-screen pause button or the window losing focus open it
// while the level is being played. While it is open the world is paused, so
// nothing in the level moves and taps behind it throw nothing.
#include "platform/Button.h"
#include "platform/CanvasGroup.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "ui/SettingsPanel.h"

namespace TavloGames {

class PauseMenu : public th::Component {
 public:
  static constexpr const char* kTypeName = "PauseMenu";

  th::Ref<th::CanvasGroup> panel;   // the group on this object when empty
  th::Ref<th::Button> pauseButton;  // shown while the level is played
  th::Ref<th::Button> resumeButton;
  th::Ref<th::Button> restartButton;
  th::Ref<th::Button> settingsButton;
  th::Ref<th::Button> quitButton;
  th::Ref<SettingsPanel> settings;

  void OnCreated() override;
  void OnFrame() override;
  void OnPausedFrame() override;
  void OnDestroyed() override;

  void Open();
  void Resume();
  // Reloads the level being played, from its start.
  void Restart();
  void OpenSettings();
  // Saves and ends the program (a headless run ends there).
  void Quit();
  bool IsOpen() const { return open_; }

 private:
  void Show(bool on);
  static bool LevelIsPlayed();

  bool open_ = false;
};

}  // namespace TavloGames
