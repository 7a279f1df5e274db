#pragma once
// Input as game code sees it: a snapshot taken once per frame, after physics.
#include <bitset>
#include <string_view>

#include "platform/Math.h"

namespace th {

enum class Key {
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Num0,
  Num1,
  Num2,
  Num3,
  Num4,
  Num5,
  Num6,
  Num7,
  Num8,
  Num9,
  Space,
  Enter,
  Escape,
  Tab,
  Backspace,
  Left,
  Right,
  Up,
  Down,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Count
};
// Names as level data and input scripts write them: "A", "7", "Space", "Left", "F11".
bool KeyFromName(std::string_view name, Key& out);
const char* KeyName(Key key);

struct InputState {
  bool pointerDown = false;  // went down this frame
  bool pointerHeld = false;
  Vec2 pointerPosition{0, 0};                             // screen pixels, origin bottom left
  std::bitset<static_cast<size_t>(Key::Count)> keysDown;  // went down this frame
  std::bitset<static_cast<size_t>(Key::Count)> keysHeld;
  bool focusLost = false;  // the window lost focus this frame
  float horizontal = 0;    // -1 .. 1
  float vertical = 0;
};

// A backend fills the next snapshot: SDL on the desktop, a script headless.
class InputSource {
 public:
  virtual ~InputSource() = default;
  // `now` is unscaled seconds since start; `state` holds the previous frame's values.
  virtual void Poll(float now, InputState& state) = 0;
};

namespace Input {
bool PointerDown();
bool PointerHeld();
Vec2 PointerPosition();
bool KeyDown(Key key);
bool KeyHeld(Key key);
bool FocusLost();
// "Horizontal" or "Vertical"; any other name reads 0.
float GetAxis(std::string_view axis);
}  // namespace Input

namespace Screen {
int Width();
int Height();
}  // namespace Screen

}  // namespace th
