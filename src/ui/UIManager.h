#pragma once
// Owns the level's panels: fades them, turns button presses into the shared
// button event and shows the end panel when the level ends.
#include <memory>

#include "platform/CanvasGroup.h"
#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Ref.h"
#include "ui/UIButtonType.h"
#include "ui/UIHolder.h"

namespace TavloGames {

class UIManager : public th::Component {
 public:
  static constexpr const char* kTypeName = "UIManager";
  static inline th::Ref<UIManager> Instance;
  // Created anew with each manager.
  static inline std::unique_ptr<th::Event<UIButtonType>> OnButtonClick;

  th::Ref<UIHolder> holder;
  bool OpenStartPanelOnStart = true;

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnDisabled() override;
  void OnDestroyed() override;

  void OpenStartPanel();
  // Fades cg in (on) or out over `time` seconds; input is off from the start
  // of the fade and, for a fade in, back on at its end.
  void AnimateCanvasGroup(th::CanvasGroup* cg, bool on, bool isSkinPanel, float time);

 private:
  void ButtonClicked(UIButtonType buttonType);
  void GameEnded(bool win);
  th::CanvasGroup* Panel(th::Ref<th::CanvasGroup> UIHolder::*panel) const;
};

}  // namespace TavloGames
