#pragma once
// The window the game is shown in, where there is one.
namespace th {

class DisplayBackend {
 public:
  virtual ~DisplayBackend() = default;
  virtual bool fullscreen() const = 0;
  virtual void SetFullscreen(bool on) = 0;
};

namespace Display {
// False without a backend (headless): there is no window to fill the screen with.
bool CanGoFullscreen();
bool Fullscreen();
void SetFullscreen(bool on);
// Process-wide; null uninstalls. Returns the backend it replaces.
DisplayBackend* SetBackend(DisplayBackend* backend);
}  // namespace Display

}  // namespace th
