#include "props/FPSCounter.h"

#include <climits>
#include <string>

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Time.h"
#include "platform/Transform.h"

namespace TavloGames {

namespace {
// A rich label is a Text too; the plain label is one that is not rich.
th::Text* PlainLabelOn(const th::GameObject& obj) {
  for (th::Text* label : obj.GetComponents<th::Text>())
    if (!dynamic_cast<th::RichText*>(label)) return label;
  return nullptr;
}
}  // namespace

void FPSCounter::OnCreated() {
  th::GameObject& self = gameObject();
  if (DontDestroy) {
    // Only a root survives a load, and taking the label out of its canvas
    // would hide it; a nested counter stays where it is, with its scene.
    if (self.transform().parent())
      th::Log::Error("FPSCounter '{}': only a root object survives scene loads; this one stays with its scene",
                     self.name());
    else
      th::Scene::DontDestroyOnLoad(self);
  }
  if (useTmp) {
    if (!_tmp) _tmp = self.GetComponent<th::RichText>();
    if (!_tmp) {
      th::Log::Error("Tavlo FPS Counter : <RichText> Cannot Founded");
      th::Scene::Destroy(self);
    }
  } else {
    if (!_text) _text = PlainLabelOn(self);
    if (!_text) {
      th::Log::Error("Tavlo FPS Counter : <Text> Cannot Founded");
      th::Scene::Destroy(self);
    }
  }
}

void FPSCounter::OnFrame() {
  th::Text* label = useTmp ? static_cast<th::Text*>(_tmp.get()) : _text.get();
  const float frameTime = th::Time::UnscaledDeltaTime();
  // No time passed: there is no rate to show, so the last one stays.
  if (!label || !(frameTime > 0)) return;
  const float rate = 1.0f / frameTime;
  const int shown = rate < static_cast<float>(INT_MAX) ? static_cast<int>(rate) : INT_MAX;
  label->text = "FPS " + std::to_string(shown);
}

}  // namespace TavloGames
