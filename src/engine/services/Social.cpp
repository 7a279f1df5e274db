/*
 * Forwards calls to one installed backend, held as a raw pointer that is not deleted here; with
 * none installed, actions do nothing and IsInitialized is false.
 */
#include "platform/Social.h"

namespace th {

namespace {
SocialBackend* g_socialBackend = nullptr;
}  // namespace

namespace Social {

bool IsInitialized() {
  return g_socialBackend && g_socialBackend->IsInitialized();
}

// With no backend the callback is dropped and never runs.
void Initialize(std::function<void()> onInitialized) {
  if (g_socialBackend) g_socialBackend->Initialize(std::move(onInitialized));
}

void ActivateApp() {
  if (g_socialBackend) g_socialBackend->ActivateApp();
}

// Null uninstalls; the returned pointer lets a caller put the earlier backend back.
SocialBackend* SetBackend(SocialBackend* backend) {
  SocialBackend* previous = g_socialBackend;
  g_socialBackend = backend;
  return previous;
}

SocialBackend* Backend() {
  return g_socialBackend;
}

}  // namespace Social
}  // namespace th
