#include "engine/TweenEngine.h"
// Placeholder until the tween engine lands.
namespace th {
void TweenEngine::Advance(float) {}
void TweenEngine::KillAll(bool) {}
}  // namespace th
