#pragma once
// Starts the analytics and social services and reports level progression.
#include "gameflow/EventTypes.h"
#include "platform/Component.h"
#include "platform/Ref.h"

namespace TavloGames {

class SdkEvent : public th::Component {
 public:
  static constexpr const char* kTypeName = "SdkEvent";
  static inline th::Ref<SdkEvent> Instance;

  void OnCreated() override;
  void InitStart();
  static void Event(TavloEventType type);

 private:
  void InitAnalytics();  // kept for completeness; InitStart starts analytics itself
  void InitSocial();
};

}  // namespace TavloGames
