#pragma once
// A game fixture whose assets folder is a temporary one with the shipped
// prefabs, animators, rigs, materials, textures and UI images linked in: a test writes only its
// own scene and build list, and plays them with the real assets.
#include <filesystem>
#include <string>

#include "platform/Assets.h"
#include "support/GameFixture.h"
#include "support/TestTempDir.h"

namespace th::test {

class ShippedAssetsFixture : public GameFixture {
 protected:
  ShippedAssetsFixture() {
    for (const char* dir : {"prefabs", "animators", "rigs", "materials", "textures", "ui"})
      std::filesystem::create_directory_symlink(std::filesystem::path(TOEHOLD_ASSETS_DIR) / dir, assets / dir);
    std::filesystem::create_directories(assets / "scenes");
    oldRoot_ = Assets::Root();
    Assets::SetRoot(assets.path().string());
  }
  ~ShippedAssetsFixture() override { Assets::SetRoot(oldRoot_); }

  TestTempDir assets;

 private:
  std::string oldRoot_;
};

}  // namespace th::test
