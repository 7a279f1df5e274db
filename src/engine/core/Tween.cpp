/*
 * Holds the easing curves and the caller's side of tweening. The Tweens functions create or query
 * tweens through the current world's engine, while a Tween handle finds its own engine by serial
 * on every call, so it holds no pointer that could dangle. When that lookup fails the call does
 * nothing, and the setters still return the handle so chains keep working. The engine calls back
 * into EaseValue for the progress of each step.
 */
#include "platform/Tween.h"

#include <array>
#include <cassert>
#include <cmath>
#include <utility>

#include "engine/core/TweenEngine.h"
#include "engine/core/World.h"

namespace th {

namespace {

struct TweenEaseName {
  Ease ease;
  std::string_view name;
};

// Serves lookups in both directions, so a new Ease needs a row here as well as a case in
// EaseValue.
constexpr std::array<TweenEaseName, 22> kTweenEaseNames{{
    {Ease::Linear, "Linear"},           {Ease::InSine, "InSine"},     {Ease::OutSine, "OutSine"},
    {Ease::InOutSine, "InOutSine"},     {Ease::InQuad, "InQuad"},     {Ease::OutQuad, "OutQuad"},
    {Ease::InOutQuad, "InOutQuad"},     {Ease::InCubic, "InCubic"},   {Ease::OutCubic, "OutCubic"},
    {Ease::InOutCubic, "InOutCubic"},   {Ease::InQuart, "InQuart"},   {Ease::OutQuart, "OutQuart"},
    {Ease::InOutQuart, "InOutQuart"},   {Ease::InExpo, "InExpo"},     {Ease::OutExpo, "OutExpo"},
    {Ease::InOutExpo, "InOutExpo"},     {Ease::InBack, "InBack"},     {Ease::OutBack, "OutBack"},
    {Ease::InOutBack, "InOutBack"},     {Ease::InBounce, "InBounce"}, {Ease::OutBounce, "OutBounce"},
    {Ease::InOutBounce, "InOutBounce"},
}};

// Four arcs of one parabola, each shifted to its own low point and lifted so that neighbours meet.
// For t = 0.5 the second arc applies: t becomes about -0.0455, its scaled square is 0.015625, and
// the result is 0.765625.
float TweenOutBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// Tweens of handles go to the engine that made them; new ones to the current world.
TweenEngine* TweenCurrentEngine() {
  // With asserts compiled out a missing world gives null, which the callers turn into an empty
  // Tween, 0 or false.
  World* world = World::Current();
  assert(world && "tweens need a current world");
  return world ? &world->tweens() : nullptr;
}

}  // namespace

// Maps linear progress to eased progress. The ends are pinned to exactly 0 and 1 because some
// curves miss them: InExpo's formula gives 2^-10 at t = 0. Between the ends the Back curves may
// leave the 0 to 1 range, so callers must not assume a clamped result.
float EaseValue(Ease ease, float t) {
  if (!(t > 0)) return 0;  // NaN too
  if (t >= 1) return 1;
  constexpr float kPi = 3.14159265358979f;
  constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1;
  const float u = 1 - t;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine:
      return std::sin(t * kPi / 2);
    case Ease::InOutSine:
      return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return 1 - u * u;
    case Ease::InOutQuad:
      // The halves meet at 0.5: both formulas give 0.5 there, and t = 0.75 gives 1 - 2 * 0.0625 =
      // 0.875.
      return t < 0.5f ? 2 * t * t : 1 - 2 * u * u;
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic:
      return 1 - u * u * u;
    case Ease::InOutCubic:
      return t < 0.5f ? 4 * t * t * t : 1 - 4 * u * u * u;
    case Ease::InQuart:
      return t * t * t * t;
    case Ease::OutQuart:
      return 1 - u * u * u * u;
    case Ease::InOutQuart:
      return t < 0.5f ? 8 * t * t * t * t : 1 - 8 * u * u * u * u;
    case Ease::InExpo:
      return std::exp2(10 * t - 10);
    case Ease::OutExpo:
      return 1 - std::exp2(-10 * t);
    case Ease::InOutExpo:
      return t < 0.5f ? std::exp2(20 * t - 10) / 2 : (2 - std::exp2(-20 * t + 10)) / 2;
    case Ease::InBack:
      // Dips below zero before rising: t = 0.5 gives about 0.338 - 0.425 = -0.088.
      return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack:
      return 1 - c3 * u * u * u + c1 * u * u;
    case Ease::InOutBack:
      return t < 0.5f ? (4 * t * t * ((c2 + 1) * 2 * t - c2)) / 2 : (4 * u * u * ((c2 + 1) * (2 * t - 2) + c2) + 2) / 2;
    case Ease::InBounce:
      return 1 - TweenOutBounce(u);
    case Ease::OutBounce:
      return TweenOutBounce(t);
    case Ease::InOutBounce:
      // Each half replays the whole bounce at double speed and half height; t = 0.25 gives (1 -
      // 0.765625) / 2, about 0.117.
      return t < 0.5f ? (1 - TweenOutBounce(1 - 2 * t)) / 2 : (1 + TweenOutBounce(2 * t - 1)) / 2;
  }
  // Reached just for a value outside the enumerators above, which then eases linearly.
  return t;
}

