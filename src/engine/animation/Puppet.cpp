#include "platform/Puppet.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/TwoBoneIK.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "platform/CapsuleCollider.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Rigidbody.h"
#include "platform/Scene.h"
#include "platform/Transform.h"
#include "platform/TypeRegistry.h"

namespace th {

namespace {

enum class PuppetJoint { None, Cone, Hinge };

// One body per main bone; parents come first. Sizes are for a 1.8 m rig and
// scale with the rig's hips-to-head distance.
struct PuppetSpec {
  HumanBone bone;
  int parent;
  HumanBone end;  // the bone where this segment ends, or Count for none
  float extra;    // length past `end` (the hand, the foot, the head's top)
  float radius;
  float massShare;
  PuppetJoint joint;
  float swing, twist;  // cone limits, degrees
  bool arm;            // hinge bends like an elbow (else like a knee)
};

constexpr PuppetSpec kPuppetSpecs[] = {
    {HumanBone::Hips, -1, HumanBone::Spine, 0, 0.11f, 0.15f, PuppetJoint::None, 0, 0, false},
    {HumanBone::Chest, 0, HumanBone::Neck, 0, 0.13f, 0.30f, PuppetJoint::Cone, 30, 25, false},
    {HumanBone::Head, 1, HumanBone::Count, 0.22f, 0.10f, 0.08f, PuppetJoint::Cone, 45, 50, false},
    {HumanBone::LeftUpperArm, 1, HumanBone::LeftLowerArm, 0, 0.05f, 0.03f, PuppetJoint::Cone, 85, 70, true},
    {HumanBone::LeftLowerArm, 3, HumanBone::LeftHand, 0.08f, 0.045f, 0.02f, PuppetJoint::Hinge, 0, 0, true},
    {HumanBone::RightUpperArm, 1, HumanBone::RightLowerArm, 0, 0.05f, 0.03f, PuppetJoint::Cone, 85, 70, true},
    {HumanBone::RightLowerArm, 5, HumanBone::RightHand, 0.08f, 0.045f, 0.02f, PuppetJoint::Hinge, 0, 0, true},
    {HumanBone::LeftUpperLeg, 0, HumanBone::LeftLowerLeg, 0, 0.075f, 0.10f, PuppetJoint::Cone, 70, 30, false},
    {HumanBone::LeftLowerLeg, 7, HumanBone::LeftFoot, 0.04f, 0.06f, 0.05f, PuppetJoint::Hinge, 0, 0, false},
    {HumanBone::RightUpperLeg, 0, HumanBone::RightLowerLeg, 0, 0.075f, 0.10f, PuppetJoint::Cone, 70, 30, false},
    {HumanBone::RightLowerLeg, 9, HumanBone::RightFoot, 0.04f, 0.06f, 0.05f, PuppetJoint::Hinge, 0, 0, false},
};
constexpr int kPuppetBodyCount = static_cast<int>(sizeof(kPuppetSpecs) / sizeof(kPuppetSpecs[0]));
constexpr float kPuppetRigHeadHeight = 0.62f;  // hips to head of the 1.8 m default rig
constexpr float kPuppetHingeRange = 140;       // degrees an elbow or knee folds
// Per second: how fast muscles at full strength close the gap to the pose.
constexpr float kPuppetMuscleRate = 30;

btVector3 PuppetToBt(const Vec3& v) {
  return {v.x, v.y, v.z};
}
btQuaternion PuppetToBt(const Quat& q) {
  return {q.x, q.y, q.z, q.w};
}
btTransform PuppetPose(const Vec3& p, const Quat& q) {
  return btTransform(PuppetToBt(q), PuppetToBt(p));
}

std::string PuppetBodyName(HumanBone bone) {
  return std::string(HumanBoneName(bone)) + " Body";
}

}  // namespace

struct Puppet::Impl {
  struct Muscle {
    ObjectRef object;
    Ref<Rigidbody> body;
    Vec3 offsetPosition{0, 0, 0};  // body origin in the bone's frame
    Quat offsetRotation{1, 0, 0, 0};
    Vec3 targetPosition{0, 0, 0};
    Quat targetRotation{1, 0, 0, 0};
    Vec3 lastTargetPosition{0, 0, 0};  // the target a frame earlier
    bool haveTarget = false, haveLastTarget = false;
    std::unique_ptr<btTypedConstraint> joint;
    btRigidBody* jointA = nullptr;  // the bodies the joint was made for
    btRigidBody* jointB = nullptr;
    btTransform frameA, frameB;      // joint frames, in each body's own frame
    Vec3 restDirInParent{0, 1, 0};   // the segment's direction when the joint was made, parent's frame
    Vec3 foldAxisInParent{0, 0, 1};  // a hinge's fold axis, parent's frame
  };

