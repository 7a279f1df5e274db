#pragma once
// Shows the frame rate of the last frame, from real time, in a label.
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/RichText.h"
#include "platform/Text.h"

namespace th {
class TypeRegistry;
}

namespace TavloGames {

class FPSCounter : public th::Component {
 public:
  static constexpr const char* kTypeName = "FPSCounter";

  bool DontDestroy = true;     // the counter's object survives scene loads
  bool useTmp = true;          // write to _tmp rather than _text
  th::Ref<th::Text> _text;     // found on the object when not set
  th::Ref<th::RichText> _tmp;  // found on the object when not set

  void OnCreated() override;
  void OnFrame() override;
};

}  // namespace TavloGames
