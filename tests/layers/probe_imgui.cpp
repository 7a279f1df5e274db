// Game code must not see the UI drawing library.
#include <imgui.h>
