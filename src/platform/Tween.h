#pragma once
// Tweens: move one value of an object (or any float through a getter and a
// setter) to an end value over a duration.
//
// Timing: tweens advance once per frame, after routines and delayed calls, by
// the frame's scaled delta, so a time scale of 0 freezes them. A tween started
// before that step advances by the whole delta of the same frame; one started
// from a tween callback first advances on the next frame. Start values are read
// when a tween first advances (after its delay), not when it is created.
//
// Completion and kill callbacks, in this order and each at most once:
//  - reaching the end: the end value is set, then update, completion, kill;
//  - killed early (Kill()): kill alone, the value stays where it is;
//  - forced to the end (Complete() or Kill(true)): the end value is set, then
//    completion, kill (no update).
// Update runs after every step; a frame with zero delta steps nothing that has
// already started. Inside any callback the tween reads as inactive once it has
// ended. Callbacks may kill, complete or start tweens, their own included; a
// tween started by the callbacks of KillAll or Kill(obj) survives that call.
// A tween whose target object was destroyed is dropped without callbacks the
// next time it is touched; the world's teardown ends what is left without
// running any callback, before and after the objects' destroy hooks.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace th {

class GameObject;

enum class Ease : uint8_t {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InExpo,
  OutExpo,
  InOutExpo,
  InBack,
  OutBack,
  InOutBack,
  InBounce,
  OutBounce,
  InOutBounce,
};

// The ease of every tween that does not set one.
constexpr Ease kDefaultEase = Ease::OutQuad;

// Eased progress for t in [0, 1]: 0 at 0 and exactly 1 at 1; the Back eases
// leave [0, 1] in between.
float EaseValue(Ease ease, float t);
// Names as spelled in the enum ("OutQuad"); nullopt for an unknown name.
std::optional<Ease> EaseFromName(std::string_view name);
std::string_view EaseName(Ease ease);

// Handle to one tween: cheap to copy, generational. Once its tween has ended
// (or its world is gone) it reads as inactive and every call does nothing.
// Setters return the handle so they chain.
class Tween {
 public:
  Tween() = default;

  bool IsActive() const;

  Tween& SetEase(Ease ease);
  // Only before the tween starts; seconds of frame time.
  Tween& SetDelay(float seconds);
  // Links a float tween to an object: killed and completed with it, dropped
  // when it is destroyed. Object tweens already target the object they move
  // and ignore this.
  Tween& SetTarget(ObjectRef target);
  Tween& OnUpdate(std::function<void()> fn);
  Tween& OnComplete(std::function<void()> fn);
  Tween& OnKill(std::function<void()> fn);

  // Stops the tween: with complete, as Complete(); else the kill callback runs.
  void Kill(bool complete = false);
  // Jumps to the end value, then completion and kill callbacks.
  void Complete();

  Handle handle() const { return handle_; }
  bool operator==(const Tween&) const = default;

 private:
  friend class TweenEngine;
  Tween(uint32_t engine, Handle handle) : engine_(engine), handle_(handle) {}

  uint32_t engine_ = 0;
  Handle handle_;
};

// Starts and stops tweens of the current world.
namespace Tweens {

// World position.
Tween Move(GameObject& obj, const Vec3& to, float duration);
// One axis of the world position; the other axes are left as they are.
Tween MoveX(GameObject& obj, float to, float duration);
Tween MoveY(GameObject& obj, float to, float duration);
Tween MoveZ(GameObject& obj, float to, float duration);
Tween LocalMove(GameObject& obj, const Vec3& to, float duration);
// Local scale.
Tween Scale(GameObject& obj, const Vec3& to, float duration);
// Turns the object (world rotation) until its forward axis points at the world
// point as it was seen from where the object stood when the tween started.
Tween LookAt(GameObject& obj, const Vec3& worldPoint, float duration, const Vec3& up = math::kUp);
// A free float: the getter is read once at the start, the setter written every step.
Tween To(std::function<float()> getter, std::function<void(float)> setter, float endValue, float duration);

// Tweens targeting obj, oldest first; returns how many ended. Tweens started by
// the callbacks of this call are left running.
int Kill(GameObject& obj, bool complete = false);
int Complete(GameObject& obj);
int KillAll(bool complete = false);
bool IsTweening(const GameObject& obj);
int ActiveCount();

}  // namespace Tweens
}  // namespace th
