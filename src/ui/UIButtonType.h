#pragma once

namespace TavloGames {

// The kinds of button that the shared button event carries.
enum class UIButtonType : int {
  Start = 0,
  Continue = 1,
  Skin = 2,
};

}  // namespace TavloGames