// The match is exact, case included; an unlisted name gives nullopt.
std::optional<Ease> EaseFromName(std::string_view name) {
  for (const TweenEaseName& e : kTweenEaseNames)
    if (e.name == name) return e.ease;
  return std::nullopt;
}

// "Unknown" is not in the table, so it does not convert back through EaseFromName.
std::string_view EaseName(Ease ease) {
  for (const TweenEaseName& e : kTweenEaseNames)
    if (e.ease == ease) return e.name;
  return "Unknown";
}

bool Tween::IsActive() const {
  TweenEngine* e = TweenEngine::Find(engine_);
  return e && e->IsActive(handle_);
}

// May be called while the tween runs; the next step then uses the new curve on the time already
// elapsed, which can make the value jump.
Tween& Tween::SetEase(Ease ease) {
  if (TweenEngine* e = TweenEngine::Find(engine_)) e->SetEase(handle_, ease);
  return *this;
}

// Takes effect only until the tween starts; the engine ignores it afterwards.
Tween& Tween::SetDelay(float seconds) {
  if (TweenEngine* e = TweenEngine::Find(engine_)) e->SetDelay(handle_, seconds);
  return *this;
}

// Binds a value tween to an object's lifetime. The engine ignores it for the other kinds, which
// already have their object as target.
Tween& Tween::SetTarget(ObjectRef target) {
  if (TweenEngine* e = TweenEngine::Find(engine_)) e->SetTarget(handle_, target);
  return *this;
}

Tween& Tween::OnUpdate(std::function<void()> fn) {
  if (TweenEngine* e = TweenEngine::Find(engine_)) e->SetOnUpdate(handle_, std::move(fn));
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
  if (TweenEngine* e = TweenEngine::Find(engine_)) e->SetOnComplete(handle_, std::move(fn));
  return *this;
}

Tween& Tween::OnKill(std::function<void()> fn) {
  if (TweenEngine* e = TweenEngine::Find(engine_)) e->SetOnKill(handle_, std::move(fn));
  return *this;
}

// With complete, the end value is applied and onComplete runs before onKill; without it the value
// stays where it is and only onKill runs.
void Tween::Kill(bool complete) {
  if (TweenEngine* e = TweenEngine::Find(engine_)) e->Kill(handle_, complete);
}

void Tween::Complete() {
  Kill(true);
}

namespace Tweens {

// The start position is read at the tween's first step, not here, so a delayed move leaves from
// wherever the object is by then.
Tween Move(GameObject& obj, const Vec3& to, float duration) {
  TweenEngine* e = TweenCurrentEngine();
  return e ? e->Move(obj, to, duration) : Tween{};
}

// Writes one world axis and rereads the others at each step, so MoveX and MoveY can run on one
// object together.
Tween MoveX(GameObject& obj, float to, float duration) {
  TweenEngine* e = TweenCurrentEngine();
  return e ? e->MoveAxis(obj, 0, to, duration) : Tween{};
}

Tween MoveY(GameObject& obj, float to, float duration) {
  TweenEngine* e = TweenCurrentEngine();
  return e ? e->MoveAxis(obj, 1, to, duration) : Tween{};
}

Tween MoveZ(GameObject& obj, float to, float duration) {
  TweenEngine* e = TweenCurrentEngine();
  return e ? e->MoveAxis(obj, 2, to, duration) : Tween{};
}

Tween LocalMove(GameObject& obj, const Vec3& to, float duration) {
  TweenEngine* e = TweenCurrentEngine();
  return e ? e->LocalMove(obj, to, duration) : Tween{};
}

Tween Scale(GameObject& obj, const Vec3& to, float duration) {
  TweenEngine* e = TweenCurrentEngine();
  return e ? e->Scale(obj, to, duration) : Tween{};
}

Tween LookAt(GameObject& obj, const Vec3& worldPoint, float duration, const Vec3& up) {
  TweenEngine* e = TweenCurrentEngine();
  return e ? e->LookAt(obj, worldPoint, duration, up) : Tween{};
}

// The getter runs once, at the start, and the setter at every step. Without SetTarget the tween is
// tied to no object, so whatever the two functions capture must outlive it.
Tween To(std::function<float()> getter, std::function<void(float)> setter, float endValue, float duration) {
  TweenEngine* e = TweenCurrentEngine();
  return e ? e->To(std::move(getter), std::move(setter), endValue, duration) : Tween{};
}

// Returns how many tweens it ended, value tweens bound to obj through SetTarget included.
int Kill(GameObject& obj, bool complete) {
  TweenEngine* e = TweenCurrentEngine();
  return e ? e->Kill(obj, complete) : 0;
}

int Complete(GameObject& obj) {
  return Kill(obj, true);
}

int KillAll(bool complete) {
  TweenEngine* e = TweenCurrentEngine();
  return e ? e->KillAll(complete) : 0;
}

bool IsTweening(const GameObject& obj) {
  TweenEngine* e = TweenCurrentEngine();
  return e && e->IsTweening(obj);
}

int ActiveCount() {
  TweenEngine* e = TweenCurrentEngine();
  return e ? e->ActiveCount() : 0;
}

}  // namespace Tweens
}  // namespace th
