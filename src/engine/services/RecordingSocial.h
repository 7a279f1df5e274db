#pragma once
// Test backend: records calls; the test decides when initialisation finishes.
#include <functional>
#include <vector>

#include "platform/Social.h"

namespace th {

class RecordingSocial : public SocialBackend {
 public:
  bool IsInitialized() const override { return initialized; }
  void Initialize(std::function<void()> onInitialized) override;
  void ActivateApp() override { ++activations; }

  // Marks the service initialised and runs the waiting callbacks, in order.
  void FinishInitialization();

  bool initialized = false;
  int initializeCount = 0;
  int activations = 0;
  std::vector<std::function<void()>> waiting;
};

}  // namespace th
