/*
 * Drives the UI pass with a scripted pointer and checks which object a press reaches, which click
 * listeners run and what UI reports about the pointer. Many tests build a UiScene, change a flag
 * or a rectangle and call Press, which sets up the pointer and runs one World frame; polling, hit
 * testing and clicking all happen inside that frame. Clicks and the over-UI answer are checked
 * separately, because UI can catch a press without any button being clicked. Further tests build a
 * panel from level data and check the registered field kinds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/files/JsonSceneSource.h"
#include "engine/services/LogCapture.h"
#include "engine/ui/UISystem.h"
#include "platform/Button.h"
#include "platform/Canvas.h"
#include "platform/CanvasGroup.h"
#include "platform/Image.h"
#include "platform/RectTransform.h"
#include "platform/RichText.h"
#include "platform/Scene.h"
#include "platform/Text.h"
#include "platform/TypeRegistry.h"
#include "platform/UI.h"
#include "support/Recorder.h"
#include "support/TestTempDir.h"

namespace th {
namespace {

constexpr float kUiFrame = 1.0f / 60;

// Pointer script: a press lasts one frame; the position stays.
class UiScriptedPointer : public InputSource {
 public:
  void Poll(float, InputState& state) override {
    state.pointerPosition = position;
    state.pointerDown = pressNext;
    state.pointerHeld = held;
    // Clearing the request after copying it makes a press last a single poll, so the next frame
    // sees no new press.
    pressNext = false;
  }
  Vec2 position{0, 0};
  bool pressNext = false;
  // Poll never clears this, so after UiScene::Press the pointer counts as held until a test
  // changes it.
  bool held = false;
};

// With equal anchors, size is the element's own size. With anchors from (0, 0) to (1, 1) it is
// added to the parent's size, so zero fills the parent.
RectTransform& UiRect(GameObject& obj, Vec2 anchorMin, Vec2 anchorMax, Vec2 size, Vec2 pos = {0, 0}) {
  auto* rt = obj.AddComponent<RectTransform>();
  rt->anchorMin = anchorMin;
  rt->anchorMax = anchorMax;
  rt->sizeDelta = size;
  rt->anchoredPosition = pos;
  return *rt;
}

// A canvas with two full-screen panels, each holding a button of the same
// rect in the middle of the screen; panel B is the later sibling, on top.
struct UiScene {
  // The world and the click listeners keep references to members of this object, so a UiScene has
  // to stay where it was built and must not be copied or moved.
  UiScene() {
    world.SetScreenSize(1080, 1920);
    world.SetInputSource(&pointer);
    canvasObj = &world.CreateObject("Canvas");
    canvas = canvasObj->AddComponent<Canvas>();
    rootGroup = canvasObj->AddComponent<CanvasGroup>();
    MakePanel("A", panelA, groupA, buttonA, imageA, clicksA);
    MakePanel("B", panelB, groupB, buttonB, imageB, clicksB);
  }

  // Fills in the caller's pointers. The listener counts into clicks by reference, so that counter
  // must outlive the button's presses.
  void MakePanel(const std::string& name, GameObject*& panel, CanvasGroup*& group, Button*& button, Image*& image,
                 int& clicks) {
    panel = &world.CreateObject("panel" + name, &canvasObj->transform());
    UiRect(*panel, {0, 0}, {1, 1}, {0, 0});
    // The panel gets a group but no Image, so it catches no presses itself: a point outside the
    // button is not over UI.
    group = panel->AddComponent<CanvasGroup>();
    GameObject& b = world.CreateObject("button" + name, &panel->transform());
    // Centred on (540, 960), the button spans 340..740 by 860..1060, the numbers used by the
    // corner cases below.
    UiRect(b, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 200});
    image = b.AddComponent<Image>();
    button = b.AddComponent<Button>();
    button->onClick.AddListener([&clicks] { ++clicks; });
  }

  // Leaves held set afterwards. Calling it again still makes a new press, since pressNext is set
  // each time, with no release in between.
  void Press(Vec2 at) {
    pointer.position = at;
    pointer.pressNext = true;
    pointer.held = true;
    world.Frame(kUiFrame);
  }

  static constexpr Vec2 kMiddle{540, 960};

  // Declared before ui, which is built from it; members are destroyed in reverse order, so ui goes
  // first.
  World world;
  UISystem ui{world};
  UiScriptedPointer pointer;
  GameObject* canvasObj = nullptr;
  Canvas* canvas = nullptr;
  CanvasGroup* rootGroup = nullptr;
  GameObject *panelA = nullptr, *panelB = nullptr;
  CanvasGroup *groupA = nullptr, *groupB = nullptr;
  Button *buttonA = nullptr, *buttonB = nullptr;
  Image *imageA = nullptr, *imageB = nullptr;
  int clicksA = 0, clicksB = 0;
};

TEST(UISystemTest, PressOnTopmostButtonClicksItAlone) {
  UiScene s;
  s.Press(UiScene::kMiddle);
  EXPECT_EQ(s.clicksB, 1);
  EXPECT_EQ(s.clicksA, 0);
  EXPECT_TRUE(UI::PointerOverUI());
  EXPECT_EQ(UI::ObjectUnderPointer(), &s.buttonB->gameObject());
}

TEST(UISystemTest, WhatThePressReaches) {
  struct Case {
    const char* name;
    std::function<void(UiScene&)> change;
    Vec2 at;
    int clicksA, clicksB;
    bool overUI;
  };
  const Vec2 mid = UiScene::kMiddle;
  // Two outcomes recur. Taking B out of hit testing, by its image, blocking flag or activity,
  // exposes button A, so A is clicked. Making B merely unable to respond leaves its image catching
  // the press, so nobody is clicked though the pointer is over UI. The corner rows show that a
  // rectangle includes its minimum edges and excludes its maximum ones.
  const std::vector<Case> cases = {
      {"outside every button", [](UiScene&) {}, {100, 100}, 0, 0, false},
      {"just inside the button's corner", [](UiScene&) {}, {340, 860}, 0, 1, true},
      {"just outside its far edge", [](UiScene&) {}, {740, 1060}, 0, 0, false},
      {"top panel lets presses through", [](UiScene& s) { s.groupB->blocksRaycasts = false; }, mid, 1, 0, true},
      {"top panel blocks but is not interactable", [](UiScene& s) { s.groupB->interactable = false; }, mid, 0, 0, true},
      {"top panel's group disabled",
       [](UiScene& s) {
         // Blocking is switched off as well, to prove that a disabled group's settings are
         // ignored: B still gets the click.
         s.groupB->blocksRaycasts = false;
         s.groupB->setEnabled(false);
       },
       mid, 0, 1, true},
      {"top panel inactive", [](UiScene& s) { s.panelB->SetActive(false); }, mid, 1, 0, true},
      {"top button inactive", [](UiScene& s) { s.buttonB->gameObject().SetActive(false); }, mid, 1, 0, true},
      {"top image not a raycast target", [](UiScene& s) { s.imageB->raycastTarget = false; }, mid, 1, 0, true},
      {"top image disabled", [](UiScene& s) { s.imageB->setEnabled(false); }, mid, 1, 0, true},
      {"top button not interactable", [](UiScene& s) { s.buttonB->interactable = false; }, mid, 0, 0, true},
      {"top button component disabled", [](UiScene& s) { s.buttonB->setEnabled(false); }, mid, 0, 0, true},
      {"root group not interactable", [](UiScene& s) { s.rootGroup->interactable = false; }, mid, 0, 0, true},
      {"root group lets presses through", [](UiScene& s) { s.rootGroup->blocksRaycasts = false; }, mid, 0, 0, false},
      {"canvas disabled", [](UiScene& s) { s.canvas->setEnabled(false); }, mid, 0, 0, false},
      {"transparent group still blocks", [](UiScene& s) { s.groupB->alpha = 0; }, mid, 0, 1, true},
      {"top button moved aside",
       [](UiScene& s) {
         // Moves the button up to 1360..1560, clear of the press at 960.
         s.buttonB->gameObject().GetComponent<RectTransform>()->anchoredPosition = {0, 500};
       },
       mid, 1, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new scene for each row keeps one row's change from reaching the next.
    UiScene s;
    c.change(s);
    s.Press(c.at);
    EXPECT_EQ(s.clicksA, c.clicksA);
    EXPECT_EQ(s.clicksB, c.clicksB);
    EXPECT_EQ(UI::PointerOverUI(), c.overUI);
  }
}

TEST(UISystemTest, LabelsBubbleToTheirButtonOrLetThePressThrough) {
  UiScene s;
  // A full-size label on top of button B that catches presses itself.
  GameObject& label = s.world.CreateObject("label", &s.buttonB->gameObject().transform());
  UiRect(label, {0, 0}, {1, 1}, {0, 0});
  auto* text = label.AddComponent<Text>();
  text->raycastTarget = true;
  // With the image out of the way, only the label can catch the press. The click then passes up to
  // the button on its parent, while ObjectUnderPointer still names the label that was hit.
  s.imageB->raycastTarget = false;
  s.Press(UiScene::kMiddle);
  EXPECT_EQ(s.clicksB, 1);
  EXPECT_EQ(UI::ObjectUnderPointer(), &label);

  // By default a label lets presses through to what lies below.
  text->raycastTarget = false;
  s.Press(UiScene::kMiddle);
  EXPECT_EQ(s.clicksB, 1);
  EXPECT_EQ(s.clicksA, 1);
}

TEST(UISystemTest, DisabledButtonPassesThePressToAnEnclosingButton) {
  UiScene s;
  int panelClicks = 0;
  // The panel's button has no image of its own. The press hits button B's image, and the search
  // upward skips the disabled Button and stops at this one; it never falls through to panel A.
  s.panelB->AddComponent<Button>()->onClick.AddListener([&] { ++panelClicks; });
  s.buttonB->setEnabled(false);
  s.Press(UiScene::kMiddle);
  EXPECT_EQ(panelClicks, 1);
  EXPECT_EQ(s.clicksB, 0);
  EXPECT_EQ(s.clicksA, 0);
}

TEST(UISystemTest, HigherSortOrderDrawsOnTopThenLaterCanvas) {
  UiScene s;
  // Builds a root canvas with a 100 by 100 button over the middle of the screen. The listener
  // counts into the caller's variable, which must outlive later presses.
  auto addCanvas = [&](const char* name, int order, int& clicks) -> Canvas& {
    GameObject& obj = s.world.CreateObject(name);
    auto* c = obj.AddComponent<Canvas>();
    c->sortOrder = order;
    GameObject& b = s.world.CreateObject(std::string(name) + "Button", &obj.transform());
    UiRect(b, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100});
    b.AddComponent<Image>();
    b.AddComponent<Button>()->onClick.AddListener([&clicks] { ++clicks; });
    return *c;
  };
  int over = 0, sameOrder = 0;
  Canvas& overlay = addCanvas("overlay", 5, over);
  s.canvas->sortOrder = 1;  // the scene's canvas, created first
  s.Press(UiScene::kMiddle);
  EXPECT_EQ(over, 1);
  EXPECT_EQ(s.clicksB, 0);

  addCanvas("later", 5, sameOrder);  // equal order: the later canvas is on top
  s.Press(UiScene::kMiddle);
  EXPECT_EQ(sameOrder, 1);
  EXPECT_EQ(over, 1);

  // A canvas inside another is drawn as part of it, whatever its own order.
  overlay.sortOrder = 0;
  int nestedClicks = 0;
  // It has no RectTransform, so it takes over the rectangle of button A and covers the middle.
  GameObject& nested = s.world.CreateObject("nested", &s.buttonA->gameObject().transform());
  nested.AddComponent<Canvas>()->sortOrder = 100;
  nested.AddComponent<Image>();
  nested.AddComponent<Button>()->onClick.AddListener([&] { ++nestedClicks; });
  s.Press(UiScene::kMiddle);
  // Had the nested order of 100 competed with the root canvases, it would have beaten 5 and taken
  // this click.
  EXPECT_EQ(sameOrder, 2);
  EXPECT_EQ(nestedClicks, 0);
  // With the scene canvas on top again, the nested one stays inside it.
  s.canvas->sortOrder = 10;
  s.Press(UiScene::kMiddle);
  EXPECT_EQ(s.clicksB, 1);
  EXPECT_EQ(nestedClicks, 0);  // it lies in panel A, below panel B
  s.panelB->SetActive(false);
  s.Press(UiScene::kMiddle);
  EXPECT_EQ(nestedClicks, 1);
  EXPECT_EQ(s.clicksA, 0);  // the nested canvas is a child of button A, drawn over it
}

TEST(UISystemTest, HeldPointerDoesNotClickAgainButStaysOverUI) {
  UiScene s;
  s.Press(UiScene::kMiddle);
  s.world.Frame(kUiFrame);  // still held, no new press
  EXPECT_EQ(s.clicksB, 1);
  EXPECT_TRUE(UI::PointerOverUI());
  // The answer follows the current position, not where the press began, and changes once a frame
  // has polled it.
  s.pointer.position = {100, 100};  // moved off while held
  s.world.Frame(kUiFrame);
  EXPECT_FALSE(UI::PointerOverUI());
  EXPECT_EQ(UI::ObjectUnderPointer(), nullptr);
}

TEST(UISystemTest, LayoutFollowsTheScreenSize) {
  UiScene s;
  // The scale becomes 0.5, so the 400 by 200 button shrinks to 200 by 100 about the new centre
  // (270, 480).
  s.world.SetScreenSize(540, 960);
  // The button is now (170, 430) to (370, 530).
  s.Press({530, 470});
  EXPECT_EQ(s.clicksB, 0);
  s.Press({360, 520});
  EXPECT_EQ(s.clicksB, 1);
}

// Sees the UI state from a component's per-frame step.
class UiOverProbe : public Component {
 public:
  static constexpr const char* kTypeName = "TestUiOverProbe";
  // Adds one entry per frame step, so the list shows both the state seen and its order relative to
  // clicks.
  void OnFrame() override { seen.push_back(std::string(UI::PointerOverUI() ? "over" : "clear")); }
  std::vector<std::string> seen;
};

// The click runs before the frame's per-frame steps, and a click that stops
// its panel taking input does not let the same tap through to the game.
TEST(UISystemTest, ClickRunsBeforeFrameStepsWhichStillSeeThePressOverUI) {
  TypeRegistry::Get().Register<UiOverProbe>();
  UiScene s;
  GameObject& host = s.world.CreateObject("probe");
  auto* probe = host.AddComponent<UiOverProbe>();
  s.world.Frame(kUiFrame);  // the probe starts
  // Drops what the starting frame recorded, so that the expected list begins with the press.
  probe->seen.clear();
  s.buttonB->onClick.AddListener([&] {
    probe->seen.push_back("click");
    // Switching the root group off here affects hit tests from the next frame on; the answer for
    // this frame is already settled.
    s.rootGroup->blocksRaycasts = false;  // as a fade-out does at once
    s.rootGroup->interactable = false;
  });
  s.Press(UiScene::kMiddle);
  s.world.Frame(kUiFrame);
  // The press frame gives "click", then "over"; the following frame finds nothing that blocks and
  // gives "clear".
  EXPECT_EQ(probe->seen, (std::vector<std::string>{"click", "over", "clear"}));
}

TEST(UISystemTest, ClickRunsLevelBindingsAndCodeListeners) {
  test::Recorder::Register();
  // The journal is shared between tests, so old entries would spoil the count below.
  test::Recorder::Journal().clear();
  UiScene s;
  GameObject& target = s.world.CreateObject("target");
  target.AddComponent<test::Recorder>()->label = "target";
  s.buttonB->onClick.AddBinding({ObjectRef(&target), "", "Ping", {}});
  // This also drops the counting listener from MakePanel, which is why clicksB stays 0 while the
  // journal holds one ping.
  s.buttonB->onClick.RemoveAllListeners();  // as a button's owner does; bindings stay
  s.Press(UiScene::kMiddle);
  EXPECT_EQ(s.clicksB, 0);
  const auto& journal = test::Recorder::Journal();
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "target:ping"), 1);
}

// A panel written as level data: the registered fields load, and a press on
// its button runs the binding the level gave it.
TEST(UISystemTest, ButtonFromLevelDataRunsItsBinding) {
  test::Recorder::Register();
  test::Recorder::Journal().clear();
  test::TestTempDir dir;
  // The "start" button gives no anchors and so stays centred on its parent: its middle is at 960 -
  // 300 = 660 and its height of 160 reaches from 580 to 740. Its click binding names "flow", which
  // is listed later, so loading has to resolve references to objects further down.
  test::WriteWholeFile(dir / "panel.json", R"({"objects": [
    {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas", "fields": {"sortOrder": 2}}]},
    {"id": "panel", "parent": "canvas", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
      {"type": "CanvasGroup", "fields": {"alpha": 0.5, "interactable": true, "blocksRaycasts": true}}]},
    {"id": "start", "parent": "panel", "components": [
      {"type": "RectTransform", "fields": {"anchoredPosition": [0, -300], "sizeDelta": [400, 160]}},
      {"type": "Image", "fields": {"sprite": "shape:rounded", "color": "#ff8800", "raycastTarget": true}},
      {"type": "Button", "fields": {"interactable": true, "onClick": [{"target": "flow", "op": "Add", "arg": 3}]}}]},
    {"id": "label", "parent": "start", "components": [
      {"type": "RichText", "fields": {"text": "<b>Start</b>", "fontSize": 48, "alignment": "Center"}}]},
    {"id": "flow", "components": [{"type": "TestRecorder", "fields": {"label": "flow"}}]}
  ]})");
  // Must exist before the file is prepared, so that a failure can print the logged errors.
  LogCapture log;
  World world;
  UISystem ui(world);
  UiScriptedPointer pointer;
  world.SetInputSource(&pointer);
  JsonSceneSource source(dir.path());
  // Preparing gives back a callable that creates the objects when run on a world. It is empty on
  // failure, hence the check before the call.
  auto build = source.PrepareFile("panel.json");
  ASSERT_TRUE(build) << ::testing::PrintToString(log.errors());
  build(world);
  auto* recorder = Scene::FindFirst<test::Recorder>();
  ASSERT_NE(recorder, nullptr);
  EXPECT_EQ(Scene::FindFirst<RichText>()->PlainText(), "Start");
  EXPECT_EQ(Scene::FindFirst<Image>()->color, (Color{1, 136.0f / 255, 0, 1}));
  pointer.position = {540, 660};  // the button spans 340..740 x 580..740
  pointer.pressNext = true;
  world.Frame(kUiFrame);
  // One click passes 3 to Add, so a total of 3 also shows that the binding ran just once.
  EXPECT_EQ(recorder->count, 3);
}

// Without a UISystem the queries answer false or null. Current() being null also requires that no
// system from an earlier test is still registered.
TEST(UISystemTest, NoUiPassMeansNothingIsOverUI) {
  World world;
  EXPECT_FALSE(UI::PointerOverUI());
  EXPECT_EQ(UI::ObjectUnderPointer(), nullptr);
  EXPECT_EQ(UISystem::Current(), nullptr);
}

TEST(UITypesTest, RegisteredWithTheirLevelDataFields) {
  struct Case {
    const char* type;
    std::vector<std::pair<const char*, FieldKind>> fields;
  };
  // Level data refers to fields by these names, so a rename or a change of kind breaks existing
  // levels. Fields missing from this table go unnoticed. The RichText row shows that a label's
  // text is reachable through the derived type too.
  const std::vector<Case> cases = {
      {"RectTransform",
       {{"anchorMin", FieldKind::Vec2},
        {"anchorMax", FieldKind::Vec2},
        {"pivot", FieldKind::Vec2},
        {"anchoredPosition", FieldKind::Vec2},
        {"sizeDelta", FieldKind::Vec2}}},
      {"Canvas", {{"sortOrder", FieldKind::Int}}},
      {"CanvasGroup",
       {{"alpha", FieldKind::Float}, {"interactable", FieldKind::Bool}, {"blocksRaycasts", FieldKind::Bool}}},
      {"Image", {{"sprite", FieldKind::Text}, {"color", FieldKind::Color}, {"raycastTarget", FieldKind::Bool}}},
      {"Button", {{"interactable", FieldKind::Bool}, {"onClick", FieldKind::Event}}},
      {"Text",
       {{"text", FieldKind::Text},
        {"fontSize", FieldKind::Float},
        {"color", FieldKind::Color},
        {"alignment", FieldKind::Enum},
        {"richText", FieldKind::Bool},
        {"raycastTarget", FieldKind::Bool}}},
      {"RichText", {{"text", FieldKind::Text}, {"richText", FieldKind::Bool}}},
  };
  World world;  // registers the engine's types
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const TypeInfo* info = TypeRegistry::Get().Find(c.type);
    ASSERT_NE(info, nullptr);
    for (const auto& [name, kind] : c.fields) {
      const FieldInfo* f = info->FindField(name);
      // The pointer is used on the next line, so a missing field must end the test here.
      ASSERT_NE(f, nullptr) << name;
      EXPECT_EQ(f->kind, kind) << name;
    }
  }
  EXPECT_TRUE(TypeRegistry::Get().Find("RichText")->IsA("Text"));
  // A rich label made from level data reads its markup.
  GameObject& obj = world.CreateObject("label");
  // Adding by type name goes through the registry, as level data does; the cast holds because that
  // name creates a RichText.
  auto* rich = static_cast<RichText*>(obj.AddComponent("RichText"));
  rich->text = "<b>x</b>";
  EXPECT_EQ(rich->PlainText(), "x");
}

}  // namespace
}  // namespace th
