/*
 * Waits for gold to be added, then fades the reward group in while a routine counts the label up,
 * and raises OnGoldChanged only once the count is done.
 */
#include "ui/GoldAdder.h"

#include "gameflow/GameManager.h"
#include "platform/GameObject.h"
#include "platform/Tween.h"
#include "ui/FixedFormat.h"

namespace TavloGames {

void GoldAdder::OnFirstFrame() {
  if (th::CanvasGroup* cg = goldObject.get()) cg->alpha = 0;
  if (GameManager::OnGoldAdded) GameManager::OnGoldAdded->Add(this, &GoldAdder::GoldAdded);
}

void GoldAdder::GoldAdded(float gold) {
  th::StartRoutine(*this, CountUp(gold));
}

void GoldAdder::SetText(const std::string& text) {
  if (th::Text* label = goldText.get()) label->text = text;
}

th::Routine GoldAdder::CountUp(float gold) {
  float shown = 0;
  if (th::CanvasGroup* cg = goldObject.get()) {
    // The fade may outlast the group, so its callbacks go through a checked reference.
    th::Ref<th::CanvasGroup> group(cg);
    th::Tweens::To([group] { return group ? group->alpha : 0.0f; },
                   [group](float a) {
                     if (group) group->alpha = a;
                   },
                   1.0f, 0.5f)
        .SetTarget(&cg->gameObject());
  }
  SetText("+0");
  while (shown < gold) {
    // A hundredth of the total per step keeps the count near 100 steps for any positive amount: 50
    // gold rises by 0.5 each time.
    shown += gold * 0.01f;
    SetText("+" + FormatFixed(shown, 1));
    co_await th::WaitSeconds(0.01f);
  }
  if (GameManager::OnGoldChanged) GameManager::OnGoldChanged->Raise();
}

}  // namespace TavloGames
