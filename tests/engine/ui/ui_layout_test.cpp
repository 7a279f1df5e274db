/*
 * Checks canvas scaling, element rectangles, group state and sprite names against worked numbers.
 * No frame is run: each test builds what it needs and asks for the result directly. A canvas scale
 * turns reference units into pixels, and an element's rectangle comes from its anchors, pivot,
 * offset and size within its parent's rectangle. Rectangles have y growing upward.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/ui/UISystem.h"
#include "platform/Canvas.h"
#include "platform/CanvasGroup.h"
#include "platform/RectTransform.h"
#include "platform/Sprites.h"
#include "platform/UI.h"

namespace th {
namespace {

// The tables fill this by position, so the order of the fields matters. Left alone, it describes a
// 100 by 100 element centred in its parent.
struct LayoutRectCase {
  Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f};
  Vec2 position{0, 0}, size{100, 100};
};

RectTransform& LayoutAddRect(GameObject& obj, const LayoutRectCase& layout) {
  auto* rt = obj.AddComponent<RectTransform>();
  rt->anchorMin = layout.anchorMin;
  rt->anchorMax = layout.anchorMax;
  rt->pivot = layout.pivot;
  rt->anchoredPosition = layout.position;
  rt->sizeDelta = layout.size;
  return *rt;
}

// The tolerance absorbs float rounding from scales such as 0.5625.
void ExpectRect(const UIRect& r, Vec2 min, Vec2 max) {
  EXPECT_NEAR(r.min.x, min.x, 1e-3f);
  EXPECT_NEAR(r.min.y, min.y, 1e-3f);
  EXPECT_NEAR(r.max.x, max.x, 1e-3f);
  EXPECT_NEAR(r.max.y, max.y, 1e-3f);
}

// The scale is the smaller of width / 1080 and height / 1920: for 2160 by 1920 that is min(2, 1) =
// 1. A width of 0 gives 1 rather than a scale of zero.
TEST(CanvasScaleTest, ReferenceFitsTheWindowWhole) {
  EXPECT_FLOAT_EQ(UI::CanvasScale(1080, 1920), 1.0f);
  EXPECT_FLOAT_EQ(UI::CanvasScale(540, 960), 0.5f);
  EXPECT_FLOAT_EQ(UI::CanvasScale(1080, 1080), 0.5625f);          // height decides
  EXPECT_FLOAT_EQ(UI::CanvasScale(2160, 1920), 1.0f);             // wide window: height decides
  EXPECT_FLOAT_EQ(UI::CanvasScale(720, 1920), 720.0f / 1080.0f);  // narrow: width decides
  EXPECT_FLOAT_EQ(UI::CanvasScale(0, 1920), 1.0f);                // minimised window
}

TEST(RectTransformTest, PlacesElementsUnderTheCanvas) {
  struct Case {
    const char* name;
    int width, height;
    LayoutRectCase layout;
    Vec2 min, max;
  };
  const LayoutRectCase centred;
  const LayoutRectCase stretched{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}};
  // Size is added to the stretched parent's, and the centred pivot splits it evenly: -40 leaves a
  // margin of 20 on each side.
  const LayoutRectCase margins{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}};
  const LayoutRectCase bottomLeft{{0, 0}, {0, 0}, {0, 0}, {10, 20}, {200, 100}};
  // The pivot is the corner that gets placed. On the square screen the scale is 0.5625, so the
  // right edge is 1080 - 5.625 = 1074.375 and the left edge lies 56.25 further in, at 1018.125.
  const LayoutRectCase topRight{{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}};
  // Stretched in width but pinned to the top edge; a pivot of 1 in y makes the 200 units hang
  // down, from 1920 to 1720.
  const LayoutRectCase topBar{{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 200}};
  const std::vector<Case> cases = {
      {"centred", 1080, 1920, centred, {490, 910}, {590, 1010}},
      {"stretched", 1080, 1920, stretched, {0, 0}, {1080, 1920}},
      {"margins", 1080, 1920, margins, {20, 20}, {1060, 1900}},
      {"bottom left", 1080, 1920, bottomLeft, {10, 20}, {210, 120}},
      {"top right", 1080, 1920, topRight, {970, 1860}, {1070, 1910}},
      {"top bar", 1080, 1920, topBar, {0, 1720}, {1080, 1920}},
      {"half size screen", 540, 960, bottomLeft, {5, 10}, {105, 60}},
      {"square screen, centred", 1080, 1080, centred, {511.875f, 511.875f}, {568.125f, 568.125f}},
      {"square screen, top right", 1080, 1080, topRight, {1018.125f, 1046.25f}, {1074.375f, 1074.375f}},
      {"wide screen stretches", 2160, 1920, stretched, {0, 0}, {2160, 1920}},
      {"wide screen, centred", 2160, 1920, centred, {1030, 910}, {1130, 1010}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    world.SetScreenSize(c.width, c.height);
    GameObject& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& element = world.CreateObject("element", &canvas.transform());
    ExpectRect(LayoutAddRect(element, c.layout).ScreenRect(), c.min, c.max);
  }
}

// A scaled panel scales what lies inside it; a plain object passes its
// parent's rect through. The walk up (ScreenRect) and the walk down (the UI
// pass's layout) must agree.
TEST(RectTransformTest, NestingAndScaleAgreeBetweenWalkUpAndWalkDown) {
  World world;
  UISystem ui(world);
  world.SetScreenSize(1080, 1920);
  GameObject& canvas = world.CreateObject("Canvas");
  canvas.AddComponent<Canvas>();
  // If this rectangle were used, it would change every expected position below.
  LayoutAddRect(canvas, {{0, 0}, {0, 0}, {0, 0}, {500, 500}, {10, 10}});  // a root canvas ignores its own
  GameObject& panel = world.CreateObject("panel", &canvas.transform());
  LayoutAddRect(panel, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}});
  GameObject& holder = world.CreateObject("holder", &panel.transform());  // no rect of its own
  GameObject& child = world.CreateObject("child", &holder.transform());
  RectTransform& childRect = LayoutAddRect(child, {{0, 0}, {0, 0}, {0, 0}, {10, 10}, {100, 100}});

  // The panel's margin of 20 plus the child's offset of 10; the holder between them adds nothing.
  ExpectRect(childRect.ScreenRect(), {30, 30}, {130, 130});

  // Panel rect (20,20)-(1060,1900) doubled about its centre (540,960).
  panel.transform().setLocalScale({2, 2, 1});
  // The size of 1040 by 1880 doubles to 2080 by 3760, so x is 540 - 1040 to 540 + 1040 and y is
  // 960 - 1880 to 960 + 1880.
  ExpectRect(panel.GetComponent<RectTransform>()->ScreenRect(), {-500, -920}, {1580, 2840});
  // Offset and size both double: -500 + 20 = -480, and the width of 200 ends at -280.
  ExpectRect(childRect.ScreenRect(), {-480, -900}, {-280, -700});

  // Without this flag the test would pass even if the child were absent from the list. The child
  // now lies wholly off the screen and must still be collected.
  bool sawChild = false;
  for (const UISystem::Element& e : ui.Collect()) {
    if (e.object == &holder) ExpectRect(e.rect, {-500, -920}, {1580, 2840});
    if (e.object == &child) {
      sawChild = true;
      ExpectRect(e.rect, childRect.ScreenRect().min, childRect.ScreenRect().max);
    }
  }
  EXPECT_TRUE(sawChild);
}

TEST(CanvasGroupTest, EffectiveStateCombinesEnabledGroupsUpTheChain) {
  struct GroupSpec {
    float alpha = 1;
    bool interactable = true, blocks = true, enabled = true;
  };
  struct Case {
    const char* name;
    GroupSpec root, mid, leaf;
    UIGroupState expected;
  };
  // Each group is given as alpha, interactable, blocks, enabled. In the last row 3 is read as 1
  // and -1 as 0, so the product is 0; without clamping it would be -3.
  const std::vector<Case> cases = {
      {"defaults", {}, {}, {}, {1, true, true}},
      {"alphas multiply", {0.5f}, {}, {0.5f}, {0.25f, true, true}},
      {"one switch off is off below", {1, false, true}, {}, {}, {1, false, true}},
      {"blocking off in the middle", {}, {1, true, false}, {}, {1, true, false}},
      {"disabled group counts for nothing", {}, {0, false, false, false}, {}, {1, true, true}},
      {"alpha read clamped", {3}, {-1}, {}, {0, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    GameObject& root = world.CreateObject("root");
    GameObject& mid = world.CreateObject("mid", &root.transform());
    GameObject& leaf = world.CreateObject("leaf", &mid.transform());
    const std::pair<GameObject*, GroupSpec> chain[] = {{&root, c.root}, {&mid, c.mid}, {&leaf, c.leaf}};
    for (const auto& [obj, groupCase] : chain) {
      auto* g = obj->AddComponent<CanvasGroup>();
      g->alpha = groupCase.alpha;
      g->interactable = groupCase.interactable;
      g->blocksRaycasts = groupCase.blocks;
      g->setEnabled(groupCase.enabled);
    }
    // The leaf's own group counts as well as those above it: in the second row 0.5 x 1 x 0.5 =
    // 0.25.
    const UIGroupState got = CanvasGroup::EffectiveFor(leaf);
    EXPECT_FLOAT_EQ(got.alpha, c.expected.alpha);
    EXPECT_EQ(got.interactable, c.expected.interactable);
    EXPECT_EQ(got.blocksRaycasts, c.expected.blocksRaycasts);
  }
}

TEST(SpritesTest, ResolvesNamesToShapesAndFiles) {
  using Kind = SpriteSource::Kind;
  struct Case {
    const char* name;
    Kind kind;
    SpriteShape shape;
    const char* file;
  };
  // A file name without an extension gets ".png", and one that has an extension keeps it. An empty
  // name means no sprite and is not an error. Unknown shapes, absolute paths, parent steps,
  // backslashes and a trailing slash are refused.
  const std::vector<Case> cases = {
      {"", Kind::None, SpriteShape::Rect, ""},
      {"shape:rect", Kind::Shape, SpriteShape::Rect, ""},
      {"shape:rounded", Kind::Shape, SpriteShape::RoundedRect, ""},
      {"shape:circle", Kind::Shape, SpriteShape::Circle, ""},
      {"icons/gold", Kind::File, SpriteShape::Rect, "icons/gold.png"},
      {"frame.jpg", Kind::File, SpriteShape::Rect, "frame.jpg"},
      {"shape:star", Kind::Invalid, SpriteShape::Rect, ""},
      {"../secret", Kind::Invalid, SpriteShape::Rect, ""},
      {"icons/../../x", Kind::Invalid, SpriteShape::Rect, ""},
      {"/etc/passwd", Kind::Invalid, SpriteShape::Rect, ""},
      {"icons\\gold", Kind::Invalid, SpriteShape::Rect, ""},
      {"icons/", Kind::Invalid, SpriteShape::Rect, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SpriteSource s = Sprites::Resolve(c.name);
    EXPECT_EQ(s.kind, c.kind);
    // The shape has meaning only for this kind; in the other rows Rect just fills the column.
    if (c.kind == Kind::Shape) {
      EXPECT_EQ(s.shape, c.shape);
    }
    EXPECT_EQ(s.file, c.file);
    if (c.kind == Kind::Invalid) {
      // The message has to quote the refused name, so that a log reader can find the sprite
      // concerned.
      EXPECT_NE(s.error.find(c.name), std::string::npos) << s.error;
    } else {
      EXPECT_TRUE(s.error.empty());
    }
  }
}

}  // namespace
}  // namespace th
