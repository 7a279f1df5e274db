#pragma once
// Turns checked plans into objects of a world. Cannot fail: every check was
// made when the plans were compiled.
#include <vector>

#include "engine/files/ScenePlan.h"

namespace th {

class World;
class GameObject;

class SceneCreator {
 public:
  // Creates the scene's objects, and each template whose slot in `assets` is
  // null (filling the slot with the template's root). Component hooks run
  // once everything is created and every field is written.
  static void Create(World& world, const ScenePlan& scene, const std::vector<const ScenePlan*>& assetPlans,
                     std::vector<GameObject*>& assets);
};

}  // namespace th
