/*
 * Loads the desktop front end as a shared library at run time and passes it the run options. Run
 * checks for a display, finds the module file, opens it, looks up its two exported functions and
 * compares versions, and calls the entry point only once all of that has passed. A failure on the
 * way goes through one lambda, which picks between an exit code and an empty result.
 */
#include "app/DesktopModule.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "app/InstallLayout.h"

#ifndef TOEHOLD_VERSION
#define TOEHOLD_VERSION "0"
#endif

namespace th {

namespace {

bool DesktopHasDisplay(std::string& why) {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // A variable set to an empty string counts as not set.
  if ((x11 && *x11) || (wayland && *wayland) || DesktopModule::DriverChosen()) return true;
  why = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
  return false;
}

}  // namespace

bool DesktopModule::DriverChosen() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  return driver && *driver;
}

std::optional<int> DesktopModule::Run(const RunOptions& options) {
  const bool capture = !options.screenshot.empty();
  // Without a window there is nothing to capture, so a run with --screenshot ends with code 1;
  // otherwise the empty result lets the caller carry on.
  auto noWindow = [&](const std::string& why, const char* needs) -> std::optional<int> {
    std::cerr << "toehold: " << why << "\n";
    if (capture) {
      std::cerr << "toehold: --screenshot needs " << needs << "\n";
      return 1;
    }
    return std::nullopt;
  };
  std::string why;
  if (!DesktopHasDisplay(why)) return noWindow(why, "a display (try xvfb-run)");

  const std::filesystem::path binDir = InstallLayout::ExecutableDir();
  const std::filesystem::path file = InstallLayout::DesktopModuleFor(binDir);
  if (file.empty())
    return noWindow("the desktop front end (toehold-desktop.so) is not installed beside " + binDir.string(),
                    "the desktop front end");
  // Never closed: SDL and the GL driver keep threads and exit handlers.
  void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    // Read before any other dl call, which could replace the text.
    const char* error = dlerror();
    return noWindow(std::string("cannot load the desktop front end: ") + (error ? error : file.string()),
                    "the desktop front end");
  }
  auto version = reinterpret_cast<const char* (*)()>(dlsym(module, kVersion));
  auto entry = reinterpret_cast<Entry>(dlsym(module, kEntry));
  if (!version || !entry)
    return noWindow(file.string() + " is not a desktop front end of toehold", "the desktop front end");
  // Checked before the entry call because RunOptions crosses the boundary as a raw pointer: both
  // sides must agree on its layout.
  if (std::strcmp(version(), TOEHOLD_VERSION) != 0)
    return noWindow(file.string() + " is version " + version() + ", this program " + TOEHOLD_VERSION,
                    "the desktop front end of its own version");
  const int code = entry(&options);
  if (code == kNoWindow) return capture ? std::optional<int>(1) : std::nullopt;
  return code;
}

}  // namespace th
