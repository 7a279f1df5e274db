/*
 * Initialize queues a callback and notes the frame; Deliver, hooked to the world's Input stage,
 * runs the queue once the frame count has moved on.
 */
#include "engine/services/DesktopSocial.h"

#include "engine/core/World.h"
#include "platform/Log.h"

namespace th {

DesktopSocial::DesktopSocial(World& world) : world_(world) {
  hookId_ = world_.AddStageHook(FrameStage::Input, [this](float) { Deliver(); });
}

DesktopSocial::~DesktopSocial() {
  // The hook captures this object, so it must not outlive it.
  world_.RemoveStageHook(hookId_);
}

void DesktopSocial::Initialize(std::function<void()> onInitialized) {
  if (!initialized_ && waiting_.empty()) Log::Info("social: initialising");
  requestedFrame_ = world_.time().frameCount;
  waiting_.push_back(std::move(onInitialized));
}

void DesktopSocial::Deliver() {
  // A request made in frame 10 is held for the rest of that frame and delivered in frame 11.
  if (waiting_.empty() || world_.time().frameCount <= requestedFrame_) return;
  if (!initialized_) {
    initialized_ = true;
    Log::Info("social: initialised");
  }
  // Callbacks may ask again; those wait for another frame.
  std::vector<std::function<void()>> ready;
  // Emptying the queue first lets callbacks add to it without disturbing the loop.
  ready.swap(waiting_);
  for (auto& fn : ready)
    if (fn) fn();
}

void DesktopSocial::ActivateApp() {
  ++activations_;
  if (!initialized_)
    Log::Error("social: app activation reported before initialisation finished");
  else
    Log::Info("social: app activated");
}

}  // namespace th
