#include "engine/files/JsonSceneSource.h"

#include <algorithm>
#include <map>
#include <utility>

#include "engine/files/AssetFiles.h"
#include "engine/files/BuildList.h"
#include "engine/files/SceneCreator.h"
#include "engine/files/SceneFileCompiler.h"
#include "platform/Log.h"

namespace th {

namespace {

// A broken file can hold thousands of the same mistake; the first ones tell
// the story, the rest only flood the log.
constexpr size_t kJssLoggedErrorsMax = 50;

void JssLogErrors(const std::vector<std::string>& errors, const std::string& file) {
  const size_t shown = std::min(errors.size(), kJssLoggedErrorsMax);
  for (size_t i = 0; i < shown; ++i) Log::Error(errors[i]);
  if (errors.size() > shown) Log::Error("{}: {} more errors not shown", file, errors.size() - shown);
}

}  // namespace

struct JsonSceneSource::AssetCache {
  struct Entry {
    Handle handle;
    std::string name;
  };
  // A world's templates by prefab path. Checked on use, so a template
  // destroyed by hand (or a new world at an old address) gets a fresh one.
  std::map<std::pair<const World*, std::string>, Entry> templates;

  GameObject* Find(World& world, const std::string& path) const {
    auto it = templates.find({&world, path});
    if (it == templates.end()) return nullptr;
    GameObject* obj = world.Resolve(it->second.handle);
    if (!obj || obj->name() != it->second.name || obj->transform().parent()) return nullptr;
    for (GameObject* root : world.Roots())
      if (root == obj) return nullptr;  // a scene object, so not our template
    return obj;
  }
};

JsonSceneSource::JsonSceneSource(std::filesystem::path assetsDir)
    : files_(std::make_unique<AssetFiles>(std::move(assetsDir))),
      buildList_(std::make_unique<BuildList>()),
      cache_(std::make_shared<AssetCache>()) {}

JsonSceneSource::~JsonSceneSource() = default;

bool JsonSceneSource::LoadBuildList(const std::string& file) {
  std::string normal, error;
  if (!files_->Normalize(file, normal, error)) {
    Log::Error("build list: {}", error);
    return false;
  }
  std::vector<std::string> errors;
  if (buildList_->Load(*files_, normal, errors)) {
    buildListFile_ = normal;
    return true;
  }
  JssLogErrors(errors, normal);
  return false;
}

int JsonSceneSource::SceneCount() const {
  return buildList_->size();
}

std::string JsonSceneSource::ScenePath(int buildIndex) const {
  if (buildIndex < 0 || buildIndex >= buildList_->size()) return {};
  return buildList_->scene(buildIndex);
}

std::function<void(World&)> JsonSceneSource::Prepare(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= buildList_->size()) {
    Log::Error("{}: no scene with build index {} (the build has {})", buildListFile_, buildIndex, buildList_->size());
    return nullptr;
  }
  return PrepareFile(buildList_->scene(buildIndex));
}

std::function<void(World&)> JsonSceneSource::PrepareFile(const std::string& path) {
  std::string normal, error;
  if (!files_->Normalize(path, normal, error)) {
    Log::Error("cannot load scene: {}", error);
    return nullptr;
  }
  auto compiler = std::make_shared<SceneFileCompiler>(*files_);
  if (!compiler->Compile(normal)) {
    JssLogErrors(compiler->errors(), normal);
    Log::Error("{}: not loaded: {} error{}", normal, compiler->errors().size(),
               compiler->errors().size() == 1 ? "" : "s");
    return nullptr;
  }
  // The compiler holds the plans; the step keeps it (not the source) alive.
  return [compiler, cache = cache_](World& world) {
    const size_t count = compiler->assetPaths().size();
    std::vector<const ScenePlan*> plans(count);
    std::vector<GameObject*> assets(count, nullptr);
    for (size_t i = 0; i < count; ++i) {
      plans[i] = &compiler->asset(i);
      assets[i] = cache->Find(world, compiler->assetPaths()[i]);
    }
    SceneCreator::Create(world, compiler->scene(), plans, assets);
    for (size_t i = 0; i < count; ++i)
      cache->templates[{&world, compiler->assetPaths()[i]}] = {assets[i]->handle(), assets[i]->name()};
  };
}

}  // namespace th
