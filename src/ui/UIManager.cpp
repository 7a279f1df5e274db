/*
 * Moves between the level's panels in answer to two events: button clicks and the end of the game.
 * Both paths look a panel up in the holder through Panel and hand it to AnimateCanvasGroup, which
 * accepts null. OnCreated must build the click event before a UIEvent can raise it, and the
 * game-ended listener added on the first frame is removed in OnDisabled.
 */
#include "ui/UIManager.h"

#include "gameflow/GameManager.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Tween.h"
#include "ui/ShopPanel.h"

namespace TavloGames {

void UIManager::OnCreated() {
  Instance = this;
  // A holder set beforehand is kept; the scene is searched only when there is none.
  if (!holder) holder = th::Scene::FindFirst<UIHolder>();
  OnButtonClick = std::make_unique<th::Event<UIButtonType>>();
  OnButtonClick->Add(this, &UIManager::ButtonClicked);
}

void UIManager::OnFirstFrame() {
  if (GameManager::OnGameEnded) GameManager::OnGameEnded->Add(this, &UIManager::GameEnded);
  if (OpenStartPanelOnStart) OpenStartPanel();
}

void UIManager::OnDisabled() {
  if (GameManager::OnGameEnded) GameManager::OnGameEnded->Remove(this, &UIManager::GameEnded);
}

void UIManager::OnDestroyed() {
  if (OnButtonClick) OnButtonClick->Clear();
}

// The member pointer lets callers name the panel they want. A missing holder and an empty panel
// end alike, in a logged error and null.
th::CanvasGroup* UIManager::Panel(th::Ref<th::CanvasGroup> UIHolder::*panel) const {
  UIHolder* h = holder.get();
  th::CanvasGroup* cg = h ? (h->*panel).get() : nullptr;
  if (!cg) th::Log::Error("UIManager on '{}': a panel of the UI holder is missing", gameObject().name());
  return cg;
}

void UIManager::OpenStartPanel() {
  AnimateCanvasGroup(Panel(&UIHolder::StartPanel), true, false, 0.5f);
}

void UIManager::AnimateCanvasGroup(th::CanvasGroup* cg, bool on, bool isSkinPanel, float time) {
  if (!cg) return;
  cg->interactable = false;
  cg->blocksRaycasts = false;
  // The shop is filled before the fade, so its contents are right while it appears, and once more
  // when the fade ends.
  if (isSkinPanel)
    if (auto* shop = cg->gameObject().GetComponent<ShopPanel>()) shop->Open(false);
  th::Ref<th::CanvasGroup> group(cg);
  th::Tweens::To([group] { return group ? group->alpha : 0.0f; },
                 [group](float a) {
                   if (group) group->alpha = a;
                 },
                 on ? 1.0f : 0.0f, time)
      .SetTarget(&cg->gameObject())
      .OnComplete([group, on, isSkinPanel] {
        th::CanvasGroup* g = group.get();
        // The group may be gone by the time the fade completes.
        if (!g) return;
        g->interactable = on;
        g->blocksRaycasts = on;
        if (isSkinPanel)
          if (auto* shop = g->gameObject().GetComponent<ShopPanel>()) shop->Open(false);
      });
}

void UIManager::ButtonClicked(UIButtonType buttonType) {
  GameManager* game = GameManager::Instance.get();
  switch (buttonType) {
    case UIButtonType::Start:
      AnimateCanvasGroup(Panel(&UIHolder::StartPanel), false, false, 0.5f);
      // The game starts at once, while the start panel is still fading.
      if (game) game->GameStarted();
      break;
    case UIButtonType::Continue:
      AnimateCanvasGroup(Panel(&UIHolder::EndGamePanel), false, false, 0.5f);
      if (game) game->Continue();
      break;
    case UIButtonType::Skin:
      // Set before the fade begins; ShopPanel::Close clears it after its own fade.
      GameManager::IsGamePaused = true;
      AnimateCanvasGroup(Panel(&UIHolder::SkinPanel), true, true, 0.5f);
      break;
    default:
      break;
  }
}

void UIManager::GameEnded(bool win) {
  // The win or loss pair is chosen before the panel starts to appear.
  if (UIHolder* h = holder.get()) h->SetEndGameIcon(win);
  AnimateCanvasGroup(Panel(&UIHolder::EndGamePanel), true, false, 0.5f);
}

}  // namespace TavloGames
