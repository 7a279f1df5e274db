#pragma once
// Checks a scene file and every prefab it uses against the type registry and
// flattens them into plans. Nothing here touches a world, so a scene with
// errors leaves the running game as it was.
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/files/ScenePlan.h"

namespace th {

class AssetFiles;

class SceneFileCompiler {
 public:
  explicit SceneFileCompiler(const AssetFiles& files);
  ~SceneFileCompiler();
  SceneFileCompiler(const SceneFileCompiler&) = delete;
  SceneFileCompiler& operator=(const SceneFileCompiler&) = delete;

  // Checks a scene (a normalized path) and every prefab it needs, as an
  // instance or as a template. Every error found is in errors(); false if any.
  bool Compile(const std::string& scenePath);

  const ScenePlan& scene() const { return *scene_; }
  // Prefabs referred to as templates ("prefab:path"); PlanRef::asset indexes these.
  const std::vector<std::string>& assetPaths() const { return assetPaths_; }
  const ScenePlan& asset(size_t i) const { return *assetPlans_[i]; }
  const std::vector<std::string>& errors() const { return errors_; }

 private:
  struct FileEntry;
  struct Work;

  std::shared_ptr<ScenePlan> CompileFile(const std::string& path, const std::string& referrer);
  bool CheckPrefabRoot(const std::string& path, const ScenePlan& plan);
  void ReadObjects(Work& w, const nlohmann::ordered_json& list);
  void ReadObject(Work& w, const nlohmann::ordered_json& entry, const std::string& id, const std::string& ctx);
  void ReadInstance(Work& w, const nlohmann::ordered_json& entry, const std::string& id, const std::string& ctx);
  void ReadTransform(const nlohmann::ordered_json& value, PlanObject& obj, const std::string& ctx);
  void ReadHeader(const nlohmann::ordered_json& entry, PlanObject& obj, const std::string& ctx);
  void ReadComponents(Work& w, const nlohmann::ordered_json& list, PlanObject& obj, const std::string& ctx);
  void ReadFields(const nlohmann::ordered_json& fields, PlanComponent& comp, const std::string& ctx);
  void ApplyOverrides(Work& w, const nlohmann::ordered_json& overrides, const ScenePlan& inner, int offset,
                      const std::string& ctx);
  void ResolveParents(Work& w);
  void ResolveReferences(Work& w);
  bool ResolveRef(Work& w, PlanRef& ref, const FieldInfo& field, std::string& error);
  int AssetIndex(const std::string& path, const std::string& referrer);
  void ResolveAssetComponents(ScenePlan& plan);
  void CheckRequired(const ScenePlan& plan);
  std::string ObjectContext(const ScenePlan& plan, int index) const;
  void Error(std::string message) { errors_.push_back(std::move(message)); }

  const AssetFiles& files_;
  std::unordered_map<std::string, std::unique_ptr<FileEntry>> cache_;
  std::vector<std::string> stack_;  // files being compiled, outermost first
  std::shared_ptr<ScenePlan> scene_;
  std::vector<std::string> assetPaths_;
  std::vector<std::string> assetReferrers_;
  std::vector<std::shared_ptr<ScenePlan>> assetPlans_;
  std::vector<std::string> errors_;
};

}  // namespace th
