#pragma once
// Turns a button into the haptics on/off switch.
#include "platform/Button.h"
#include "platform/Component.h"
#include "platform/Ref.h"

namespace TavloGames {

class HapticUI : public th::Component {
 public:
  static constexpr const char* kTypeName = "HapticUI";

  th::ObjectRef imgOn;
  th::ObjectRef imgOff;

  void OnFirstFrame() override;
  void Click();

 private:
  th::Ref<th::Button> button;
};

}  // namespace TavloGames
