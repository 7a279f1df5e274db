#pragma once
// The humanoid skeleton: bone objects under the character, found by their
// humanoid names, posed by animation clips and bent by IK.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace th {

// Bone objects carry these names. Fingers have two segments each.
enum class HumanBone : int {
  Hips,
  Spine,
  Chest,
  Neck,
  Head,
  LeftShoulder,
  LeftUpperArm,
  LeftLowerArm,
  LeftHand,
  RightShoulder,
  RightUpperArm,
  RightLowerArm,
  RightHand,
  LeftUpperLeg,
  LeftLowerLeg,
  LeftFoot,
  RightUpperLeg,
  RightLowerLeg,
  RightFoot,
  LeftThumbProximal,
  LeftThumbDistal,
  LeftIndexProximal,
  LeftIndexDistal,
  LeftMiddleProximal,
  LeftMiddleDistal,
  LeftRingProximal,
  LeftRingDistal,
  LeftLittleProximal,
  LeftLittleDistal,
  RightThumbProximal,
  RightThumbDistal,
  RightIndexProximal,
  RightIndexDistal,
  RightMiddleProximal,
  RightMiddleDistal,
  RightRingProximal,
  RightRingDistal,
  RightLittleProximal,
  RightLittleDistal,
  Count
};
constexpr int kHumanBoneCount = static_cast<int>(HumanBone::Count);

const char* HumanBoneName(HumanBone bone);
std::optional<HumanBone> HumanBoneFromName(std::string_view name);

// One bone of a rig description: offset and turn relative to its parent.
struct RigBoneSpec {
  std::string name;
  std::string parent;  // empty: directly under the rig's object
  Vec3 position{0, 0, 0};
  Quat rotation{1, 0, 0, 0};
};
// Parents come before their children.
struct RigDescription {
  std::vector<RigBoneSpec> bones;
};

class HumanoidRig : public Component {
 public:
  static constexpr const char* kTypeName = "HumanoidRig";
  static void Register();

  // Rig file under the assets root. When set and the object has no "Hips"
  // below it yet, the bones are built from it at creation.
  std::string description;

  // A 39-bone T-pose facing +Z, feet on y = 0, `height` tall.
  static RigDescription DefaultDescription(float height = 1.8f);
  // Reads or parses a rig file; on errors logs the file and the bone and returns nothing.
  static std::optional<RigDescription> LoadDescription(std::string_view assetPath);
  static std::optional<RigDescription> ParseDescription(std::string_view json, std::string_view source);
  // Creates the bone objects under `root` and adds the rig component bound to them.
  static HumanoidRig& Build(GameObject& root, const RigDescription& desc);

  // The bone object, or null when the rig lacks it (or it was destroyed).
  Transform* GetBone(HumanBone bone) const;
  // The local pose each bone had when the rig was bound.
  Quat restLocalRotation(HumanBone bone) const;
  Vec3 restLocalPosition(HumanBone bone) const;
  // Finds the bones again by name, e.g. after bones were added or replaced.
  void Rebind();

  void OnCreated() override;
  void OnDestroyed() override;

 private:
  void EnsureBound() const;

  bool bound_ = false;
  ObjectRef bones_[kHumanBoneCount];
  Quat restRotation_[kHumanBoneCount];
  Vec3 restPosition_[kHumanBoneCount];
};

}  // namespace th
