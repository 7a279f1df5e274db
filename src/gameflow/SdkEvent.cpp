/*
 * Starts analytics and social services when the loader calls InitStart, and turns level events
 * into progression reports. Event is static and reads the level from the saved data, so it needs
 * no live component.
 */
#include "gameflow/SdkEvent.h"

#include <string>

#include "gameflow/Data.h"
#include "platform/Analytics.h"
#include "platform/Platform.h"
#include "platform/Scene.h"
#include "platform/Social.h"

namespace TavloGames {

void SdkEvent::OnCreated() {
  // The first one wins; a later one removes itself.
  if (SdkEvent* live = Instance.get(); live && live != this) {
    // Returning here leaves Instance on the earlier component.
    th::Scene::Destroy(*this);
    return;
  }
  Instance = this;
}

void SdkEvent::InitStart() {
  th::Analytics::Initialize();
  InitSocial();
}

void SdkEvent::InitAnalytics() {
  th::Analytics::Initialize();
}

void SdkEvent::InitSocial() {
  // Activation has to follow initialization, so on a first start it waits in the callback.
  if (th::Social::IsInitialized())
    th::Social::ActivateApp();
  else
    th::Social::Initialize([] { th::Social::ActivateApp(); });
}

void SdkEvent::Event(TavloEventType type) {
  if (th::Platform::IsEditorOnWindows()) return;
  th::ProgressionStatus status;
  switch (type) {
    case TavloEventType::Start:
      status = th::ProgressionStatus::Start;
      break;
    case TavloEventType::Win:
      status = th::ProgressionStatus::Complete;
      break;
    case TavloEventType::Fail:
      status = th::ProgressionStatus::Fail;
      break;
    default:
      // An unknown value leaves before status is read, which would otherwise be unset.
      return;
  }
  th::Analytics::ProgressionEvent(status, std::to_string(Data::LevelShow()));
}

}  // namespace TavloGames
