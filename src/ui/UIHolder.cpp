/*
 * Names its object "Canvas" and switches the end-of-game icons and buttons as win and loss pairs.
 */
#include "ui/UIHolder.h"

#include "platform/GameObject.h"
#include "platform/Log.h"

namespace TavloGames {

void UIHolder::OnEnabled() {
  if (gameObject().name() != "Canvas") gameObject().setName("Canvas");
}

namespace {
// Logs a short list or an empty reference and returns, so one missing entry does not keep the
// others from being switched.
template <class T>
void SetPairEntryActive(const std::vector<th::Ref<T>>& pair, size_t i, bool active, const char* field) {
  if (i < pair.size() && pair[i]) {
    pair[i]->gameObject().SetActive(active);
  } else {
    th::Log::Error("UIHolder: {} has no entry {}", field, i);
  }
}
}  // namespace

void UIHolder::SetEndGameIcon(bool win) {
  SetPairEntryActive(EndGameIcons, 0, win, "EndGameIcons");
  SetPairEntryActive(EndGameIcons, 1, !win, "EndGameIcons");
  SetPairEntryActive(EndGameButtons, 0, win, "EndGameButtons");
  SetPairEntryActive(EndGameButtons, 1, !win, "EndGameButtons");
}

}  // namespace TavloGames
