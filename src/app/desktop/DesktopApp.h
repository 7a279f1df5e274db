#pragma once
// The game in a window: SDL2 for the window and input, OpenGL 3.3 for the
// scene, ImGui for the UI layer and the F1 debug overlay.
//
// The loop runs one world frame per displayed frame with the measured frame
// time (at most 0.1 s), synchronised to the display where the driver allows
// and held to the target frame rate when one is set. F11 toggles full
// screen; while the window is minimised or not focused the game waits.
// Closing the window ends the run and saves the store.
//
// With --screenshot, frames are a fixed 1/60 s, the random source uses
// --seed and the window never pauses, so the picture after N frames is the
// same on every run; the last frame is written as a PNG. --frame-report runs
// the same way and writes what the run measured (FrameReport).
#include <memory>
#include <optional>

#include "app/CommandLine.h"

namespace th {

class DesktopApp {
 public:
  explicit DesktopApp(RunOptions options);
  ~DesktopApp();
  DesktopApp(const DesktopApp&) = delete;
  DesktopApp& operator=(const DesktopApp&) = delete;

  // The exit code; nothing when no window can be opened here (no display),
  // after saying why on stderr, so the caller can run headless instead.
  std::optional<int> Run();

 private:
  struct Session;
  RunOptions options_;
  std::unique_ptr<Session> session_;
};

}  // namespace th
