#include "ui/UIEvent.h"

#include "platform/Button.h"
#include "platform/GameObject.h"
#include "ui/UIManager.h"

namespace TavloGames {

void UIEvent::OnCreated() {
  th::Button* button = gameObject().GetComponent<th::Button>();
  if (!button) return;
  // Code listeners only: the level's own click bindings stay.
  button->onClick.RemoveAllListeners();
  button->onClick.AddListener(this, &UIEvent::Clicked);
}

void UIEvent::Clicked() {
  if (UIManager::OnButtonClick) UIManager::OnButtonClick->Raise(ButtonType);
}

}  // namespace TavloGames
