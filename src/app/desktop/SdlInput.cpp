/*
 * Gathers SDL events between frames and turns them into one InputState per frame. HandleEvent
 * queues presses and key strokes and tracks what is held; Poll then takes from the queues, so a
 * tap shorter than a frame is still seen. Pointer positions are converted to pixels with the
 * origin at the bottom left, which needs SetScreen to have the current size. Controller axes are
 * read directly in Poll rather than from events.
 */
#include "app/desktop/SdlInput.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace th {

namespace {
constexpr float kSdlStickDeadZone = 0.2f;

float SdlStick(SDL_GameController* pad, SDL_GameControllerAxis axis) {
  if (!pad) return 0;
  // The raw axis runs from -32768 to 32767, so full deflection one way lands just below -1; the
  // clamp further down trims it.
  const float v = static_cast<float>(SDL_GameControllerGetAxis(pad, axis)) / 32767.0f;
  if (std::abs(v) < kSdlStickDeadZone) return 0;
  return std::clamp(v, -1.0f, 1.0f);
}

// Compares by size and keeps the sign; on a tie the first argument wins.
float SdlStronger(float a, float b) {
  return std::abs(b) > std::abs(a) ? b : a;
}
}  // namespace

SdlInput::SdlInput() {
  // Touches are handled here; SDL's made-up mouse clicks would count twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
}

SdlInput::~SdlInput() {
  if (controller_) SDL_GameControllerClose(controller_);
}

void SdlInput::SetScreen(int width, int height, float pixelsPerPoint) {
  width_ = width;
  height_ = height;
  pixelsPerPoint_ = pixelsPerPoint;
}

Vec2 SdlInput::ToScreen(float x, float y) const {
  // Window coordinates count down from the top. With 2 pixels per point and a height of 960, the
  // point (10, 20) becomes (20, 920).
  return Vec2(x * pixelsPerPoint_, static_cast<float>(height_) - y * pixelsPerPoint_);
}

// Finger positions are fractions of the window, top left origin.
Vec2 SdlInput::FingerToScreen(float x, float y) const {
  return Vec2(x * static_cast<float>(width_), (1.0f - y) * static_cast<float>(height_));
}

bool SdlInput::TogglesFullScreen(const SDL_KeyboardEvent& key) {
  if (key.repeat) return false;
  const SDL_Keycode code = key.keysym.sym;
  if (code == SDLK_F11) return true;
  return (code == SDLK_RETURN || code == SDLK_KP_ENTER) && (key.keysym.mod & KMOD_ALT) != 0;
}

bool SdlInput::KeyFromSdl(SDL_Keycode code, Key& out) {
  // Relies on the letters, digits and function keys each being consecutive in Key, as they are in
  // SDL's codes: SDLK_c is SDLK_a + 2 and so becomes Key::A + 2.
  if (code >= SDLK_a && code <= SDLK_z) {
    out = static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
    return true;
  }
  if (code >= SDLK_0 && code <= SDLK_9) {
    out = static_cast<Key>(static_cast<int>(Key::Num0) + (code - SDLK_0));
    return true;
  }
  if (code >= SDLK_F1 && code <= SDLK_F12) {
    out = static_cast<Key>(static_cast<int>(Key::F1) + (code - SDLK_F1));
    return true;
  }
  switch (code) {
    case SDLK_SPACE:
      out = Key::Space;
      return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      out = Key::Enter;
      return true;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:  // a phone's Back button
      out = Key::Escape;
      return true;
    case SDLK_TAB:
      out = Key::Tab;
      return true;
    case SDLK_BACKSPACE:
      out = Key::Backspace;
      return true;
    case SDLK_LEFT:
      out = Key::Left;
      return true;
    case SDLK_RIGHT:
      out = Key::Right;
      return true;
    case SDLK_UP:
      out = Key::Up;
      return true;
    case SDLK_DOWN:
      out = Key::Down;
      return true;
    default:
      return false;
  }
}

