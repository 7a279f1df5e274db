#pragma once
// What kind of platform the game runs on.
namespace th::Platform {

// Whether the game runs inside the engine's editor on a Windows desktop.
// This engine has no such editor, so every build answers false unless a test
// forces the answer.
bool IsEditorOnWindows();
void SetEditorOnWindowsForTests(bool value);

}  // namespace th::Platform
