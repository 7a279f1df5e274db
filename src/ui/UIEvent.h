#pragma once
// Put on a start, continue or skin button: a click raises the shared button
// event with this button's kind.
#include "platform/Component.h"
#include "ui/UIButtonType.h"

namespace TavloGames {

class UIEvent : public th::Component {
 public:
  static constexpr const char* kTypeName = "UIEvent";

  UIButtonType ButtonType = UIButtonType::Start;

  void OnCreated() override;
  void Clicked();
};

}  // namespace TavloGames
