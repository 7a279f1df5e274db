#pragma once
// Keeps the text label on its object equal to the saved gold total.
#include "platform/Component.h"

class GoldCounter : public th::Component {
 public:
  static constexpr const char* kTypeName = "GoldCounter";

  void OnFirstFrame() override;
  void OnDestroyed() override;

 private:
  void UpdateGold();
};
