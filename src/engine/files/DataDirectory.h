#pragma once
// Where per-user data (the store) lives: the app's --data-dir when given,
// else $XDG_DATA_HOME/toehold, else $HOME/.local/share/toehold.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace th::DataDirectory {

// The choice alone, from explicit values; empty or null means unset. A
// relative XDG_DATA_HOME is ignored, as the XDG rules say. Returns an empty
// path and sets `error` when nothing is set.
std::filesystem::path Choose(std::string_view overrideDir, const char* xdgDataHome, const char* home,
                             std::string& error);

// Creates `dir` (and its parents) when missing. False with `error` set when
// that fails or `dir` exists as something other than a directory.
bool Ensure(const std::filesystem::path& dir, std::string& error);

// Choose from the environment, then Ensure. Logs the reason and returns
// nothing on failure.
std::optional<std::filesystem::path> Resolve(std::string_view overrideDir);

}  // namespace th::DataDirectory
