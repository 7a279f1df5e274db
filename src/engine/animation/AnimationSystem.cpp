/*
 * Keeps the animation components of each world and runs them in two stages of its frame.
 * RunAnimation undoes the last IK changes, advances the animators and records the guarded bones;
 * RunIK runs the pose modifiers and records the bones again. The difference between the two
 * records tells the next RunAnimation what to undo, so the stages have to alternate in that order.
 * Systems are found through a process-wide table, keyed by world address.
 */
#include "engine/animation/AnimationSystem.h"

#include <algorithm>
#include <utility>

#include "engine/core/World.h"
#include "platform/AimConstraint.h"
#include "platform/Animator.h"
#include "platform/BipedIK.h"
#include "platform/GameObject.h"
#include "platform/HandPoser.h"
#include "platform/HumanoidRig.h"
#include "platform/Puppet.h"
#include "platform/Transform.h"

namespace th {

namespace {
struct AnimSystemEntry {
  World* world;
  std::weak_ptr<AnimationSystem> system;
};
std::vector<AnimSystemEntry>& AnimSystemRegistry() {
  static std::vector<AnimSystemEntry> entries;
  return entries;
}
}  // namespace

AnimationSystem* AnimationSystem::Find(World& world) {
  auto& entries = AnimSystemRegistry();
  // A new world may sit at the address of a dead one. The lock fails for the old entry, and the
  // search goes on to a live one.
  for (auto& e : entries)
    if (e.world == &world)
      if (auto s = e.system.lock()) return s.get();
  return nullptr;
}

AnimationSystem& AnimationSystem::For(World& world) {
  if (AnimationSystem* s = Find(world)) return *s;
  auto& entries = AnimSystemRegistry();
  // A dead world's system went with its hooks; its slot can go too.
  std::erase_if(entries, [](const AnimSystemEntry& e) { return e.system.expired(); });
  // The world's stage hooks own the system, so it lives exactly as long as the world.
  auto system = std::make_shared<AnimationSystem>(world);
  world.AddStageHook(FrameStage::Animation, [system](float delta) { system->RunAnimation(delta); });
  world.AddStageHook(FrameStage::IKSolve, [system](float) { system->RunIK(); });
  // Held weakly, as the table must not keep a system alive after its world.
  entries.push_back({&world, system});
  return *system;
}

AnimationSystem& AnimationSystem::Current() {
  // Needs a current world.
  return For(*World::Current());
}

AnimationSystem::AnimationSystem(World& world) : world_(world) {}

void AnimationSystem::Add(Kind kind, Component& c) {
  auto& list = members_[static_cast<int>(kind)];
  const ComponentRefBase ref(&c);
  // Joining twice has no effect, so a component runs once per pass.
  if (std::find(list.begin(), list.end(), ref) == list.end()) list.push_back(ref);
  if (kind == Kind::Rig) guardDirty_ = true;
}

void AnimationSystem::Remove(Kind kind, Component& c) {
  auto& list = members_[static_cast<int>(kind)];
  const ComponentRefBase ref(&c);
  list.erase(std::remove(list.begin(), list.end(), ref), list.end());
  if (kind == Kind::Rig) guardDirty_ = true;
}

// Feeds two lists: extraGuards_ survives a rebuild, while the entry added to guarded_ covers a
// pass that is already beyond CapturePre.
void AnimationSystem::Guard(Transform& t) {
  const ObjectRef ref(&t.gameObject());
  if (std::find(extraGuards_.begin(), extraGuards_.end(), ref) != extraGuards_.end()) return;
  extraGuards_.push_back(ref);
  guardDirty_ = true;
  // Joining mid-pass: its value now is the one to put back.
  guarded_.push_back(Guarded{ref, t.localRotation(), {}, t.localPosition(), {}, true});
}

// The result refers to one buffer per kind, so it holds only until the next call for the same
// kind. Components that are disabled, inactive or being destroyed are left out.
const std::vector<Component*>& AnimationSystem::Live(Kind kind) {
  // A copy: components may join or leave while others run. Its buffer is
  // kept, so a frame allocates nothing here.
  std::vector<Component*>& out = live_[static_cast<int>(kind)];
  out.clear();
  for (const ComponentRefBase& ref : members_[static_cast<int>(kind)])
    if (Component* c = ref.getBase(); c && !c->destroying() && c->isActiveAndEnabled()) out.push_back(c);
  return out;
}

void AnimationSystem::RebuildGuarded() {
  guardDirty_ = false;
  std::vector<ObjectRef> objects;
  for (const ComponentRefBase& ref : members_[static_cast<int>(Kind::Rig)]) {
    auto* rig = static_cast<HumanoidRig*>(ref.getBase());
    if (!rig) continue;
    for (int i = 0; i < kHumanBoneCount; ++i)
      if (Transform* t = rig->GetBone(static_cast<HumanBone>(i))) objects.emplace_back(&t->gameObject());
  }
  std::erase_if(extraGuards_, [](const ObjectRef& r) { return !r; });
  for (const ObjectRef& r : extraGuards_)
    if (std::find(objects.begin(), objects.end(), r) == objects.end()) objects.push_back(r);
  guarded_.clear();
  for (const ObjectRef& r : objects) guarded_.push_back(Guarded{r, {}, {}, {}, {}, false});
}

void AnimationSystem::CapturePre() {
  for (Guarded& g : guarded_) {
    GameObject* o = g.object.get();
    g.captured = o != nullptr;
    if (!o) continue;
    g.preRotation = o->transform().localRotation();
    g.prePosition = o->transform().localPosition();
  }
}

void AnimationSystem::CapturePost() {
  for (Guarded& g : guarded_) {
    GameObject* o = g.object.get();
    // A bone that vanished during the pass has no pose to record and nothing to undo.
    if (!g.captured || !o) {
      g.captured = false;
      continue;
    }
    g.postRotation = o->transform().localRotation();
    g.postPosition = o->transform().localPosition();
  }
}

void AnimationSystem::RestoreGuarded() {
  for (Guarded& g : guarded_) {
    if (!g.captured) continue;
    // Cleared first, so a capture is undone at most once.
    g.captured = false;
    GameObject* o = g.object.get();
    if (!o) continue;
    Transform& t = o->transform();
    // Only undo our own change: a bone someone moved since keeps their value.
    if (g.postRotation != g.preRotation && t.localRotation() == g.postRotation) t.setLocalRotation(g.preRotation);
    // Rotation and position are judged apart: a bone that IK only turned gets its rotation back,
    // and its position is not written.
    if (g.postPosition != g.prePosition && t.localPosition() == g.postPosition) t.setLocalPosition(g.prePosition);
  }
}

void AnimationSystem::RunAnimation(float delta) {
  RestoreGuarded();
  for (Component* c : Live(Kind::Animator)) {
    // An earlier animator's event may have removed this one.
    if (c->destroying() || !c->isActiveAndEnabled()) continue;
    static_cast<Animator*>(c)->Advance(delta);
  }
  // Has to follow RestoreGuarded, since a rebuild throws away the captured poses, and precede
  // CapturePre, which fills the new entries.
  if (guardDirty_) RebuildGuarded();
  CapturePre();
}

void AnimationSystem::RunIK() {
  for (Component* c : Live(Kind::Animator)) static_cast<Animator*>(c)->SolveGoals();
  for (Component* c : Live(Kind::BipedIK)) static_cast<BipedIK*>(c)->solver.Update();
  for (Component* c : Live(Kind::Aim)) static_cast<AimConstraint*>(c)->Solve();
  for (Component* c : Live(Kind::HandPoser)) static_cast<HandPoser*>(c)->Solve();
  for (Component* c : Live(Kind::Puppet)) static_cast<Puppet*>(c)->Solve();
  // Taken after the last modifier, so the post values hold the sum of all their changes.
  CapturePost();
}

}  // namespace th
