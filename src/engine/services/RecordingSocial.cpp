/*
 * Queues initialisation callbacks until FinishInitialization, which sets the flag first and then
 * runs them.
 */
#include "engine/services/RecordingSocial.h"

namespace th {

void RecordingSocial::Initialize(std::function<void()> onInitialized) {
  ++initializeCount;
  waiting.push_back(std::move(onInitialized));
}

void RecordingSocial::FinishInitialization() {
  initialized = true;
  std::vector<std::function<void()>> ready;
  // Emptying the queue first lets a callback call Initialize again without changing the vector
  // being looped over.
  ready.swap(waiting);
  for (auto& fn : ready)
    if (fn) fn();
}

}  // namespace th
