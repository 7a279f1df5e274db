// Cost of the per-frame UI pass (layout, hit test, click) for a panel-style UI,
// in a scene that also holds many components that are not UI.
#include <benchmark/benchmark.h>

#include "engine/core/World.h"
#include "engine/ui/UISystem.h"
#include "platform/Button.h"
#include "platform/Canvas.h"
#include "platform/CanvasGroup.h"
#include "platform/Image.h"
#include "platform/RectTransform.h"
#include "platform/Text.h"

namespace th {
namespace {

// Presses every frame at the centre, where the last panel's button sits.
class UiBenchPointer : public InputSource {
 public:
  void Poll(float, InputState& state) override {
    state.pointerDown = true;
    state.pointerHeld = true;
    state.pointerPosition = {540, 960};
  }
};

void BM_UIPass(benchmark::State& state) {
  World world;
  UISystem ui(world);
  UiBenchPointer pointer;
  world.SetInputSource(&pointer);
  const int buttons = static_cast<int>(state.range(0));
  for (int i = 0; i < static_cast<int>(state.range(1)); ++i)
    world.CreateObject("prop").AddComponent<CanvasGroup>()->setEnabled(false);  // scene filler
  GameObject& canvas = world.CreateObject("Canvas");
  canvas.AddComponent<Canvas>();
  long clicks = 0;
  for (int p = 0; p < buttons / 10; ++p) {
    GameObject& panel = world.CreateObject("panel", &canvas.transform());
    auto* rt = panel.AddComponent<RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    panel.AddComponent<CanvasGroup>();
    for (int b = 0; b < 10; ++b) {
      GameObject& button = world.CreateObject("button", &panel.transform());
      button.AddComponent<RectTransform>()->anchoredPosition = {0, (b - 5) * 120.0f};
      button.AddComponent<Image>();
      button.AddComponent<Button>()->onClick.AddListener([&clicks] { ++clicks; });
      GameObject& label = world.CreateObject("label", &button.transform());
      label.AddComponent<RectTransform>();
      label.AddComponent<Text>()->text = "Buy";
    }
  }
  world.Frame(1.0f / 60);
  for (auto _ : state) world.Frame(1.0f / 60);
  benchmark::DoNotOptimize(clicks);
  state.counters["ui objects"] = double(buttons / 10 * 21 + 1);
}
BENCHMARK(BM_UIPass)->Args({100, 0})->Args({1000, 0})->Args({100, 5000})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace th

BENCHMARK_MAIN();
