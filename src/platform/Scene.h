#pragma once
// The scene graph as game code sees it: creation, destruction, lookups and
// scene loads. All calls act on the current world.
#include <string>
#include <string_view>
#include <vector>

#include "platform/GameObject.h"

namespace th::Scene {

GameObject& CreateObject(std::string name, Transform* parent = nullptr);
// Deep copy of a template with its components; references inside the copy
// point into the copy.
GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
GameObject& Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                        Transform* parent = nullptr);
// Deferred to the end of the frame; children go with their parent.
void Destroy(GameObject& obj);
void Destroy(Component& component);
void DontDestroyOnLoad(GameObject& obj);

// First active object with this name in the scene, or null.
GameObject* FindObject(std::string_view name);
std::vector<GameObject*> FindObjectsWithTag(std::string_view tag);

// Every live component of the scene in creation order, active or not;
// the typed lookups below filter it.
const std::vector<Component*>& AllComponents();

template <class T>
T* FindFirst() {
  for (Component* c : AllComponents())
    if (auto* t = dynamic_cast<T*>(c); t && c->isActiveAndEnabled()) return t;
  return nullptr;
}
template <class T>
std::vector<T*> FindAll() {
  std::vector<T*> out;
  for (Component* c : AllComponents())
    if (auto* t = dynamic_cast<T*>(c); t && c->isActiveAndEnabled()) out.push_back(t);
  return out;
}

// Scene management by build index; the load happens at the end of the frame.
int SceneCount();
int ActiveSceneIndex();
void LoadScene(int buildIndex);

}  // namespace th::Scene
