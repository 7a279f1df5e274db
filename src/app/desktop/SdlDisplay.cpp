/*
 * Switches the window in or out of desktop full screen; when SDL refuses, fullscreen_ keeps its
 * former value.
 */
#include "app/desktop/SdlDisplay.h"

#include "platform/Log.h"

namespace th {

void SdlDisplay::SetFullscreen(bool on) {
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Log::Error("desktop: cannot switch full screen {}: {}", on ? "on" : "off", SDL_GetError());
    return;
  }
  fullscreen_ = on;
}

}  // namespace th
