#pragma once
// The social service on a desktop: initialisation finishes at the start of
// the frame after the one it was asked in (the world's Input stage), then the
// waiting callbacks run in the order given. Activations are counted and
// logged; one before initialisation has finished is logged as an error.
#include <functional>
#include <vector>

#include "platform/Social.h"

namespace th {

class World;

class DesktopSocial : public SocialBackend {
 public:
  // Registers a stage hook; must be destroyed before the world.
  explicit DesktopSocial(World& world);
  ~DesktopSocial() override;
  DesktopSocial(const DesktopSocial&) = delete;
  DesktopSocial& operator=(const DesktopSocial&) = delete;

  bool IsInitialized() const override { return initialized_; }
  // Asked again after it has finished, the callback still comes a frame later.
  void Initialize(std::function<void()> onInitialized) override;
  void ActivateApp() override;

  int activationCount() const { return activations_; }

 private:
  void Deliver();

  World& world_;
  int hookId_ = 0;
  bool initialized_ = false;
  long requestedFrame_ = 0;
  std::vector<std::function<void()>> waiting_;
  int activations_ = 0;
};

}  // namespace th
