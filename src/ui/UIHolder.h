#pragma once
// The scene's container of panel references; lives on the UI root.
#include <vector>

#include "platform/Button.h"
#include "platform/CanvasGroup.h"
#include "platform/Component.h"
#include "platform/Image.h"
#include "platform/Ref.h"

namespace TavloGames {

class UIHolder : public th::Component {
 public:
  static constexpr const char* kTypeName = "UIHolder";

  th::Ref<th::CanvasGroup> InGamePanel;
  th::Ref<th::CanvasGroup> StartPanel;
  th::Ref<th::CanvasGroup> EndGamePanel;
  th::Ref<th::CanvasGroup> SkinPanel;
  std::vector<th::Ref<th::Image>> EndGameIcons;     // 0: win, 1: loss
  std::vector<th::Ref<th::Button>> EndGameButtons;  // 0: win, 1: loss

  void OnEnabled() override;
  // Shows the win pair (true) or the loss pair (false).
  void SetEndGameIcon(bool win);
};

}  // namespace TavloGames
