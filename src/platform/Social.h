#pragma once
// The social service: initialised once, then told that the app was activated.
#include <functional>

namespace th {

class SocialBackend {
 public:
  virtual ~SocialBackend() = default;
  virtual bool IsInitialized() const = 0;
  // The callback runs once initialisation has finished, never from inside
  // this call: on a later frame at the earliest.
  virtual void Initialize(std::function<void()> onInitialized) = 0;
  virtual void ActivateApp() = 0;
};

namespace Social {
// Calls go to the installed backend; without one IsInitialized is false and
// the others do nothing (an Initialize callback is never delivered).
bool IsInitialized();
void Initialize(std::function<void()> onInitialized);
void ActivateApp();
// Process-wide; null uninstalls. Returns the backend it replaces.
SocialBackend* SetBackend(SocialBackend* backend);
SocialBackend* Backend();
}  // namespace Social

}  // namespace th
