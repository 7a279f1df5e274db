// Game code must not see the window and input library.
#include <SDL.h>
