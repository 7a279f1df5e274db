#pragma once
// The running program as game code sees it.
namespace th::Application {

// Asks the front end to stop after this frame: the desktop saves and closes
// its window, a headless run ends there and prints its summary.
void Quit();
bool QuitRequested();

}  // namespace th::Application
