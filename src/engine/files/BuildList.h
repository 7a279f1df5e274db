#pragma once
// The scenes of the build, by build index: index 0 is the loader scene.
#include <string>
#include <vector>

namespace th {

class AssetFiles;

class BuildList {
 public:
  // Reads `file` (normally "build.json"): {"scenes": ["scenes/loader.json", ...]}.
  // Every problem is appended to errors; the list is replaced only on success.
  bool Load(const AssetFiles& files, const std::string& file, std::vector<std::string>& errors);

  int size() const { return static_cast<int>(scenes_.size()); }
  // Normalized path of a scene, relative to the assets directory.
  const std::string& scene(int buildIndex) const { return scenes_[static_cast<size_t>(buildIndex)]; }
  const std::vector<std::string>& scenes() const { return scenes_; }

 private:
  std::vector<std::string> scenes_;
};

}  // namespace th
