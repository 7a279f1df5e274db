#include "platform/Platform.h"

namespace th::Platform {

namespace {
bool g_editorOnWindows = false;  // no build of this game runs inside such an editor
}  // namespace

bool IsEditorOnWindows() {
  return g_editorOnWindows;
}
void SetEditorOnWindowsForTests(bool value) {
  g_editorOnWindows = value;
}

}  // namespace th::Platform
