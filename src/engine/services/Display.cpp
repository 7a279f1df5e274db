/*
 * Passes fullscreen requests to the installed backend, which is not owned here. Without one,
 * fullscreen is reported as unavailable and off, and requests are ignored.
 */
#include "platform/Display.h"

namespace th::Display {

namespace {
DisplayBackend* g_displayBackend = nullptr;
}  // namespace

bool CanGoFullscreen() {
  return g_displayBackend != nullptr;
}
bool Fullscreen() {
  return g_displayBackend && g_displayBackend->fullscreen();
}
void SetFullscreen(bool on) {
  if (g_displayBackend) g_displayBackend->SetFullscreen(on);
}

DisplayBackend* SetBackend(DisplayBackend* backend) {
  DisplayBackend* previous = g_displayBackend;
  g_displayBackend = backend;
  return previous;
}

}  // namespace th::Display