  Muscle muscles[kPuppetBodyCount];
  bool built = false, failed = false;
  Ref<HumanoidRig> rig;
  float strength = 1;  // of full, fading when dead
  PuppetMode appliedMode = PuppetMode::Kinematic;
  bool modeApplied = false;

  ~Impl() { DropJoints(); }

  void DropJoints() {
    World* w = World::Current();
    PhysicsWorld* physics = w ? PhysicsWorld::Find(*w) : nullptr;
    for (Muscle& m : muscles) {
      if (m.joint && physics && physics->HasConstraint(*m.joint)) physics->RemoveConstraint(*m.joint);
      m.joint.reset();
    }
  }
};

Puppet::Puppet() : impl_(std::make_unique<Impl>()) {}
Puppet::~Puppet() = default;

void Puppet::Register() {
  TypeRegistry::Get()
      .Register<Puppet>()
      .Field("target", &Puppet::target)
      .Field("mass", &Puppet::mass)
      .Field("muscleWeight", &Puppet::muscleWeight)
      .Field("pinWeight", &Puppet::pinWeight)
      .EnumField("mode", &Puppet::mode_, {"Kinematic", "Active"})
      .EnumField("state", &Puppet::state_, {"Alive", "Dead"})
      .Field("killDuration", &Puppet::killDuration);
}

void Puppet::OnCreated() {
  AnimationSystem::Current().Add(AnimationSystem::Kind::Puppet, *this);
}

void Puppet::OnDestroyed() {
  if (World* w = World::Current())
    if (AnimationSystem* s = AnimationSystem::Find(*w)) s->Remove(AnimationSystem::Kind::Puppet, *this);
  impl_->DropJoints();
}

bool Puppet::HasBody(HumanBone bone) {
  return std::any_of(std::begin(kPuppetSpecs), std::end(kPuppetSpecs),
                     [bone](const PuppetSpec& s) { return s.bone == bone; });
}

float Puppet::muscleStrength() const {
  return state_ == PuppetState::Dead ? impl_->strength : 1.0f;
}

void Puppet::setState(PuppetState state) {
  if (state == state_) return;
  state_ = state;
  // Coming back to life restores the muscles at once; dying fades them from here.
  impl_->strength = 1;
}

void Puppet::setMode(PuppetMode mode) {
  mode_ = mode;
  // At once, so a push right after going active already counts.
  ApplyMode();
}

void Puppet::ApplyMode() {
  Impl& m = *impl_;
  if (!m.built || (m.modeApplied && m.appliedMode == mode_)) return;
  const bool kinematic = mode_ == PuppetMode::Kinematic;
  const float dt = World::Current()->time().delta;
  for (Impl::Muscle& mu : m.muscles) {
    Rigidbody* rb = mu.body.get();
    if (!rb) continue;
    rb->setKinematic(kinematic);
    // Leaving the animation, a body keeps the speed the animation last gave it.
    if (!kinematic && mu.haveLastTarget && dt > 0) rb->setVelocity((mu.targetPosition - mu.lastTargetPosition) / dt);
  }
  m.appliedMode = mode_;
  m.modeApplied = true;
}

Transform& Puppet::root() {
  GetBody(HumanBone::Hips);
  if (GameObject* o = impl_->muscles[0].object.get()) return o->transform();
  return transform();
}

Rigidbody* Puppet::GetBody(HumanBone bone) {
  Impl& m = *impl_;
  if (!m.built && !m.failed) {
    GameObject* t = target.get();
    GameObject& character = t ? *t : gameObject();
    HumanoidRig* rig = character.GetComponentInChildren<HumanoidRig>(true);
    Transform* hips = rig ? rig->GetBone(HumanBone::Hips) : nullptr;
    Transform* head = rig ? rig->GetBone(HumanBone::Head) : nullptr;
    bool complete = hips && head;
    for (const PuppetSpec& s : kPuppetSpecs) complete = complete && rig->GetBone(s.bone);
    if (!complete) {
      m.failed = true;
      Log::Error("puppet on '{}': '{}' has no complete humanoid rig (hips, chest, head, arms and legs); no ragdoll",
                 gameObject().name(), character.name());
      return nullptr;
    }
    m.rig = rig;
    const float scale = glm::length(head->position() - hips->position()) / kPuppetRigHeadHeight;
    float shareSum = 0;
    for (const PuppetSpec& s : kPuppetSpecs) shareSum += s.massShare;
    World& world = *World::Current();
    world.BeginCreationBatch();
    for (int i = 0; i < kPuppetBodyCount; ++i) {
      const PuppetSpec& s = kPuppetSpecs[i];
      Impl::Muscle& mu = m.muscles[i];
      Transform& bone = *rig->GetBone(s.bone);
      const std::string name = PuppetBodyName(s.bone);
      Transform* existing = transform().Find(name);
      if (existing && existing->gameObject().GetComponent<Rigidbody>()) {
        // A body made in the level: keep its shape, measure where it sits on the bone.
        GameObject& obj = existing->gameObject();
        mu.object = &obj;
        mu.body = obj.GetComponent<Rigidbody>();
        mu.offsetRotation = glm::inverse(bone.rotation()) * obj.transform().rotation();
        mu.offsetPosition = glm::inverse(bone.rotation()) * (obj.transform().position() - bone.position());
        continue;
      }
      Vec3 worldDir;
      float length;
      if (s.end != HumanBone::Count) {
        const Vec3 seg = rig->GetBone(s.end)->position() - bone.position();
        length = glm::length(seg);
        worldDir = length > 1e-5f ? seg / length : bone.up();
      } else {
        Transform* parentBone = bone.parent();
        const Vec3 seg = parentBone ? bone.position() - parentBone->position() : bone.up();
        worldDir = glm::length(seg) > 1e-5f ? glm::normalize(seg) : bone.up();
        length = 0;
      }
      length += s.extra * scale;
      const Vec3 localDir = glm::inverse(bone.rotation()) * worldDir;
      mu.offsetRotation = TwoBoneIK::FromTo(math::kUp, localDir);
      mu.offsetPosition = Vec3(0);

      GameObject& obj = world.CreateObject(name, &transform());
      obj.setTag(gameObject().tag());
      obj.setLayer(gameObject().layer());
      obj.transform().SetPositionAndRotation(bone.position(), bone.rotation() * mu.offsetRotation);
      auto* rb = obj.AddComponent<Rigidbody>();
      rb->setMass(std::max(0.01f, mass * s.massShare / shareSum));
      rb->setKinematic(mode_ == PuppetMode::Kinematic);
      auto* capsule = obj.AddComponent<CapsuleCollider>();
      const float radius = s.radius * scale;
      capsule->setRadius(radius);
      capsule->setHeight(std::max(length, 2 * radius));
      capsule->setCenter({0, length / 2, 0});
      mu.object = &obj;
      mu.body = rb;
    }
    m.built = true;
    m.appliedMode = mode_;
    m.modeApplied = true;
    world.EndCreationBatch();
  }
  if (!m.built) return nullptr;
  for (int i = 0; i < kPuppetBodyCount; ++i)
    if (kPuppetSpecs[i].bone == bone) return m.muscles[i].body.get();
  return nullptr;
}

namespace {

// Joint frames at the child bone, in each body's own frame: X along the child
// segment, Z (a hinge's axis) chosen so that folding turns B positively.
Vec3 PuppetJointFrames(const btTransform& poseA, const btTransform& poseB, const Vec3& at, const Vec3& along,
                       const Vec3& fold, btTransform& frameA, btTransform& frameB) {
  const Vec3 x = glm::normalize(along);
  Vec3 z = glm::cross(x, fold);
  if (glm::length(z) < 1e-4f) z = glm::cross(x, std::abs(x.y) < 0.9f ? math::kUp : math::kRight);
  z = glm::normalize(z);
  const Vec3 y = glm::cross(z, x);
  const btTransform world = PuppetPose(at, glm::quat_cast(glm::mat3(x, y, z)));
  frameA = poseA.inverse() * world;
  frameB = poseB.inverse() * world;
  return z;
}

float PuppetSignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
  return glm::degrees(std::atan2(glm::dot(glm::cross(from, to), axis), glm::dot(from, to)));
}

std::unique_ptr<btTypedConstraint> PuppetJointFromFrames(const PuppetSpec& s, btRigidBody& a, btRigidBody& b,
                                                         const btTransform& frameA, const btTransform& frameB) {
  if (s.joint == PuppetJoint::Hinge) {
    auto hinge = std::make_unique<btHingeConstraint>(a, b, frameA, frameB);
    // Bullet reads the hinge angle against B's turn, so folding counts negative.
    hinge->setLimit(glm::radians(-kPuppetHingeRange), glm::radians(2.0f));
    return hinge;
  }
  auto cone = std::make_unique<btConeTwistConstraint>(a, b, frameA, frameB);
  cone->setLimit(glm::radians(s.swing), glm::radians(s.swing), glm::radians(s.twist));
  return cone;
}

}  // namespace

