#pragma once
// Where the binary's companions are: the shipped assets and the desktop
// front end's module. Found from the binary's own location, so an installed
// copy and a build tree both run without flags:
//
//   installed   <prefix>/bin/toehold
//               <prefix>/share/toehold/            the assets
//               <prefix>/lib/toehold/toehold-desktop.so
//   build tree  <build>/toehold
//               <build>/assets -> the source tree's assets
//               <build>/toehold-desktop.so
#include <filesystem>

namespace th::InstallLayout {

inline constexpr const char* kAssetsBesideBinary[] = {"../share/toehold", "assets"};
inline constexpr const char* kModuleBesideBinary[] = {"../lib/toehold/toehold-desktop.so", "toehold-desktop.so"};

// The folder holding the running program (from /proc/self/exe); empty when
// the system does not say.
std::filesystem::path ExecutableDir();
// The first of kAssetsBesideBinary under `binDir` that holds a build.json;
// empty when none does.
std::filesystem::path AssetsFor(const std::filesystem::path& binDir);
// The first of kModuleBesideBinary under `binDir` that exists; empty when none does.
std::filesystem::path DesktopModuleFor(const std::filesystem::path& binDir);

}  // namespace th::InstallLayout
