#pragma once
// Scenes and prefabs from JSON level files under one assets directory; the
// format is described in docs/level-files.md.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"

namespace th {

class AssetFiles;
class BuildList;

class JsonSceneSource : public SceneSource {
 public:
  explicit JsonSceneSource(std::filesystem::path assetsDir);
  ~JsonSceneSource() override;

  // Reads the build list, a path inside the assets directory (normally
  // build.json). False, with every problem logged naming the file, when it is
  // missing, wrong or outside the assets directory; the previous list (if
  // any) is kept then.
  bool LoadBuildList(const std::string& file = "build.json");

  int SceneCount() const override;
  // Path of a scene relative to the assets directory; empty if out of range.
  std::string ScenePath(int buildIndex) const;

  // Reads and checks the scene and every prefab it uses. Logs each error and
  // returns null if there is any; the world is not touched until the
  // returned step runs.
  std::function<void(World&)> Prepare(int buildIndex) override;
  // The same for a level file named by its path, outside the build list.
  std::function<void(World&)> PrepareFile(const std::string& path);

 private:
  struct AssetCache;

  std::unique_ptr<AssetFiles> files_;
  std::unique_ptr<BuildList> buildList_;
  std::string buildListFile_ = "build.json";
  // Templates already created, per world: each prefab exists once as an asset.
  std::shared_ptr<AssetCache> cache_;
};

}  // namespace th
