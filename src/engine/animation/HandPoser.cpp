/*
 * Poses the bones below this component after a second hierarchy by blending local rotations;
 * positions are left alone. Solve pairs the bones by name when the pose root changes and keeps the
 * pairs in two parallel lists, which later calls reuse.
 */
#include "platform/HandPoser.h"

#include <algorithm>
#include <string_view>

#include "engine/animation/AnimationSystem.h"
#include "engine/core/World.h"
#include "platform/GameObject.h"
#include "platform/Transform.h"
#include "platform/TypeRegistry.h"

namespace th {

namespace {
// Lets one pose hand serve both sides: "LeftIndexDistal" and "RightIndexDistal" both become
// "IndexDistal".
std::string_view PoserSideless(std::string_view name) {
  if (name.starts_with("Left")) return name.substr(4);
  if (name.starts_with("Right")) return name.substr(5);
  return name;
}

// Depth first, each parent before its children; the root itself is not collected.
void PoserCollect(const Transform& root, std::vector<Transform*>& out) {
  for (Transform* c : root.children()) {
    out.push_back(c);
    PoserCollect(*c, out);
  }
}
}  // namespace

void HandPoser::Register() {
  TypeRegistry::Get().Register<HandPoser>().Field("poseRoot", &HandPoser::poseRoot).Field("weight", &HandPoser::weight);
}

void HandPoser::OnCreated() {
  AnimationSystem::Current().Add(AnimationSystem::Kind::HandPoser, *this);
}

void HandPoser::OnDestroyed() {
  if (World* w = World::Current())
    if (AnimationSystem* s = AnimationSystem::Find(*w)) s->Remove(AnimationSystem::Kind::HandPoser, *this);
}

void HandPoser::setPoseRoot(Transform* root) {
  poseRoot = root ? ObjectRef(&root->gameObject()) : ObjectRef();
}

void HandPoser::Solve() {
  GameObject* root = poseRoot.get();
  const float w = std::clamp(weight, 0.0f, 1.0f);
  if (!root || w <= 0) return;
  // While the pose root stays the same the pairs are kept, so bones added under either hierarchy
  // later are not picked up.
  if (!(mappedRoot_ == poseRoot)) {
    // Pair the bones once per pose root, by name.
    mappedRoot_ = poseRoot;
    fingers_.clear();
    poses_.clear();
    std::vector<Transform*> mine, theirs;
    PoserCollect(transform(), mine);
    PoserCollect(root->transform(), theirs);
    for (Transform* f : mine) {
      const std::string_view key = PoserSideless(f->gameObject().name());
      // If several pose bones share a key, the first in depth-first order is taken. A bone without
      // a match gets no pair and keeps its rotation.
      auto it = std::find_if(theirs.begin(), theirs.end(),
                             [&](Transform* p) { return PoserSideless(p->gameObject().name()) == key; });
      if (it == theirs.end()) continue;
      fingers_.emplace_back(&f->gameObject());
      poses_.emplace_back(&(*it)->gameObject());
      // Fingers outside a rig are put back before the next animation step too.
      AnimationSystem::Current().Guard(*f);
    }
  }
  for (size_t i = 0; i < fingers_.size(); ++i) {
    GameObject* f = fingers_[i].get();
    GameObject* p = poses_[i].get();
    // Skips just this pair if one of its objects no longer resolves; the indices of the others
    // stay aligned.
    if (!f || !p) continue;
    Transform& t = f->transform();
    t.setLocalRotation(w >= 1 ? p->transform().localRotation()
                              : glm::slerp(t.localRotation(), p->transform().localRotation(), w));
  }
}

}  // namespace th
