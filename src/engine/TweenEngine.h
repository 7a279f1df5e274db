#pragma once
// Runs every tween of a world; advanced once per frame after routines.
namespace th {

class World;

class TweenEngine {
 public:
  explicit TweenEngine(World& world) : world_(world) {}
  void Advance(float deltaSeconds);
  void KillAll(bool complete);

 private:
  [[maybe_unused]] World& world_;
};

}  // namespace th
