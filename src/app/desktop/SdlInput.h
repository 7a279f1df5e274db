#pragma once
// Input from SDL: the mouse and touch screens are one primary pointer, the
// keyboard gives keys, and the axes "Horizontal" and "Vertical" come from the
// arrows, WASD and a game controller's left stick (whichever is pushed
// further). Every press is a tap: presses that arrive within one frame are
// handed out on consecutive frames, each at its own position.
#include <SDL.h>

#include <deque>

#include "platform/Input.h"

namespace th {

class SdlInput : public InputSource {
 public:
  SdlInput();
  ~SdlInput() override;
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  // The drawable size in pixels; `pixelsPerPoint` converts window
  // coordinates (mouse events) to those pixels.
  void SetScreen(int width, int height, float pixelsPerPoint);
  // Feeds one event; `pointerBlocked` drops presses (the debug overlay has the mouse).
  void HandleEvent(const SDL_Event& e, bool pointerBlocked);
  // Forgets held buttons and keys, e.g. when the window loses focus.
  void ReleaseAll();
  // Releases everything and tells the next frame that focus went away.
  void FocusLost();
  bool focusLossPending() const { return focusLost_; }

  void Poll(float now, InputState& state) override;

  static bool KeyFromSdl(SDL_Keycode code, Key& out);
  // F11 or Alt+Enter, pressed rather than repeated: the window's own keys,
  // which the game never sees.
  static bool TogglesFullScreen(const SDL_KeyboardEvent& key);

 private:
  Vec2 ToScreen(float x, float y) const;
  Vec2 FingerToScreen(float x, float y) const;

  int width_ = 540, height_ = 960;
  float pixelsPerPoint_ = 1;
  std::deque<Vec2> presses_;
  Vec2 position_{0, 0};
  bool mouseHeld_ = false;
  SDL_FingerID finger_ = 0;
  bool fingerHeld_ = false;
  std::deque<Key> keyPresses_;
  std::bitset<static_cast<size_t>(Key::Count)> keysHeld_;
  SDL_GameController* controller_ = nullptr;
  bool focusLost_ = false;
};

}  // namespace th
