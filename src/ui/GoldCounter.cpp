/*
 * Rewrites the label from the saved gold, without decimals, each time OnGoldChanged is raised, and
 * unsubscribes when destroyed because the event is shared and can outlive this counter.
 */
#include "ui/GoldCounter.h"

#include "gameflow/Data.h"
#include "gameflow/GameManager.h"
#include "platform/GameObject.h"
#include "platform/Text.h"
#include "ui/FixedFormat.h"

using TavloGames::GameManager;

void GoldCounter::OnFirstFrame() {
  if (!GameManager::OnGoldChanged) return;
  // Subscribed before the raise below, which gives this label its first text.
  GameManager::OnGoldChanged->Add(this, &GoldCounter::UpdateGold);
  // Every counter of the scene refreshes, not only this one.
  GameManager::OnGoldChanged->Raise();
}

void GoldCounter::OnDestroyed() {
  if (GameManager::OnGoldChanged) GameManager::OnGoldChanged->Remove(this, &GoldCounter::UpdateGold);
}

void GoldCounter::UpdateGold() {
  if (auto* label = gameObject().GetComponent<th::Text>())
    label->text = TavloGames::FormatFixed(TavloGames::Data::Gold(), 0);
}
