/*
 * Checks a handhold on its own: which skin it shows, which grip data it hands out, what it finds
 * around it, and how it reacts to being placed, held or dropped. Usually a template from the
 * catalogue is copied into the scene, the item is called directly, and the outcome is read back
 * from the active flags under Pivot, the rigid body, the animator state or the captured log.
 * World, catalogue and haptics come from the shared base fixture. Where physics or animation is
 * involved, frames have to run between the action and the check.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/services/LogCapture.h"
#include "hazards/Spider.h"
#include "platform/Animator.h"
#include "platform/Rigidbody.h"
#include "platform/SphereCollider.h"
#include "throwing/ThrowingFixture.h"

namespace TavloGames::test {
namespace {

using th::HapticPreset;
using th::Vec3;

// Indexed by skin number, so the order has to match both the catalogue's templates and the
// children of Pivot.
const char* const kThrowSkinNames[] = {"Orange Ball",    "Blue Block", "Green Triangle",
                                       "Purple Hexagon", "Gold Ring",  "Red Star"};

class ThrowableItemTest : public ThrowingFixture {
 protected:
  // A handhold copied from the template of skin `skin`, resting at `at`.
  ThrowableItem& Handhold(int skin, Vec3 at = {3, 3, -0.1f}) {
    ThrowableItem* prefab = catalogue->ItemPrefab[static_cast<size_t>(skin)].get();
    th::GameObject& obj = th::Scene::Instantiate(prefab->gameObject(), at, th::math::Identity());
    return *obj.GetComponent<ThrowableItem>();
  }
  // The skin variants, in order, with whether each is shown.
  static std::vector<std::pair<std::string, bool>> Variants(const ThrowableItem& item) {
    std::vector<std::pair<std::string, bool>> out;
    th::Transform* pivot = item.transform().Find("Pivot");
    // Without a Pivot the list stays empty, so Shown is empty too and a comparison with an
    // expected name fails instead of crashing.
    if (!pivot) return out;
    for (th::Transform* v : pivot->children()) out.emplace_back(v->gameObject().name(), v->gameObject().activeSelf());
    return out;
  }
  static std::vector<std::string> Shown(const ThrowableItem& item) {
    std::vector<std::string> out;
    for (const auto& [name, on] : Variants(item))
      if (on) out.push_back(name);
    return out;
  }
  ThrowableItem& EndPoint() {
    if (auto build = endSource_.PrepareFile("prefabs/endpoint.json")) build(world);
    ThrowableItem* end = nullptr;
    // The lookup has to follow the build; with several tagged objects the last one found is used.
    for (th::GameObject* obj : th::Scene::FindObjectsWithTag("EndPoint")) end = obj->GetComponent<ThrowableItem>();
    EXPECT_NE(end, nullptr);
    return *end;
  }

 private:
  th::JsonSceneSource endSource_{TOEHOLD_ASSETS_DIR};
};

TEST_F(ThrowableItemTest, EachTemplateShowsItsOwnSkinAndGripsIt) {
  ASSERT_NE(catalogue, nullptr);
  ASSERT_EQ(catalogue->ItemPrefab.size(), 6u);
  for (int skin = 0; skin < 6; ++skin) {
    SCOPED_TRACE(skin);
    ThrowableItem& item = Handhold(skin);
    EXPECT_EQ(Shown(item), std::vector<std::string>{kThrowSkinNames[skin]});
    ASSERT_NE(item.GetData(), nullptr);
    EXPECT_EQ(item.GetData()->gameObject().name(), kThrowSkinNames[skin]);
    EXPECT_TRUE(item.gameObject().CompareTag("ThrowableItem"));
    // A resting handhold must not be moved by physics yet must notice touches, hence the kinematic
    // body together with a trigger sphere.
    auto* body = item.gameObject().GetComponent<th::Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->isKinematic());
    auto* sphere = item.gameObject().GetComponent<th::SphereCollider>();
    ASSERT_NE(sphere, nullptr);
    EXPECT_TRUE(sphere->isTrigger());
    auto* anim = item.gameObject().GetComponentInChildren<th::Animator>();
    ASSERT_NE(anim, nullptr);
    EXPECT_TRUE(anim->valid());
    for (const char* trigger : {"Throw", "Right", "Left"}) EXPECT_TRUE(anim->HasParameter(trigger)) << trigger;
  }
}

// ChangeItemRuntime switches the visible variant and leaves itemType alone. Going from skin 0 to 2
// shows Green Triangle, while GetData still returns the data on Orange Ball.
TEST_F(ThrowableItemTest, ChangingTheSkinKeepsTheGripDataOfItsItemType) {
  ThrowableItem& item = Handhold(0);
  item.ChangeItemRuntime(2);
  EXPECT_EQ(Shown(item), std::vector<std::string>{"Green Triangle"});
  EXPECT_EQ(item.GetData()->gameObject().name(), "Orange Ball");
  item.ChangeItemRuntime(5);
  EXPECT_EQ(Shown(item), std::vector<std::string>{"Red Star"});
}

TEST_F(ThrowableItemTest, SkinOutsideTheVariantsShowsSkinZeroAndSaysWhy) {
  // 6 is the first index past the six variants and -1 lies below them. The handhold starts at skin
  // 3, so showing Orange Ball is a real change and not the state it began in.
  for (int bad : {6, 42, -1}) {
    SCOPED_TRACE(bad);
    ThrowableItem& item = Handhold(3);
    th::LogCapture log;
    item.ChangeItemRuntime(bad);
    EXPECT_EQ(Shown(item), std::vector<std::string>{"Orange Ball"});
    EXPECT_TRUE(log.ContainsError("skin " + std::to_string(bad) + " is outside its 6 variants"));
  }
}

TEST_F(ThrowableItemTest, EndPointIgnoresSkinsFallsAndAnimations) {
  ThrowableItem& end = EndPoint();
  ASSERT_NE(end.GetData(), nullptr);
  // Compares addresses: the end point carries its grip data on its own object, whereas a
  // template's data sits on the object of a skin variant.
  EXPECT_EQ(&end.GetData()->gameObject(), &end.gameObject());
  std::vector<bool> before;
  for (th::Transform* child : end.transform().children()) before.push_back(child->gameObject().activeSelf());
  end.ChangeItemRuntime(3);
  end.Placed();
  end.Fall();
  end.CharacterHoldMe(true);
  std::vector<bool> after;
  for (th::Transform* child : end.transform().children()) after.push_back(child->gameObject().activeSelf());
  EXPECT_EQ(after, before);
  EXPECT_FALSE(end.IsPlaced);
  EXPECT_TRUE(haptics.played.empty());
}

struct ThrowGripCase {
  bool left, far;
  const char* anchor;
};

TEST_F(ThrowableItemTest, GetHandPicksTheAnchorOfHandAndReach) {
  ThrowableItem& item = Handhold(0);
  const ThrowableItemData* data = item.GetData();
  ASSERT_NE(data, nullptr);
  for (const ThrowGripCase& c :
       {ThrowGripCase{true, false, "LeftHand"}, ThrowGripCase{false, false, "RightHand"},
        ThrowGripCase{true, true, "FarLeftHand"}, ThrowGripCase{false, true, "FarRightHand"}}) {
    th::Transform* hand = data->GetHand(c.left, c.far);
    ASSERT_NE(hand, nullptr) << c.anchor;
    EXPECT_EQ(hand->gameObject().name(), c.anchor);
    // The anchor has to belong to this copy; one still pointing into the template would have the
    // right name in the wrong place.
    EXPECT_TRUE(hand->IsChildOf(item.transform())) << c.anchor;
  }
  EXPECT_EQ(data->GetOffset(), th::Vec2(data->OffsetX, data->OffsetY));
}

// CheckForCollider returns true when the spot is clear and leaves what it found in colliders and
// colliderCount. The wall and a neighbour 0.1 to the right are counted without failing it, so what
// is found decides, not how much.
TEST_F(ThrowableItemTest, ClearanceCheckFailsOnlyNearObstacles) {
  ThrowableItem& item = Handhold(0, {3, 3, -0.1f});  // 0.1 in front of the wall
  Handhold(1, {3.1f, 3, -0.1f});
  EXPECT_TRUE(item.CheckForCollider());
  EXPECT_EQ(item.colliderCount, 3);  // its own trigger, the other handhold, the wall
  EXPECT_EQ(item.colliders.size(), 3u);

  Box("Ledge", "CantJumpable", {3, 2.8f, -0.1f}, {0.2f, 0.2f, 0.2f});  // its edge 0.1 below
  EXPECT_FALSE(item.CheckForCollider());
  // The count goes from 3 to 4, not to 7: a second call starts over instead of adding to the first
  // result.
  EXPECT_EQ(item.colliderCount, 4);
}

TEST_F(ThrowableItemTest, PlacedHandholdIgnoresALaterSpider) {
  ThrowableItem* item = TapAt({1, 3, 0});
  ASSERT_NE(item, nullptr);
  // The flight has to be over before the spider appears, because a spider met on the way catches
  // the handhold.
  Frames(60);
  ASSERT_TRUE(item->IsPlaced);
  th::GameObject& spider = world.CreateObject("Spider");
  spider.setTag("Spider");
  spider.transform().setPosition(item->transform().position());
  spider.AddComponent<th::SphereCollider>()->setRadius(0.2f);
  spider.AddComponent<Spider>();
  Frames(5);
  EXPECT_FALSE(item->dead);
  EXPECT_TRUE(item->triggeredTag.empty());
  EXPECT_EQ(item->transform().parent(), nullptr);
  EXPECT_EQ(CountInList(item), 1);
}

TEST_F(ThrowableItemTest, FallDropsAndSpinsEvenWhenNotOffered) {
  ThrowableItem& item = Handhold(0);
  Frames(1);
  const float startY = item.transform().position().y;
  item.Fall();
  // Read before another frame runs, so the preset must come from Fall itself and not from a later
  // contact.
  EXPECT_EQ(haptics.played, std::vector<HapticPreset>{HapticPreset::SoftImpact});
  auto* body = item.gameObject().GetComponent<th::Rigidbody>();
  EXPECT_FALSE(body->isKinematic());
  Frames(30);
  EXPECT_LT(item.transform().position().y, startY - 0.5f);
  EXPECT_GT(glm::length(body->angularVelocity()), 1.0f);
}

TEST_F(ThrowableItemTest, AnimationsFollowPlacementAndTheMirroredHand) {
  struct Step {
    void (*act)(ThrowableItem&);
    const char* state;
  };
  // The order matters: a step starts in the state the one before left behind, so Right must be
  // reachable from Throw, and Left from Right, within one frame.
  const Step steps[] = {{[](ThrowableItem& i) { i.Placed(); }, "Throw"},
                        {[](ThrowableItem& i) { i.CharacterHoldMe(true); }, "Right"},
                        {[](ThrowableItem& i) { i.CharacterHoldMe(false); }, "Left"}};
  ThrowableItem& item = Handhold(4);
  auto* anim = item.gameObject().GetComponentInChildren<th::Animator>();
  Frames(1);
  ASSERT_EQ(anim->currentState(), "Idle");
  for (const Step& s : steps) {
    s.act(item);
    Frames(1);
    EXPECT_EQ(anim->currentState(), s.state);
  }
  EXPECT_TRUE(item.IsPlaced);
  Frames(30);
  EXPECT_EQ(anim->currentState(), "Idle");
}

// Grip data reached through the registry, as level data sets it.
std::vector<th::Ref<ThrowableItemData>>& ThrowItemsField(ThrowableItem& item) {
  // The registry gives an untyped address, so the cast has to name the field's exact type. The
  // result refers to the item's own list: assigning or clearing it changes the item.
  const th::FieldInfo* f = item.type()->FindField("Items");
  return *static_cast<std::vector<th::Ref<ThrowableItemData>>*>(f->address(item));
}

TEST_F(ThrowableItemTest, CreationMakesTheSphereATriggerAndReportsABadItemType) {
  th::GameObject& obj = world.CreateObject("Hold");
  auto* sphere = obj.AddComponent<th::SphereCollider>();
  ASSERT_FALSE(sphere->isTrigger());
  th::GameObject& variant = world.CreateObject("Only", &obj.transform());
  auto* data = variant.AddComponent<ThrowableItemData>();
  th::LogCapture log;
  // The batch holds creation back until itemType and Items are set; otherwise the item would be
  // checked with its default values and the error could not name 3.
  world.BeginCreationBatch();
  auto* item = obj.AddComponent<ThrowableItem>();
  item->itemType = 3;
  ThrowItemsField(*item) = {data};
  world.EndCreationBatch();
  EXPECT_TRUE(sphere->isTrigger());
  EXPECT_TRUE(log.ContainsError("itemType 3 is outside its 1 variants"));
  // The bad index is reported, yet GetData still hands out the one entry there is; once the list
  // is cleared it returns null.
  EXPECT_EQ(item->GetData(), data);

  ThrowItemsField(*item).clear();
  EXPECT_EQ(item->GetData(), nullptr);
  item->ChangeItemRuntime(0);  // nothing to show: logged, no crash
  EXPECT_TRUE(log.ContainsError("no skin variants"));
}

TEST_F(ThrowableItemTest, EditorSkinShowsItsItemTypeOnly) {
  ThrowableItem& item = Handhold(0);
  // The editor call counts skins from one, unlike ChangeItemRuntime: itemType 4 shows Purple
  // Hexagon, which is entry 3 of the name table, and itemType 0 shows no variant.
  item.itemType = 4;
  ASSERT_TRUE(item.Call("ItemChanged_Editor"));
  EXPECT_EQ(Shown(item), std::vector<std::string>{"Purple Hexagon"});
  item.itemType = 0;
  item.Call("ItemChanged_Editor");
  EXPECT_TRUE(Shown(item).empty());
}

}  // namespace
}  // namespace TavloGames::test