void SdlInput::HandleEvent(const SDL_Event& e, bool pointerBlocked) {
  switch (e.type) {
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID)
        position_ = ToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      position_ = ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      if (!pointerBlocked) {
        presses_.push_back(position_);
        mouseHeld_ = true;
      }
      break;
    case SDL_MOUSEBUTTONUP:
      // Releases are honoured whatever pointerBlocked says, or a button pressed before the block
      // would stay held.
      if (e.button.button == SDL_BUTTON_LEFT) mouseHeld_ = false;
      break;
    case SDL_FINGERDOWN:
      // The first finger down is the pointer until it lifts.
      if (fingerHeld_) break;
      position_ = FingerToScreen(e.tfinger.x, e.tfinger.y);
      // Leaving before fingerHeld_ is set means this finger never becomes the pointer, so its
      // later motion and lift are ignored.
      if (pointerBlocked) break;
      finger_ = e.tfinger.fingerId;
      fingerHeld_ = true;
      presses_.push_back(position_);
      break;
    case SDL_FINGERMOTION:
      if (fingerHeld_ && e.tfinger.fingerId == finger_) position_ = FingerToScreen(e.tfinger.x, e.tfinger.y);
      break;
    case SDL_FINGERUP:
      if (fingerHeld_ && e.tfinger.fingerId == finger_) fingerHeld_ = false;
      break;
    case SDL_KEYDOWN: {
      Key key;
      // Auto-repeat is dropped so that holding a key counts as one press. Keys without a mapping
      // leave `key` unset and must not go further.
      if (e.key.repeat || !KeyFromSdl(e.key.keysym.sym, key)) break;
      keyPresses_.push_back(key);
      keysHeld_.set(static_cast<size_t>(key));
      break;
    }
    case SDL_KEYUP: {
      Key key;
      if (KeyFromSdl(e.key.keysym.sym, key)) keysHeld_.reset(static_cast<size_t>(key));
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
      // A controller's Back is Escape to the game: it opens and closes the pause menu.
      if (e.cbutton.button == SDL_CONTROLLER_BUTTON_BACK) keyPresses_.push_back(Key::Escape);
      break;
    case SDL_CONTROLLERDEVICEADDED:
      // The first controller to be opened is kept and others are ignored. Here `which` is a device
      // index, while in the removal event it is an instance id, hence the lookup there.
      if (!controller_) controller_ = SDL_GameControllerOpen(e.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (controller_ && SDL_GameControllerFromInstanceID(e.cdevice.which) == controller_) {
        SDL_GameControllerClose(controller_);
        controller_ = nullptr;
      }
      break;
    default:
      break;
  }
}

void SdlInput::FocusLost() {
  ReleaseAll();
  focusLost_ = true;
}

// Clears only what is held; presses and keys already queued are still delivered by later polls.
void SdlInput::ReleaseAll() {
  mouseHeld_ = false;
  fingerHeld_ = false;
  keysHeld_.reset();
}

void SdlInput::Poll(float, InputState& state) {
  if (!presses_.empty()) {
    state.pointerDown = true;
    // With two taps waiting, this poll reports the first at its own position and the next poll
    // reports the second.
    state.pointerPosition = presses_.front();
    presses_.pop_front();
  } else {
    state.pointerPosition = position_;
  }
  // Held stays true while taps are still queued, so a quick tap is down and held in the same
  // frame.
  state.pointerHeld = state.pointerDown || mouseHeld_ || fingerHeld_ || !presses_.empty();
  // Reading the flag also clears it, so a focus loss is reported to exactly one poll.
  state.focusLost = std::exchange(focusLost_, false);

  // Keys pressed and released within one frame still show as down for it.
  std::bitset<static_cast<size_t>(Key::Count)> taken;
  // Takes each distinct key once and leaves repeats in order for later frames: a queue of A, A, B
  // gives A and B now and A on the next poll.
  for (auto it = keyPresses_.begin(); it != keyPresses_.end();) {
    const size_t k = static_cast<size_t>(*it);
    if (taken.test(k)) {
      ++it;
      continue;
    }
    taken.set(k);
    it = keyPresses_.erase(it);
  }
  state.keysDown = taken;
  state.keysHeld = keysHeld_ | taken;

  auto held = [this](Key k) { return keysHeld_.test(static_cast<size_t>(k)) ? 1.0f : 0.0f; };
  // Opposite keys cancel out, and the clamp keeps Right and D together at 1.
  const float keysX = std::clamp(held(Key::Right) + held(Key::D) - held(Key::Left) - held(Key::A), -1.0f, 1.0f);
  const float keysY = std::clamp(held(Key::Up) + held(Key::W) - held(Key::Down) - held(Key::S), -1.0f, 1.0f);
  // The stick's Y grows downward.
  state.horizontal = SdlStronger(keysX, SdlStick(controller_, SDL_CONTROLLER_AXIS_LEFTX));
  state.vertical = SdlStronger(keysY, -SdlStick(controller_, SDL_CONTROLLER_AXIS_LEFTY));
}

}  // namespace th
