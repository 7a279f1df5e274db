/*
 * Finds a button on its own object, or failing that below it, and lets a click flip Data's haptic
 * flag and swap the two images.
 */
#include "ui/HapticUI.h"

#include "gameflow/Data.h"
#include "platform/GameObject.h"
#include "platform/Log.h"

namespace TavloGames {

void HapticUI::OnFirstFrame() {
  th::Button* found = gameObject().GetComponent<th::Button>();
  if (!found) found = gameObject().GetComponentInChildren<th::Button>();
  if (!found) {
    th::Log::Error("HapticUI -> Script Butonu Bulamadı!");
    return;
  }
  button = found;
  found->onClick.RemoveAllListeners();
  found->onClick.AddListener(this, &HapticUI::Click);
}

void HapticUI::Click() {
  Data::SetHaptic(!Data::Haptic());
  // Read back from Data, so the images show the value it now holds.
  const bool on = Data::Haptic();
  if (imgOn) imgOn->SetActive(on);
  if (imgOff) imgOff->SetActive(!on);
}

}  // namespace TavloGames
