/*
 * Binds the named bones below an object to HumanBone values and remembers their rest pose. The
 * bones may already be in the hierarchy or be created from a RigDescription, which is built in
 * code or read from JSON. They have to exist before Rebind runs, since it searches by name and
 * fills three arrays indexed by bone. The getters read those arrays, binding first if that has not
 * happened yet.
 */
#include "platform/HumanoidRig.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>
#include <unordered_set>

#include "engine/animation/AnimationSystem.h"
#include "engine/core/World.h"
#include "engine/files/JsonAsset.h"
#include "platform/Assets.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Transform.h"
#include "platform/TypeRegistry.h"

namespace th {

namespace {

// Indexed by the value of HumanBone, so the order must match that enum. Rebind also searches for
// objects by these exact names, so changing one unbinds the rigs that use it.
constexpr const char* kHumanBoneNames[kHumanBoneCount] = {
    "Hips",
    "Spine",
    "Chest",
    "Neck",
    "Head",
    "LeftShoulder",
    "LeftUpperArm",
    "LeftLowerArm",
    "LeftHand",
    "RightShoulder",
    "RightUpperArm",
    "RightLowerArm",
    "RightHand",
    "LeftUpperLeg",
    "LeftLowerLeg",
    "LeftFoot",
    "RightUpperLeg",
    "RightLowerLeg",
    "RightFoot",
    "LeftThumbProximal",
    "LeftThumbDistal",
    "LeftIndexProximal",
    "LeftIndexDistal",
    "LeftMiddleProximal",
    "LeftMiddleDistal",
    "LeftRingProximal",
    "LeftRingDistal",
    "LeftLittleProximal",
    "LeftLittleDistal",
    "RightThumbProximal",
    "RightThumbDistal",
    "RightIndexProximal",
    "RightIndexDistal",
    "RightMiddleProximal",
    "RightMiddleDistal",
    "RightRingProximal",
    "RightRingDistal",
    "RightLittleProximal",
    "RightLittleDistal",
};

// Depth first, and the root's own name is not tested. With duplicate names the first one reached
// wins, so a deep match under an earlier child beats a direct child that comes later.
Transform* RigFindBelow(const Transform& root, std::string_view name) {
  for (Transform* child : root.children()) {
    if (child->gameObject().name() == name) return child;
    if (Transform* t = RigFindBelow(*child, name)) return t;
  }
  return nullptr;
}

// Thrown while a description is read and caught at the end of RigFromJson, which turns it into one
// log message.
struct RigReadError {
  std::string place, what;
};

// A missing key gives the fallback, but a key that is present and malformed is an error, so a
// typing mistake in a vector does not quietly become the default.
Vec3 RigVec3(const nlohmann::json& j, const char* key, const std::string& place, Vec3 fallback) {
  auto it = j.find(key);
  if (it == j.end()) return fallback;
  if (!it->is_array() || it->size() != 3 || !(*it)[0].is_number() || !(*it)[1].is_number() || !(*it)[2].is_number())
    throw RigReadError{place, fmt::format("'{}' must be [x, y, z]", key)};
  return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
}

}  // namespace

const char* HumanBoneName(HumanBone bone) {
  const int i = static_cast<int>(bone);
  return i >= 0 && i < kHumanBoneCount ? kHumanBoneNames[i] : "?";
}

std::optional<HumanBone> HumanBoneFromName(std::string_view name) {
  for (int i = 0; i < kHumanBoneCount; ++i)
    if (name == kHumanBoneNames[i]) return static_cast<HumanBone>(i);
  return std::nullopt;
}

void HumanoidRig::Register() {
  TypeRegistry::Get().Register<HumanoidRig>().Field("description", &HumanoidRig::description);
}

// Offsets are relative to the parent bone and written for a height of 1.8, then scaled: a height
// of 0.9 puts the hips at 0.5 instead of 1.0. The steps from hips to head (0.10, 0.20, 0.22, 0.10)
// add up to 0.62, the length Puppet.cpp divides by to size its bodies, so the two must change
// together. Parents are added before their children, as RigCreateBones needs.
RigDescription HumanoidRig::DefaultDescription(float height) {
  const float s = height / 1.8f;
  RigDescription d;
  auto add = [&](const char* name, const char* parent, Vec3 p) {
    d.bones.push_back(RigBoneSpec{name, parent, p * s, math::Identity()});
  };
  add("Hips", "", {0, 1.0f, 0});
  add("Spine", "Hips", {0, 0.10f, 0});
  add("Chest", "Spine", {0, 0.20f, 0});
  add("Neck", "Chest", {0, 0.22f, 0});
  add("Head", "Neck", {0, 0.10f, 0});
  for (int side = 0; side < 2; ++side) {
    // The character faces +Z, so its left is -X.
    const float x = side == 0 ? -1.0f : 1.0f;
    const std::string S = side == 0 ? "Left" : "Right";
    auto name = [&](const char* part) { return S + part; };
    d.bones.push_back({name("Shoulder"), "Chest", Vec3(0.05f * x, 0.18f, 0) * s, math::Identity()});
    d.bones.push_back({name("UpperArm"), name("Shoulder"), Vec3(0.12f * x, 0, 0) * s, math::Identity()});
    d.bones.push_back({name("LowerArm"), name("UpperArm"), Vec3(0.28f * x, 0, 0) * s, math::Identity()});
    d.bones.push_back({name("Hand"), name("LowerArm"), Vec3(0.25f * x, 0, 0) * s, math::Identity()});
    const char* fingers[5] = {"Thumb", "Index", "Middle", "Ring", "Little"};
    for (int f = 0; f < 5; ++f) {
      const std::string prox = S + fingers[f] + "Proximal", dist = S + fingers[f] + "Distal";
      // Spreads the fingers across the hand along Z: index 0.02, middle 0.007, ring -0.006, little
      // -0.019, with the thumb in front at 0.035.
      const float z = f == 0 ? 0.035f : 0.02f - 0.013f * static_cast<float>(f - 1);
      const float reach = f == 0 ? 0.03f : 0.08f;
      d.bones.push_back({prox, name("Hand"), Vec3(reach * x, 0, z) * s, math::Identity()});
      d.bones.push_back({dist, prox, Vec3(0.035f * x, 0, 0) * s, math::Identity()});
    }
    d.bones.push_back({name("UpperLeg"), "Hips", Vec3(0.09f * x, -0.05f, 0) * s, math::Identity()});
    // From hips at 1.0, the steps of 0.05, 0.45 and 0.45 leave the foot 0.05 above the root before
    // scaling.
    d.bones.push_back({name("LowerLeg"), name("UpperLeg"), Vec3(0, -0.45f, 0) * s, math::Identity()});
    d.bones.push_back({name("Foot"), name("LowerLeg"), Vec3(0, -0.45f, 0) * s, math::Identity()});
  }
  return d;
}

namespace {
// All or nothing: the first error is logged and the whole description is dropped. Unknown keys
// count as errors, so a misspelled "position" is reported instead of leaving the bone at its
// parent's origin.
std::optional<RigDescription> RigFromJson(const nlohmann::json& root, std::string_view source) {
  RigDescription d;
  try {
    if (!root.is_object() || !root.contains("bones") || !root["bones"].is_array())
      throw RigReadError{"top level", "expected {\"bones\": [...]}"};
    for (auto it = root.begin(); it != root.end(); ++it)
      if (it.key() != "bones") throw RigReadError{"top level", fmt::format("unknown key '{}'", it.key())};
    std::unordered_set<std::string> seen;
    const auto& bones = root["bones"];
    for (size_t i = 0; i < bones.size(); ++i) {
      const auto& b = bones[i];
      std::string place = fmt::format("bone {}", i);
      if (!b.is_object()) throw RigReadError{place, "expected an object"};
      if (!b.contains("name") || !b["name"].is_string() || b["name"].get_ref<const std::string&>().empty())
        throw RigReadError{place, "'name' must be a non-empty text"};
      RigBoneSpec boneDesc;
      boneDesc.name = b["name"].get<std::string>();
      // From here on messages name the bone instead of giving its index.
      place = fmt::format("bone '{}'", boneDesc.name);
      for (auto k = b.begin(); k != b.end(); ++k)
        if (k.key() != "name" && k.key() != "parent" && k.key() != "position" && k.key() != "rotation")
          throw RigReadError{place, fmt::format("unknown key '{}'", k.key())};
      if (b.contains("parent")) {
        if (!b["parent"].is_string()) throw RigReadError{place, "'parent' must be a bone name"};
        boneDesc.parent = b["parent"].get<std::string>();
        // The bone's own name joins the set further down, so a bone that names itself as parent is
        // refused here as well. An empty parent is allowed and means directly under the root.
        if (!boneDesc.parent.empty() && !seen.count(boneDesc.parent))
          throw RigReadError{place, fmt::format("parent '{}' is not defined before it", boneDesc.parent)};
      }
      boneDesc.position = RigVec3(b, "position", place, Vec3(0));
      boneDesc.rotation = math::Euler(RigVec3(b, "rotation", place, Vec3(0)));
      if (!seen.insert(boneDesc.name).second) throw RigReadError{place, "defined twice"};
      d.bones.push_back(std::move(boneDesc));
    }
  } catch (const RigReadError& e) {
    Log::Error("{}: {}: {}", source, e.place, e.what);
    return std::nullopt;
  }
  return d;
}
}  // namespace

std::optional<RigDescription> HumanoidRig::ParseDescription(std::string_view text, std::string_view source) {
  nlohmann::json root;
  if (!JsonAsset::Parse(text, source, root)) return std::nullopt;
  return RigFromJson(root, source);
}

std::optional<RigDescription> HumanoidRig::LoadDescription(std::string_view assetPath) {
  nlohmann::json root;
  if (!JsonAsset::Read(assetPath, root)) return std::nullopt;
  return RigFromJson(root, Assets::Path(assetPath));
}

namespace {
// Descriptions built in code have not passed the checks in RigFromJson, so an unknown parent is
// handled here too: it is logged and the bone goes under the root. Existing children are not
// looked at, so calling this twice on one root makes a second set of bones.
void RigCreateBones(GameObject& root, const RigDescription& desc) {
  std::unordered_map<std::string, Transform*> made;
  for (const RigBoneSpec& boneDesc : desc.bones) {
    Transform* parent = &root.transform();
    if (!boneDesc.parent.empty()) {
      auto it = made.find(boneDesc.parent);
      if (it == made.end()) {
        Log::Error("rig on '{}': bone '{}' names parent '{}', which comes later or not at all; put under the root",
                   root.name(), boneDesc.name, boneDesc.parent);
      } else {
        parent = it->second;
      }
    }
    GameObject& bone = Scene::CreateObject(boneDesc.name, parent);
    bone.transform().setLocalPosition(boneDesc.position);
    bone.transform().setLocalRotation(boneDesc.rotation);
    // If a name repeats, later children attach to the newest bone of that name.
    made[boneDesc.name] = &bone.transform();
  }
}
}  // namespace

HumanoidRig& HumanoidRig::Build(GameObject& root, const RigDescription& desc) {
  RigCreateBones(root, desc);
  HumanoidRig* rig = root.GetComponent<HumanoidRig>();
  if (!rig) rig = root.AddComponent<HumanoidRig>();
  // A rig component that was already on the root was bound before these bones were made, so it has
  // to search again.
  rig->Rebind();
  return *rig;
}

void HumanoidRig::OnCreated() {
  // An existing "Hips" means the skeleton is already there, and creating it from the description
  // would duplicate it.
  if (!description.empty() && !RigFindBelow(transform(), "Hips")) {
    // A description that fails to load leaves a rig without bones; the log says why.
    if (auto desc = LoadDescription(description)) RigCreateBones(gameObject(), *desc);
  }
  Rebind();
  AnimationSystem::Current().Add(AnimationSystem::Kind::Rig, *this);
}

void HumanoidRig::OnDestroyed() {
  if (World* w = World::Current())
    if (AnimationSystem* s = AnimationSystem::Find(*w)) s->Remove(AnimationSystem::Kind::Rig, *this);
}

// Whatever local pose the bones have at this moment becomes the rest pose, so call it before
// animation has moved them. A bone that is not found gets an empty reference, with identity and
// zero as its rest values.
void HumanoidRig::Rebind() {
  bound_ = true;
  for (int i = 0; i < kHumanBoneCount; ++i) {
    Transform* t = RigFindBelow(transform(), kHumanBoneNames[i]);
    bones_[i] = t ? ObjectRef(&t->gameObject()) : ObjectRef();
    restRotation_[i] = t ? t->localRotation() : math::Identity();
    restPosition_[i] = t ? t->localPosition() : Vec3(0);
  }
  // The animation system is told because the bones it knew for this rig may have been replaced.
  if (World* w = World::Current())
    if (AnimationSystem* s = AnimationSystem::Find(*w)) s->RigsChanged();
}

// Lets the const getters be used before OnCreated has run; the cast is needed because binding
// fills the member arrays.
void HumanoidRig::EnsureBound() const {
  if (!bound_) const_cast<HumanoidRig*>(this)->Rebind();
}

// Null for a value outside the bone range, a bone that was not found when binding, or one whose
// object no longer resolves. Callers have to check the result.
Transform* HumanoidRig::GetBone(HumanBone bone) const {
  EnsureBound();
  const int i = static_cast<int>(bone);
  if (i < 0 || i >= kHumanBoneCount) return nullptr;
  GameObject* o = bones_[i].get();
  return o ? &o->transform() : nullptr;
}

// Comes from the pose stored by Rebind, not from the live transform, so it stays the same while
// the bone is animated. Values out of range give identity.
Quat HumanoidRig::restLocalRotation(HumanBone bone) const {
  EnsureBound();
  const int i = static_cast<int>(bone);
  return i >= 0 && i < kHumanBoneCount ? restRotation_[i] : math::Identity();
}

Vec3 HumanoidRig::restLocalPosition(HumanBone bone) const {
  EnsureBound();
  const int i = static_cast<int>(bone);
  return i >= 0 && i < kHumanBoneCount ? restPosition_[i] : Vec3(0);
}

}  // namespace th
