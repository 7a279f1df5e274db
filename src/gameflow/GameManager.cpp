/*
 * Carries a level from scene setup to payout through static flags and events. OnCreated builds the
 * events and opens play, RunStartSteps announces the start, and GameEnded closes play, saves
 * progress and gold and then tells the listeners. Continue drops the start and end listeners
 * before the loader changes scene. The events are null until a manager has been created, so they
 * are tested before use.
 */
#include "gameflow/GameManager.h"

#include <climits>

#include "gameflow/Data.h"
#include "gameflow/Haptic.h"
#include "gameflow/Loader.h"
#include "gameflow/SdkEvent.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "platform/SpriteRenderer.h"
#include "platform/Time.h"
#include "platform/Tween.h"
#include "throwing/ItemPrefabGetter.h"
#include "throwing/ThrowableItem.h"
#include "throwing/ThrowerController.h"
#include "ui/UIManager.h"

namespace TavloGames {

namespace {
// A saved counter at its top stays there rather than wrapping negative.
int GameManagerPlusOne(int value) {
  return value == INT_MAX ? value : value + 1;
}
}  // namespace

void GameManager::OnCreated() {
  Instance = this;
  OnGameStarted = std::make_unique<th::Event<>>();
  OnGoldChanged = std::make_unique<th::Event<>>();
  OnGoldAdded = std::make_unique<th::Event<float>>();
  OnGameEnded = std::make_unique<th::Event<bool>>();
  th::Time::SetTargetFrameRate(60);
  IsGamePlaying = true;
  IsGamePaused = false;
}

void GameManager::OnFirstFrame() {
  ReskinHandholds();
  if (th::GameObject* startLine = th::Scene::FindObject("Start Line")) {
    auto* sprite = startLine->GetComponent<th::SpriteRenderer>();
    ItemPrefabGetter* catalogue = ItemPrefabGetter::Instance.get();
    if (sprite && catalogue) sprite->material = catalogue->startLineMaterial;
  }
}

void GameManager::OnFrame() {
  // Developer shortcut: G adds gold without telling the gold labels.
  if (th::Input::KeyDown(th::Key::G)) Data::SetGold(Data::Gold() + 500);
}

// Runs on the first frame and again at the start, so an item chosen in between is on the handholds
// when play begins.
void GameManager::ReskinHandholds() {
  const int skin = ItemPrefabGetter::GetCurrentItem();
  for (ThrowableItem* item : th::Scene::FindAll<ThrowableItem>()) item->ChangeItemRuntime(skin);
}

void GameManager::PrepareScene() {
  if (UIManager* ui = UIManager::Instance.get()) ui->OpenStartPanel();
}

void GameManager::RunStartSteps() {
  if (OnGameStarted) OnGameStarted->Raise();
  Haptic::Vibrate(EventTypes::Start);
  IsGamePlaying = true;
  ThrowerController::Started = true;
  ReskinHandholds();
  SdkEvent::Event(TavloEventType::Start);
}

void GameManager::GameStarted() {
  // OnCreated has already set IsGamePlaying, so the first start runs at once. After an end the
  // steps wait 0.2 seconds, and a pause in that time cancels them.
  if (IsGamePlaying)
    RunStartSteps();
  else if (!IsGamePaused)
    Invoke("GameStartedInvoked", 0.2f);
}

void GameManager::GameStartedInvoked() {
  if (IsGamePaused) return;
  RunStartSteps();
}

void GameManager::GameEnded(bool win) {
  // The first end clears the flag, so a second end before another start cannot pay again or
  // reverse the result.
  if (!IsGamePlaying) return;
  IsGamePlaying = false;
  Haptic::Vibrate(win ? EventTypes::Win : EventTypes::Fail);
  float reward = 0;
  if (win) {
    // Both counters rise before the draw: LevelShow 1 becomes 2, Range(0, 2) gives 0 or 1, and the
    // reward is 50 or 51.
    Data::SetLevel(GameManagerPlusOne(Data::Level()));
    Data::SetLevelShow(GameManagerPlusOne(Data::LevelShow()));
    // In 64 bits: at the top level shown, 50 + the draw passes INT_MAX.
    reward = static_cast<float>(50 + static_cast<long long>(th::Random::Range(0, Data::LevelShow())));
  }
  // Gold is stored before the events go out, so a listener that reads it gets the new total. A
  // loss takes this path too, with a reward of 0.
  Data::SetGold(Data::Gold() + reward);
  if (OnGoldAdded) OnGoldAdded->Raise(reward);
  SdkEvent::Event(win ? TavloEventType::Win : TavloEventType::Fail);
  if (OnGameEnded) OnGameEnded->Raise(win);
}

void GameManager::Continue() {
  if (OnGameEnded) OnGameEnded->Clear();
  if (OnGameStarted) OnGameStarted->Clear();
  if (Loader* loader = Loader::Instance.get()) loader->LoadLevel();
}

void GameManager::OnDestroyed() {
  th::Tweens::KillAll(false);
  if (OnGoldAdded) OnGoldAdded->Clear();
  if (OnGameEnded) OnGameEnded->Clear();
  if (OnGameStarted) OnGameStarted->Clear();
  if (OnGoldChanged) OnGoldChanged->Clear();
}

}  // namespace TavloGames
