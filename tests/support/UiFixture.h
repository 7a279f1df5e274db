#pragma once
// A level's UI in code: a canvas with the start, in-game, end and skin panels,
// their buttons at separate places on screen, a pointer script and the UI pass.
#include <memory>

#include "engine/ui/UISystem.h"
#include "platform/Button.h"
#include "platform/Canvas.h"
#include "platform/CanvasGroup.h"
#include "platform/Image.h"
#include "platform/Input.h"
#include "platform/RectTransform.h"
#include "platform/Text.h"
#include "support/GameFixture.h"

namespace th::test {

// A press lasts one frame.
class TapScript : public InputSource {
 public:
  void Poll(float, InputState& state) override {
    state.pointerPosition = position;
    state.pointerDown = press;
    press = false;
  }
  void Tap(Vec2 at) {
    position = at;
    press = true;
  }
  Vec2 position{0, 0};
  bool press = false;
};

class UiFixture : public GameFixture {
 protected:
  UiFixture() : ui(std::make_unique<UISystem>(world)) {
    world.SetScreenSize(1080, 1920);
    world.SetInputSource(&taps);
    canvas = &world.CreateObject("UI Root");
    canvas->AddComponent<Canvas>();
  }
  ~UiFixture() override {
    world.SetInputSource(nullptr);
    ui.reset();
  }

  // A full-screen panel with a canvas group, hidden and closed to input.
  CanvasGroup& Panel(const char* name, GameObject* parent = nullptr) {
    GameObject& obj = world.CreateObject(name, parent ? &parent->transform() : &canvas->transform());
    auto* rt = obj.AddComponent<RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    auto* cg = obj.AddComponent<CanvasGroup>();
    cg->alpha = 0;
    cg->interactable = false;
    cg->blocksRaycasts = false;
    return *cg;
  }

  // A 200 x 100 button centred at a reference-pixel point, with a label.
  Button& MakeButton(const char* name, GameObject& parent, Vec2 centre) {
    GameObject& obj = world.CreateObject(name, &parent.transform());
    auto* rt = obj.AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->sizeDelta = {200, 100};
    rt->anchoredPosition = centre;
    obj.AddComponent<Image>();
    GameObject& label = world.CreateObject(std::string(name) + " Label", &obj.transform());
    label.AddComponent<Text>();
    return *obj.AddComponent<Button>();
  }

  void TapAndFrame(Vec2 at) {
    taps.Tap(at);
    Frames(1);
  }

  TapScript taps;
  std::unique_ptr<UISystem> ui;
  GameObject* canvas = nullptr;
};

}  // namespace th::test
