#pragma once
// Presents a level's gold reward on the end panel by counting it up.
#include "platform/CanvasGroup.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Routine.h"
#include "platform/Text.h"

namespace TavloGames {

class GoldAdder : public th::Component {
 public:
  static constexpr const char* kTypeName = "GoldAdder";

  th::Ref<th::CanvasGroup> goldObject;
  th::Ref<th::Text> goldText;

  void OnFirstFrame() override;
  // Starts a count-up beside any that still runs.
  void GoldAdded(float gold);

 private:
  th::Routine CountUp(float gold);
  void SetText(const std::string& text);
};

}  // namespace TavloGames
