/*
 * Wires the panel's buttons to their actions and keeps the ON/OFF texts in step with the settings.
 * A toggle changes its value and then calls Refresh, which reads all four values again. Show
 * changes open_ and the canvas group together, and the Escape check in OnFrame relies on that
 * flag.
 */
#include "ui/SettingsPanel.h"

#include "gameflow/Data.h"
#include "gameflow/SoundEffects.h"
#include "platform/Display.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "ui/Settings.h"

namespace TavloGames {

namespace {
void Wire(const th::Ref<th::Button>& button, SettingsPanel* panel, void (SettingsPanel::*op)()) {
  // A button left unset is skipped, so a panel may lack some of them.
  if (th::Button* b = button.get()) b->onClick.AddListener(panel, op);
}
void ShowState(const th::Ref<th::Text>& label, bool on) {
  if (th::Text* t = label.get()) t->text = on ? "ON" : "OFF";
}
}  // namespace

void SettingsPanel::OnCreated() {
  if (!panel) panel = gameObject().GetComponent<th::CanvasGroup>();
  Wire(openButton, this, &SettingsPanel::Open);
  Wire(backButton, this, &SettingsPanel::Close);
  Wire(soundButton, this, &SettingsPanel::ToggleSound);
  Wire(hapticButton, this, &SettingsPanel::ToggleHaptic);
  Wire(fullscreenButton, this, &SettingsPanel::ToggleFullscreen);
  Wire(frameRateButton, this, &SettingsPanel::ToggleFrameRate);
  // Comes after the panel lookup above, because Show can only hide a group that has been found.
  Show(false);
}

void SettingsPanel::OnFirstFrame() {
  if (fullscreenRow) fullscreenRow->SetActive(th::Display::CanGoFullscreen());
  // Applies the stored frame-rate choice to its label at the start, even if the panel is never
  // opened.
  Refresh();
}

void SettingsPanel::OnFrame() {
  // While the level is paused the pause menu takes Escape.
  if (open_ && th::Input::KeyDown(th::Key::Escape)) Close();
}

void SettingsPanel::Open() {
  // The values can change while the panel is closed, as HapticUI does with the haptic flag, so the
  // texts are renewed before they show.
  Refresh();
  Show(true);
}

void SettingsPanel::Close() {
  Show(false);
}

void SettingsPanel::Show(bool on) {
  open_ = on;
  if (th::CanvasGroup* cg = panel.get()) {
    cg->alpha = on ? 1.0f : 0.0f;
    cg->interactable = on;
    cg->blocksRaycasts = on;
  }
}

void SettingsPanel::Refresh() {
  ShowState(soundState, Data::Sound());
  ShowState(hapticState, Data::Haptic());
  // Asks the display itself, not the stored setting, so the text tells the window's present state.
  ShowState(fullscreenState, th::Display::Fullscreen());
  ShowState(frameRateState, Settings::ShowFrameRate());
  if (frameRateLabel) frameRateLabel->SetActive(Settings::ShowFrameRate());
}

void SettingsPanel::ToggleSound() {
  Data::SetSound(!Data::Sound());
  SoundEffects::SoundSwitched();
  Refresh();
}

void SettingsPanel::ToggleHaptic() {
  Data::SetHaptic(!Data::Haptic());
  Refresh();
}

void SettingsPanel::ToggleFullscreen() {
  th::Display::SetFullscreen(!th::Display::Fullscreen());
  // What the window did, not what was asked: a refused switch stays off.
  Settings::SetFullscreen(th::Display::Fullscreen());
  Refresh();
}

void SettingsPanel::ToggleFrameRate() {
  Settings::SetShowFrameRate(!Settings::ShowFrameRate());
  Refresh();
}

}  // namespace TavloGames
