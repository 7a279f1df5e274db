#include "ui/PauseMenu.h"

#include "gameflow/GameManager.h"
#include "platform/Application.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/KeyValueStore.h"
#include "platform/Scene.h"
#include "platform/Time.h"
#include "throwing/ThrowerController.h"

namespace TavloGames {

namespace {
void Wire(const th::Ref<th::Button>& button, PauseMenu* menu, void (PauseMenu::*op)()) {
  if (th::Button* b = button.get()) b->onClick.AddListener(menu, op);
}
}  // namespace

void PauseMenu::OnCreated() {
  if (!panel) panel = gameObject().GetComponent<th::CanvasGroup>();
  Wire(pauseButton, this, &PauseMenu::Open);
  Wire(resumeButton, this, &PauseMenu::Resume);
  Wire(restartButton, this, &PauseMenu::Restart);
  Wire(settingsButton, this, &PauseMenu::OpenSettings);
  Wire(quitButton, this, &PauseMenu::Quit);
  Show(false);
  if (pauseButton) pauseButton->gameObject().SetActive(false);
}

// Started, not ended and no shop open: the state in which taps throw.
bool PauseMenu::LevelIsPlayed() {
  return ThrowerController::Started && GameManager::IsGamePlaying && !GameManager::IsGamePaused;
}

void PauseMenu::OnFrame() {
  const bool played = LevelIsPlayed();
  if (pauseButton && pauseButton->gameObject().activeSelf() != played) pauseButton->gameObject().SetActive(played);
  if (played && (th::Input::KeyDown(th::Key::Escape) || th::Input::FocusLost())) Open();
}

void PauseMenu::OnPausedFrame() {
  if (!open_) return;
  const bool inSettings = settings && settings->IsOpen();
  if (th::Input::KeyDown(th::Key::Escape)) {
    if (inSettings)
      settings->Close();
    else
      Resume();
    return;
  }
  // Back from the settings (their own button): the menu shows again.
  if (!inSettings) Show(true);
}

void PauseMenu::OnDestroyed() {
  // A menu that goes with its scene must not leave the next one frozen.
  if (open_) th::Time::SetPaused(false);
}

void PauseMenu::Open() {
  if (open_ || !LevelIsPlayed()) return;
  Show(true);
  GameManager::IsGamePaused = true;
  th::Time::SetPaused(true);
}

void PauseMenu::Resume() {
  if (!open_) return;
  if (settings) settings->Close();
  Show(false);
  GameManager::IsGamePaused = false;
  th::Time::SetPaused(false);
}

void PauseMenu::Restart() {
  if (!open_) return;
  Resume();
  th::Scene::LoadScene(th::Scene::ActiveSceneIndex());
}

void PauseMenu::OpenSettings() {
  if (!open_ || !settings) return;
  // The settings take the screen; the menu comes back when they close.
  if (th::CanvasGroup* cg = panel.get()) cg->alpha = 0;
  settings->Open();
}

void PauseMenu::Quit() {
  if (!open_) return;
  th::Store().Save();
  th::Application::Quit();
}

void PauseMenu::Show(bool on) {
  open_ = on;
  if (th::CanvasGroup* cg = panel.get()) {
    cg->alpha = on ? 1.0f : 0.0f;
    cg->interactable = on;
    cg->blocksRaycasts = on;
  }
}

}  // namespace TavloGames
