#pragma once
// Runs every tween of a world; advanced once per frame after routines, by the
// scaled frame delta. Tweens live in one contiguous slot array with a free list
// and a generation per slot; callbacks live beside it and are touched only when
// set. The rules the game relies on are written in platform/Tween.h.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/Tween.h"

namespace th {

class World;
class GameObject;

class TweenEngine {
 public:
  explicit TweenEngine(World& world);
  ~TweenEngine();
  TweenEngine(const TweenEngine&) = delete;
  TweenEngine& operator=(const TweenEngine&) = delete;

  // The engine a handle belongs to, if it still exists.
  static TweenEngine* Find(uint32_t serial);

  void Advance(float deltaSeconds);
  int KillAll(bool complete);
  // Ends every tween without running any callback (the world is going away).
  void DiscardAll();
  int Kill(const GameObject& target, bool complete);
  bool IsTweening(const GameObject& target) const;
  int ActiveCount() const;

  Tween Move(GameObject& obj, const Vec3& to, float duration);
  Tween MoveAxis(GameObject& obj, int axis, float to, float duration);
  Tween LocalMove(GameObject& obj, const Vec3& to, float duration);
  Tween Scale(GameObject& obj, const Vec3& to, float duration);
  Tween LookAt(GameObject& obj, const Vec3& worldPoint, float duration, const Vec3& up);
  Tween To(std::function<float()> getter, std::function<void(float)> setter, float endValue, float duration);

  // Handle operations; all do nothing for a handle that is no longer live.
  bool IsActive(Handle h) const;
  void SetEase(Handle h, Ease ease);
  void SetDelay(Handle h, float seconds);
  void SetTarget(Handle h, ObjectRef target);
  void SetOnUpdate(Handle h, std::function<void()> fn);
  void SetOnComplete(Handle h, std::function<void()> fn);
  void SetOnKill(Handle h, std::function<void()> fn);
  void Kill(Handle h, bool complete);

 private:
  enum class Kind : uint8_t { Position, PositionAxis, LocalPosition, Scale, LookAt, Float };

  struct Slot {
    uint32_t generation = 1;
    bool live = false;
    bool started = false;    // start values read
    bool hasTarget = false;  // target must stay alive
    bool hasUpdate = false;
    bool hasValueFns = false;  // getter and setter (float tweens)
    Kind kind = Kind::Float;
    Ease ease = kDefaultEase;
    uint8_t axis = 0;
    float duration = 0, delay = 0, elapsed = 0;
    Handle target;
    Vec3 from{0}, to{0}, up{0, 1, 0};
    Quat fromRot{1, 0, 0, 0}, toRot{1, 0, 0, 0};
  };
  struct Callbacks {
    std::function<void()> onUpdate, onComplete, onKill;
    std::function<float()> getter;
    std::function<void(float)> setter;
    bool updateReplaced = false;  // set while its update runs
  };
  // Position in start order; a stale generation marks an ended tween.
  struct Entry {
    uint32_t index;
    uint32_t generation;
  };

  Slot* Live(Handle h);
  const Slot* Live(Handle h) const;
  Tween Create(Kind kind, GameObject* obj, float duration);
  bool TargetGone(const Slot& s) const;
  // Reads the start values; false when the target vanished.
  bool Start(uint32_t index);
  void Apply(uint32_t index, float progress, bool atEnd);
  void RunUpdate(uint32_t index, uint32_t generation);
  // Frees the slot, then runs the chosen callbacks from local copies.
  void Finish(uint32_t index, bool runComplete, bool runKill);
  void Drop(uint32_t index);
  void Release(uint32_t index);
  void Force(uint32_t index);
  std::vector<Entry> Snapshot() const;

  World& world_;
  uint32_t serial_;
  std::vector<Slot> slots_;
  std::vector<Callbacks> callbacks_;
  std::vector<uint32_t> free_;
  std::vector<Entry> running_;  // advanced by Advance
  std::vector<Entry> pending_;  // started since; joins running_ next Advance
  int liveCount_ = 0;
  bool advancing_ = false;
};

}  // namespace th
