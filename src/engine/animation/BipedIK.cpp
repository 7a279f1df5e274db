/*
 * Pulls the hands and feet of a humanoid rig toward four effectors with a two-bone solve per limb,
 * then runs the post-solve callbacks. Solver::Update gets its bones through FindRig, which looks
 * the rig up when first needed and keeps it in a field. A callback may add or remove entries, or
 * call Update again up to a fixed depth, so removal just empties an entry and IKCallbackList::Run
 * erases the empty ones once its loop is done.
 */
#include "platform/BipedIK.h"

#include <algorithm>

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/TwoBoneIK.h"
#include "engine/core/World.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Transform.h"
#include "platform/TypeRegistry.h"

namespace th {

namespace {
// A post-solve callback that re-solves is expected once; this stops a loop.
constexpr int kBipedMaxSolveDepth = 4;

struct BipedLimb {
  HumanBone upper, lower, end;
};
// Update indexes this table together with its effector and bend arrays, so all three must keep the
// order left arm, right arm, left leg, right leg.
constexpr BipedLimb kBipedLimbs[4] = {
    {HumanBone::LeftUpperArm, HumanBone::LeftLowerArm, HumanBone::LeftHand},
    {HumanBone::RightUpperArm, HumanBone::RightLowerArm, HumanBone::RightHand},
    {HumanBone::LeftUpperLeg, HumanBone::LeftLowerLeg, HumanBone::LeftFoot},
    {HumanBone::RightUpperLeg, HumanBone::RightLowerLeg, HumanBone::RightFoot},
};
}  // namespace

// ---- callbacks ----

IKCallbackList::Id IKCallbackList::Add(std::function<void()> callback) {
  entries_.push_back({nextId_, std::move(callback)});
  return nextId_++;
}

void IKCallbackList::Remove(Id id) {
  for (Entry& e : entries_)
    if (e.id == id) e.callback = nullptr;  // emptied, not erased: Run may be iterating
}

void IKCallbackList::Clear() {
  for (Entry& e : entries_) e.callback = nullptr;
}

size_t IKCallbackList::size() const {
  return static_cast<size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.callback; }));
}

void IKCallbackList::Run() {
  // Callbacks added meanwhile wait for the next run.
  const size_t n = entries_.size();
  // A callback that solves again runs this list again, and that inner run erases emptied entries.
  // The second bound keeps the index valid if the list has shrunk meanwhile.
  for (size_t i = 0; i < n && i < entries_.size(); ++i) {
    if (!entries_[i].callback) continue;
    std::function<void()> cb = entries_[i].callback;  // survives its own removal
    cb();
  }
  std::erase_if(entries_, [](const Entry& e) { return !e.callback; });
}

// ---- component ----

void BipedIK::Register() {
  TypeRegistry::Get().Register<BipedIK>().Field("rig", &BipedIK::rig);
}

void BipedIK::OnCreated() {
  AnimationSystem::Current().Add(AnimationSystem::Kind::BipedIK, *this);
}

void BipedIK::OnDestroyed() {
  if (World* w = World::Current())
    if (AnimationSystem* s = AnimationSystem::Find(*w)) s->Remove(AnimationSystem::Kind::BipedIK, *this);
}

HumanoidRig* BipedIK::FindRig() {
  // A rig set through the field wins; the search happens only while the reference resolves to
  // nothing.
  if (HumanoidRig* r = rig.get()) return r;
  rig = gameObject().GetComponentInChildren<HumanoidRig>(true);
  return rig.get();
}

Transform* BipedIK::Solver::ArmParent(bool left) const {
  HumanoidRig* r = owner_.FindRig();
  return r ? r->GetBone(left ? HumanBone::LeftShoulder : HumanBone::RightShoulder) : nullptr;
}

void BipedIK::Solver::Update() {
  if (depth_ >= kBipedMaxSolveDepth) {
    Log::Error("biped IK on '{}': post-solve callbacks keep solving again; stopped at {} nested solves",
               owner_.gameObject().name(), kBipedMaxSolveDepth);
    return;
  }
  HumanoidRig* r = owner_.FindRig();
  const float overall = std::clamp(IKPositionWeight, 0.0f, 1.0f);
  if (r && overall > 0) {
    const IKEffector* effectors[4] = {&leftHandEffector, &rightHandEffector, &leftFootEffector, &rightFootEffector};
    const Vec3 bends[4] = {leftArmBend, rightArmBend, leftLegBend, rightLegBend};
    const Quat rootRotation = r->transform().rotation();
    for (int i = 0; i < 4; ++i) {
      const IKEffector& e = *effectors[i];
      // The overall weight scales each limb's own: 0.5 overall and 0.8 on a hand give 0.4.
      const float pw = std::clamp(e.positionWeight, 0.0f, 1.0f) * overall;
      const float rw = std::clamp(e.rotationWeight, 0.0f, 1.0f) * overall;
      if (pw <= 0 && rw <= 0) continue;
      Transform* upper = r->GetBone(kBipedLimbs[i].upper);
      Transform* lower = r->GetBone(kBipedLimbs[i].lower);
      Transform* end = r->GetBone(kBipedLimbs[i].end);
      if (!upper || !lower || !end) continue;
      if (pw > 0) {
        const Vec3 hint =
            TwoBoneIK::BendHint(upper->position(), lower->position(), end->position(), rootRotation * bends[i]);
        // A partial weight moves the goal, not the result: at 0.25 the limb is solved for a point
        // a quarter of the way from its present end to the effector.
        TwoBoneIK::Solve(*upper, *lower, *end, math::Lerp(end->position(), e.position, pw), hint);
      }
      // Set after the position solve, so the blend starts from the rotation the solve left on the
      // end bone.
      if (rw > 0) end->setRotation(glm::slerp(end->rotation(), e.rotation, rw));
    }
  }
  // Raised only around the callbacks, so an Update called from one sees 1, and one nested in that
  // sees 2. The callbacks run even without a rig or at zero weight.
  ++depth_;
  OnPostUpdate.Run();
  --depth_;
}

}  // namespace th
