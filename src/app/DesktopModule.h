#pragma once
// The desktop front end lives in its own module (toehold-desktop.so, see
// InstallLayout), opened only when a window is wanted: a headless run never
// loads SDL, OpenGL, ImGui or the audio libraries.
//
// The module resolves the engine and the game from this binary, which
// exports them; it exports kEntry (DesktopEntry) and kVersion, and a module
// of another version is refused.
#include <optional>

#include "app/CommandLine.h"

namespace th {

class DesktopModule {
 public:
  using Entry = int (*)(const RunOptions* options);
  static constexpr const char* kEntry = "toehold_desktop_run";
  static constexpr const char* kVersion = "toehold_desktop_version";
  static constexpr int kNoWindow = -1;  // what Entry returns when no window can be opened

  // Plays in a window. The exit code; nothing when no window can be had here
  // (no display, the module or one of its libraries missing), after saying
  // why on stderr, so the caller can run headless instead.
  static std::optional<int> Run(const RunOptions& options);

  // SDL_VIDEODRIVER picks a driver on purpose ("offscreen" renders without
  // any display).
  static bool DriverChosen();
};

}  // namespace th