void Puppet::Solve() {
  GetBody(HumanBone::Hips);
  Impl& m = *impl_;
  if (!m.built) return;
  HumanoidRig* rig = m.rig.get();
  if (!rig) return;
  World& world = *World::Current();
  const float dt = world.time().delta;
  PhysicsWorld& physics = PhysicsWorld::Of(world);

  if (state_ == PuppetState::Dead && m.strength > 0) {
    const float kill = killDuration;
    m.strength = kill > 0 ? std::max(0.0f, m.strength - dt / kill) : 0.0f;
  }

  // Where the animation (and IK) put each body this frame.
  for (int i = 0; i < kPuppetBodyCount; ++i) {
    Impl::Muscle& mu = m.muscles[i];
    Transform* bone = rig->GetBone(kPuppetSpecs[i].bone);
    if (!bone) continue;
    const Quat r = bone->rotation();
    mu.lastTargetPosition = mu.targetPosition;
    mu.haveLastTarget = mu.haveTarget;
    mu.haveTarget = true;
    mu.targetRotation = r * mu.offsetRotation;
    mu.targetPosition = bone->position() + r * mu.offsetPosition;
  }

  const bool kinematic = mode_ == PuppetMode::Kinematic;
  ApplyMode();

  // Joints, made once both bodies are in the simulation and again if a body left it.
  bool jointsWhole = true;
  for (int i = 1; i < kPuppetBodyCount && jointsWhole; ++i)
    jointsWhole = m.muscles[i].joint && physics.HasConstraint(*m.muscles[i].joint);
  if (!jointsWhole) physics.Sync();
  for (int i = 1; i < kPuppetBodyCount && !jointsWhole; ++i) {
    const PuppetSpec& s = kPuppetSpecs[i];
    Impl::Muscle& mu = m.muscles[i];
    Rigidbody* childRb = mu.body.get();
    Rigidbody* parentRb = m.muscles[s.parent].body.get();
    btRigidBody* a = parentRb ? physics.BodyOf(*parentRb) : nullptr;
    btRigidBody* b = childRb ? physics.BodyOf(*childRb) : nullptr;
    if (mu.joint && (!physics.HasConstraint(*mu.joint) || mu.jointA != a || mu.jointB != b)) {
      if (physics.HasConstraint(*mu.joint)) physics.RemoveConstraint(*mu.joint);
      mu.joint.reset();
    }
    if (mu.joint || !a || !b) continue;
    // The same bodies coming back keep their frames; new ones get frames from the pose now.
    if (mu.jointA != a || mu.jointB != b) {
      const Impl::Muscle& parent = m.muscles[s.parent];
      const Vec3 bend = rig->transform().rotation() * (s.arm ? TwoBoneIK::kArmBend : TwoBoneIK::kLegBend);
      // Frames from the posed targets: the bodies may still sit where they were made.
      // Elbows and knees fold the outer segment away from where the joint points.
      const Vec3 along = mu.targetRotation * math::kUp;
      const Vec3 foldAxis = PuppetJointFrames(PuppetPose(parent.targetPosition, parent.targetRotation),
                                              PuppetPose(mu.targetPosition, mu.targetRotation),
                                              rig->GetBone(s.bone)->position(), along, -bend, mu.frameA, mu.frameB);
      const Quat toParent = glm::inverse(parent.targetRotation);
      mu.restDirInParent = toParent * along;
      mu.foldAxisInParent = toParent * foldAxis;
    }
    mu.joint = PuppetJointFromFrames(s, *a, *b, mu.frameA, mu.frameB);
    mu.jointA = a;
    mu.jointB = b;
    physics.AddConstraint(*mu.joint, true);
  }

  if (kinematic) {
    for (Impl::Muscle& mu : m.muscles) {
      GameObject* o = mu.object.get();
      if (!o) continue;
      o->transform().SetPositionAndRotation(mu.targetPosition, mu.targetRotation);
    }
    return;
  }

  // The muscles aim only for what the joints allow, so they never fight a limit.
  for (int i = 1; i < kPuppetBodyCount; ++i) {
    const PuppetSpec& s = kPuppetSpecs[i];
    Impl::Muscle& mu = m.muscles[i];
    if (!mu.joint) continue;
    const Quat parentRotation = m.muscles[s.parent].targetRotation;
    const Vec3 dir = mu.targetRotation * math::kUp;
    if (s.joint == PuppetJoint::Hinge) {
      const Vec3 axis = parentRotation * mu.foldAxisInParent;
      const float fold = PuppetSignedAngle(parentRotation * math::kUp, dir, axis);
      const float clamped = std::clamp(fold, 0.0f, kPuppetHingeRange);
      if (clamped != fold) mu.targetRotation = math::AngleAxis(clamped - fold, axis) * mu.targetRotation;
    } else {
      const Vec3 rest = parentRotation * mu.restDirInParent;
      const Vec3 across = glm::cross(rest, dir);
      const float swing = glm::degrees(std::atan2(glm::length(across), glm::dot(rest, dir)));
      if (swing > s.swing && glm::length(across) > 1e-6f)
        mu.targetRotation = math::AngleAxis(s.swing - swing, across) * mu.targetRotation;
    }
  }

  // Active: muscles steer the bodies' velocities toward the pose, then the rig
  // shows the bodies (the hips by position and turn, the rest by turn).
  const float strength = muscleStrength();
  const float turn = std::clamp(muscleWeight, 0.0f, 1.0f) * strength;
  const float pin = std::clamp(pinWeight, 0.0f, 1.0f) * strength;
  const float blend = std::clamp(kPuppetMuscleRate * dt, 0.0f, 1.0f);
  for (Impl::Muscle& mu : m.muscles) {
    GameObject* o = mu.object.get();
    Rigidbody* rb = mu.body.get();
    if (!o || !rb || dt <= 0 || (turn <= 0 && pin <= 0)) continue;
    const Transform& t = o->transform();
    if (turn > 0) {
      Quat err = mu.targetRotation * glm::inverse(t.rotation());
      if (err.w < 0) err = -err;
      const float angle = 2.0f * std::acos(std::clamp(err.w, -1.0f, 1.0f));
      const Vec3 axis =
          glm::length(Vec3(err.x, err.y, err.z)) > 1e-6f ? glm::normalize(Vec3(err.x, err.y, err.z)) : Vec3(0);
      const Vec3 wanted = glm::degrees(axis * (angle / dt));
      const Vec3 now = rb->angularVelocity();
      rb->setAngularVelocity(now + (wanted - now) * (blend * turn));
    }
    if (pin > 0) {
      const Vec3 wanted = (mu.targetPosition - t.position()) / dt;
      const Vec3 now = rb->velocity();
      rb->setVelocity(now + (wanted - now) * (blend * pin));
    }
  }
  for (int i = 0; i < kPuppetBodyCount; ++i) {
    Impl::Muscle& mu = m.muscles[i];
    GameObject* o = mu.object.get();
    Transform* bone = rig->GetBone(kPuppetSpecs[i].bone);
    if (!o || !bone) continue;
    const Quat boneRotation = o->transform().rotation() * glm::inverse(mu.offsetRotation);
    if (i == 0) bone->setPosition(o->transform().position() - boneRotation * mu.offsetPosition);
    bone->setRotation(boneRotation);
  }
}

}  // namespace th
