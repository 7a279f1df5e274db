/*
 * Describes the settings panel and the pause menu to the type registry, pairing text names with
 * member pointers. The names are plain strings, so renaming a C++ member does not change the name
 * registered for it.
 */
#include "ui/MenuTypes.h"

#include "platform/TypeRegistry.h"
#include "ui/PauseMenu.h"
#include "ui/SettingsPanel.h"

namespace TavloGames {

void RegisterMenuTypes(th::TypeRegistry& r) {
  // The four toggles are not registered as operations; SettingsPanel::OnCreated attaches them to
  // their buttons in code. The open_ flag stays private too, since Show sets it.
  r.Register<SettingsPanel>()
      .Field("panel", &SettingsPanel::panel)
      .Field("openButton", &SettingsPanel::openButton)
      .Field("backButton", &SettingsPanel::backButton)
      .Field("soundButton", &SettingsPanel::soundButton)
      .Field("hapticButton", &SettingsPanel::hapticButton)
      .Field("fullscreenButton", &SettingsPanel::fullscreenButton)
      .Field("frameRateButton", &SettingsPanel::frameRateButton)
      .Field("soundState", &SettingsPanel::soundState)
      .Field("hapticState", &SettingsPanel::hapticState)
      .Field("fullscreenState", &SettingsPanel::fullscreenState)
      .Field("frameRateState", &SettingsPanel::frameRateState)
      .Field("fullscreenRow", &SettingsPanel::fullscreenRow)
      .Field("frameRateLabel", &SettingsPanel::frameRateLabel)
      .Op("Open", &SettingsPanel::Open)
      .Op("Close", &SettingsPanel::Close);
  // OpenSettings is left out of the operations: it is reached through settingsButton, which
  // PauseMenu::OnCreated wires.
  r.Register<PauseMenu>()
      .Field("panel", &PauseMenu::panel)
      .Field("pauseButton", &PauseMenu::pauseButton)
      .Field("resumeButton", &PauseMenu::resumeButton)
      .Field("restartButton", &PauseMenu::restartButton)
      .Field("settingsButton", &PauseMenu::settingsButton)
      .Field("quitButton", &PauseMenu::quitButton)
      .Field("settings", &PauseMenu::settings)
      .Op("Open", &PauseMenu::Open)
      .Op("Resume", &PauseMenu::Resume)
      .Op("Restart", &PauseMenu::Restart)
      .Op("Quit", &PauseMenu::Quit);
}

}  // namespace TavloGames
