#pragma once
// The settings panel: sound, haptics, full screen and the frame-rate label,
// each switched by its own button and saved at once. Opened from the start
// panel's settings button and from the pause menu; shown and hidden at once,
// since a paused level runs no fades.
#include "platform/Button.h"
#include "platform/CanvasGroup.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Text.h"

namespace TavloGames {

class SettingsPanel : public th::Component {
 public:
  static constexpr const char* kTypeName = "SettingsPanel";

  th::Ref<th::CanvasGroup> panel;  // the group on this object when empty
  th::Ref<th::Button> openButton;  // on the start panel
  th::Ref<th::Button> backButton;
  th::Ref<th::Button> soundButton;
  th::Ref<th::Button> hapticButton;
  th::Ref<th::Button> fullscreenButton;
  th::Ref<th::Button> frameRateButton;
  th::Ref<th::Text> soundState;  // "ON" or "OFF"
  th::Ref<th::Text> hapticState;
  th::Ref<th::Text> fullscreenState;
  th::Ref<th::Text> frameRateState;
  th::ObjectRef fullscreenRow;   // hidden where there is no window
  th::ObjectRef frameRateLabel;  // active while the setting is on

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame() override;

  void Open();
  void Close();
  bool IsOpen() const { return open_; }

  void ToggleSound();
  void ToggleHaptic();
  void ToggleFullscreen();
  void ToggleFrameRate();

 private:
  void Show(bool on);
  void Refresh();

  bool open_ = false;
};

}  // namespace TavloGames
