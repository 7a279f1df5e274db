#pragma once
// The rich label: a Text that reads its markup by default. A separate type so
// components can ask for a rich label rather than a plain one; it registers
// with Text as its base, so it takes the same level-data fields.
#include "platform/Text.h"

namespace th {

class RichText : public Text {
 public:
  static constexpr const char* kTypeName = "RichText";
  static void Register();  // after Text::Register

  RichText() { richText = true; }
};

}  // namespace th
