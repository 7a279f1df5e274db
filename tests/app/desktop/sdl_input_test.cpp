// The desktop's own keys and the SDL keys the game sees. Linked on its own
// with SDL, apart from the main test binary, which loads no window library.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "app/desktop/SdlInput.h"

namespace th {
namespace {

SDL_KeyboardEvent SdlKeyEvent(SDL_Keycode code, Uint16 mod, bool repeat) {
  SDL_KeyboardEvent key{};
  key.type = SDL_KEYDOWN;
  key.state = SDL_PRESSED;
  key.repeat = repeat ? 1 : 0;
  key.keysym.sym = code;
  key.keysym.mod = mod;
  return key;
}

struct FullScreenCase {
  std::string name;
  SDL_Keycode code;
  Uint16 mod;
  bool repeat;
  bool toggles;
};
// Test names and failure messages show the case by its name.
void PrintTo(const FullScreenCase& c, std::ostream* os) {
  *os << c.name;
}

class SdlFullScreenKeyTest : public ::testing::TestWithParam<FullScreenCase> {};

TEST_P(SdlFullScreenKeyTest, TogglesOnlyOnAFreshF11OrAltEnter) {
  const FullScreenCase& c = GetParam();
  EXPECT_EQ(SdlInput::TogglesFullScreen(SdlKeyEvent(c.code, c.mod, c.repeat)), c.toggles);
}

INSTANTIATE_TEST_SUITE_P(Keys, SdlFullScreenKeyTest,
                         ::testing::Values(FullScreenCase{"F11", SDLK_F11, KMOD_NONE, false, true},
                                           FullScreenCase{"F11WithShift", SDLK_F11, KMOD_LSHIFT, false, true},
                                           FullScreenCase{"F11Repeated", SDLK_F11, KMOD_NONE, true, false},
                                           FullScreenCase{"LeftAltEnter", SDLK_RETURN, KMOD_LALT, false, true},
                                           FullScreenCase{"RightAltEnter", SDLK_RETURN, KMOD_RALT, false, true},
                                           FullScreenCase{"AltKeypadEnter", SDLK_KP_ENTER, KMOD_LALT, false, true},
                                           FullScreenCase{"AltEnterRepeated", SDLK_RETURN, KMOD_LALT, true, false},
                                           FullScreenCase{"PlainEnter", SDLK_RETURN, KMOD_NONE, false, false},
                                           FullScreenCase{"CtrlEnter", SDLK_RETURN, KMOD_LCTRL, false, false},
                                           FullScreenCase{"AltOther", SDLK_a, KMOD_LALT, false, false},
                                           FullScreenCase{"F12", SDLK_F12, KMOD_NONE, false, false}),
                         [](const ::testing::TestParamInfo<FullScreenCase>& info) { return info.param.name; });

// Plain Enter still reaches the game, as the key scripts call "Enter".
TEST(SdlInputTest, EnterIsAGameKeyAndItsPressShowsInTheNextPoll) {
  SdlInput input;
  SDL_Event e{};
  e.key = SdlKeyEvent(SDLK_RETURN, KMOD_NONE, false);
  input.HandleEvent(e, false);
  InputState state;
  input.Poll(0, state);
  EXPECT_TRUE(state.keysDown.test(static_cast<size_t>(Key::Enter)));
  EXPECT_TRUE(state.keysHeld.test(static_cast<size_t>(Key::Enter)));
}

}  // namespace
}  // namespace th
