/*
 * Checks how a humanoid bone hierarchy is built under a game object, from a built-in description,
 * from JSON or by copying an existing object, and how bad JSON is reported. Tests work in the
 * fixture's fresh World and read the result back through GetBone as scene transforms. The asset
 * root is process-wide state, so the tests that load a file by name point it elsewhere and then
 * restore it. Parser failures run as a parameterized suite that inspects the captured log.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/services/LogCapture.h"
#include "platform/Assets.h"
#include "platform/HumanoidRig.h"
#include "platform/Scene.h"
#include "support/TestTempDir.h"

namespace th {
namespace {

class HumanoidRigTest : public ::testing::Test {
 protected:
  World world;
};

TEST_F(HumanoidRigTest, DefaultRigHasEveryBoneInItsChain) {
  GameObject& hero = world.CreateObject("hero");
  HumanoidRig& rig = HumanoidRig::Build(hero, HumanoidRig::DefaultDescription());
  // The cast relies on the enum values running from 0 to kHumanBoneCount - 1 without gaps.
  for (int i = 0; i < kHumanBoneCount; ++i) {
    const auto bone = static_cast<HumanBone>(i);
    Transform* t = rig.GetBone(bone);
    ASSERT_NE(t, nullptr) << HumanBoneName(bone);
    EXPECT_EQ(t->gameObject().name(), HumanBoneName(bone));
    EXPECT_EQ(HumanBoneFromName(HumanBoneName(bone)), bone);
  }
  struct Link {
    HumanBone child, parent;
  };
  // A sample of arm, finger, neck and leg links. The loop above has already stopped the test on a
  // missing bone, so these pointers can be dereferenced.
  for (const Link& l :
       {Link{HumanBone::LeftHand, HumanBone::LeftLowerArm}, Link{HumanBone::LeftLowerArm, HumanBone::LeftUpperArm},
        Link{HumanBone::LeftUpperArm, HumanBone::LeftShoulder},
        Link{HumanBone::RightIndexDistal, HumanBone::RightIndexProximal},
        Link{HumanBone::RightIndexProximal, HumanBone::RightHand}, Link{HumanBone::Head, HumanBone::Neck},
        Link{HumanBone::LeftFoot, HumanBone::LeftLowerLeg}})
    EXPECT_EQ(rig.GetBone(l.child)->parent(), rig.GetBone(l.parent)) << HumanBoneName(l.child);
  // Hips is the top of the skeleton and hangs directly from the object's own transform.
  EXPECT_EQ(rig.GetBone(HumanBone::Hips)->parent(), &hero.transform());
  EXPECT_FALSE(HumanBoneFromName("Tail").has_value());
}

TEST_F(HumanoidRigTest, HandsAreWhereTheTPosePutsThemAndScaleWithHeight) {
  GameObject& hero = world.CreateObject("hero");
  // The offset makes the checks cover world positions: the hands must lie beyond 2 - 0.6 and 2 +
  // 0.6, not merely on either side of zero.
  hero.transform().setPosition({2, 0, 5});
  HumanoidRig& rig = HumanoidRig::Build(hero, HumanoidRig::DefaultDescription());
  const Vec3 left = rig.GetBone(HumanBone::LeftHand)->position();
  const Vec3 right = rig.GetBone(HumanBone::RightHand)->position();
  // Facing +Z, the left hand is on -X.
  EXPECT_LT(left.x, 2.0f - 0.6f);
  EXPECT_GT(right.x, 2.0f + 0.6f);
  EXPECT_NEAR(left.y, right.y, 1e-5f);
  EXPECT_NEAR(rig.GetBone(HumanBone::LeftFoot)->position().y, 0.05f, 1e-4f);

  GameObject& child = world.CreateObject("child");
  HumanoidRig& small = HumanoidRig::Build(child, HumanoidRig::DefaultDescription(0.9f));
  // Both objects stand at y = 0, so the head heights compare directly, and the 0.9 rig must come
  // out at exactly half the default's scale.
  EXPECT_NEAR(small.GetBone(HumanBone::Head)->position().y * 2, rig.GetBone(HumanBone::Head)->position().y, 1e-4f);
}

TEST_F(HumanoidRigTest, CopyOfARigBindsToItsOwnBones) {
  GameObject& hero = world.CreateObject("hero");
  HumanoidRig::Build(hero, HumanoidRig::DefaultDescription());
  GameObject& copy = Scene::Instantiate(hero);
  HumanoidRig* rig = copy.GetComponent<HumanoidRig>();
  ASSERT_NE(rig, nullptr);
  Transform* hand = rig->GetBone(HumanBone::RightHand);
  ASSERT_NE(hand, nullptr);
  // Fails if the copied component still refers to the bones of the object it was copied from.
  EXPECT_TRUE(hand->IsChildOf(copy.transform()));
}

TEST_F(HumanoidRigTest, DescriptionFileBuildsTheBonesAtCreation) {
  test::TestTempDir dir;
  const std::string oldRoot = Assets::Root();
  Assets::SetRoot(dir.path().string());
  test::WriteWholeFile(dir / "rig.json", R"({"bones": [
    {"name": "Hips", "position": [0, 1, 0]},
    {"name": "Spine", "parent": "Hips", "position": [0, 0.2, 0], "rotation": [0, 90, 0]},
    {"name": "Tail", "parent": "Hips", "position": [0, 0, -0.3]}
  ]})");
  GameObject& obj = world.CreateObject("lizard");
  // The batch leaves time to set the description after AddComponent returns and before the
  // component's creation completes, so the bones can be built from the file.
  world.BeginCreationBatch();
  obj.AddComponent<HumanoidRig>()->description = "rig.json";
  world.EndCreationBatch();
  HumanoidRig& rig = *obj.GetComponent<HumanoidRig>();
  ASSERT_NE(rig.GetBone(HumanBone::Spine), nullptr);
  // Hips at 1 plus the Spine's local offset of 0.2 gives 1.2.
  EXPECT_NEAR(rig.GetBone(HumanBone::Spine)->position().y, 1.2f, 1e-5f);
  EXPECT_LT(math::Angle(rig.restLocalRotation(HumanBone::Spine), math::Euler({0, 90, 0})), 0.01f);
  EXPECT_EQ(rig.GetBone(HumanBone::Head), nullptr) << "a bone the file lacks is simply missing";
  // Tail matches no HumanBone, so GetBone cannot reach it, yet it is still created as an ordinary
  // child of Hips.
  EXPECT_NE(rig.GetBone(HumanBone::Hips)->Find("Tail"), nullptr);
  Assets::SetRoot(oldRoot);
}

TEST_F(HumanoidRigTest, ShippedRigFileMatchesTheBuiltInOne) {
  const std::string oldRoot = Assets::Root();
  Assets::SetRoot(TOEHOLD_ASSETS_DIR);
  const auto file = HumanoidRig::LoadDescription("rigs/humanoid.json");
  // Restored before the first ASSERT, which returns from the test on failure and would otherwise
  // leave the root changed for later tests.
  Assets::SetRoot(oldRoot);
  ASSERT_TRUE(file.has_value());
  const RigDescription built = HumanoidRig::DefaultDescription();
  // Equal sizes are required before one index is used on both lists. The comparison is by
  // position, so the bone order must match too.
  ASSERT_EQ(file->bones.size(), built.bones.size());
  for (size_t i = 0; i < built.bones.size(); ++i) {
    EXPECT_EQ(file->bones[i].name, built.bones[i].name);
    EXPECT_EQ(file->bones[i].parent, built.bones[i].parent) << built.bones[i].name;
    EXPECT_LT(glm::length(file->bones[i].position - built.bones[i].position), 1e-5f) << built.bones[i].name;
  }
}

struct RigErrorCase {
  const char* name;
  const char* json;
  const char* mention;
};

class HumanoidRigErrorTest : public HumanoidRigTest, public ::testing::WithParamInterface<RigErrorCase> {};

TEST_P(HumanoidRigErrorTest, NamesTheSourceAndTheBone) {
  LogCapture logs;
  EXPECT_FALSE(HumanoidRig::ParseDescription(GetParam().json, "rigs/test.json").has_value());
  // One bad description must give a single error, not a chain of follow-ups. The ASSERT also
  // guards the front() call below.
  ASSERT_EQ(logs.errors().size(), 1u);
  const std::string line = logs.errors().front();
  EXPECT_NE(line.find("rigs/test.json"), std::string::npos) << line;
  EXPECT_NE(line.find(GetParam().mention), std::string::npos) << line;
}

// Each name becomes part of the test's name, so it may hold only letters, digits and underscores
// and must be unique.
INSTANTIATE_TEST_SUITE_P(
    Files, HumanoidRigErrorTest,
    ::testing::Values(
        RigErrorCase{"ParentLater", R"({"bones": [{"name": "Spine", "parent": "Hips"}, {"name": "Hips"}]})",
                     "bone 'Spine': parent 'Hips' is not defined before it"},
        RigErrorCase{"Twice", R"({"bones": [{"name": "Hips"}, {"name": "Hips"}]})", "bone 'Hips': defined twice"},
        RigErrorCase{"BadPosition", R"({"bones": [{"name": "Hips", "position": [0, 1]}]})",
                     "'position' must be [x, y, z]"},
        RigErrorCase{"NotJson", R"({"bones": [)", "not valid JSON"}),
    [](const ::testing::TestParamInfo<RigErrorCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace th
