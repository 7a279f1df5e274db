#pragma once
// Delayed calls by operation name and routines, advanced by the frame loop.
#include <string>
#include <string_view>

#include "platform/Component.h"

namespace th {

class World;

class Scheduler {
 public:
  explicit Scheduler(World& world) : world_(world) {}

  // Frame step 5: routines waiting a frame or seconds, then due delayed calls.
  void Advance();
  // Frame step 9: routines waiting for the end of the frame.
  void RunEndOfFrame();
  // Stops the component's routines and cancels its delayed calls.
  void OnComponentDestroyed(Component& c);

  void Invoke(Component& c, std::string operation, float delaySeconds, const OpArg& arg);
  void CancelInvoke(Component& c, std::string_view operation);  // empty: all of c
  bool IsInvoking(const Component& c, std::string_view operation) const;

 private:
  [[maybe_unused]] World& world_;
};

}  // namespace th
