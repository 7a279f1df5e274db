#pragma once
// Full screen for the game's window: the desktop's own resolution, no mode change.
#include <SDL.h>

#include "platform/Display.h"

namespace th {

class SdlDisplay : public DisplayBackend {
 public:
  SdlDisplay(SDL_Window* window, bool fullscreen) : window_(window), fullscreen_(fullscreen) {}
  bool fullscreen() const override { return fullscreen_; }
  void SetFullscreen(bool on) override;
  void Toggle() { SetFullscreen(!fullscreen_); }

 private:
  SDL_Window* window_;
  bool fullscreen_;
};

}  // namespace th
