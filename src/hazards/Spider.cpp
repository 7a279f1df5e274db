/*
 * Moves a spider or snake along the wall with routines and has its group kill the climber once it
 * is close enough. Run picks a crawl that keeps re-aiming at the hand, the snake's form of it, or
 * a straight run sideways; Checker is a separate homing movement built on tweens. The animator's
 * "Run" flag doubles as state: the homing routines kill only while it is set and clear it first,
 * so the kill is made once. EnableRigid ends the routines and makes later Run calls do nothing.
 */
#include "hazards/Spider.h"

#include <cmath>
#include <memory>

#include "climber/Climber.h"
#include "hazards/SpiderController.h"
#include "platform/Animator.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Rigidbody.h"
#include "platform/Scene.h"
#include "platform/Time.h"
#include "platform/Transform.h"
#include "platform/Tween.h"

namespace {

// Spiders keep their back toward the viewer while they turn on the wall.
constexpr th::Vec3 kSpiderOutOfWall{0, 0, -1};
constexpr float kSpiderSnakeSpeed = 0.22f;

// Crawl: a segment is re-aimed at the hand once its timer passes 0.85, or
// 0.5 with its end point within 0.5.
constexpr float kSpiderReaimTime = 0.85f;
constexpr float kSpiderNearTime = 0.5f;
constexpr float kSpiderNearDistance = 0.5f;
constexpr float kSpiderBelowClimber = 0.3f;
constexpr float kSpiderClimbAboveHand = 0.6f;
// Reach kills, strike only punches.
constexpr float kSpiderReachDistance = 0.45f;
constexpr float kSpiderStrikeDistance = 0.55f;
constexpr float kSpiderReachDy = 0.25f;
constexpr float kSpiderReachDx = 0.4f;
// Side run.
constexpr float kSpiderRunLength = 10;
constexpr float kSpiderRunKillDx = 0.25f;
constexpr float kSpiderRunKillDistance = 0.5f;
constexpr float kSpiderRunKillDy = 0.3f;

float SpiderClamp01(float v) {
  return v < 0 ? 0 : (v > 1 ? 1 : v);
}

}  // namespace

void Spider::OnCreated() {
  climber = th::Scene::FindFirst<Climber>();
  anim = gameObject().GetComponent<th::Animator>();
  if (IsSnake) {
    // For a snake this result replaces the lookup above, even if it finds nothing.
    anim = gameObject().GetComponentInChildren<th::Animator>();
    if (!IsJustMoveSnake) speed = kSpiderSnakeSpeed;
  }
}

void Spider::Run(th::Transform* /*target*/) {
  if (rigidEnabled) return;
  if (!climber) climber = th::Scene::FindFirst<Climber>();
  // Without a hand no routine starts, not even the sideways run, which afterwards looks at the
  // climber's position and not at the hand.
  if (!RefreshTarget()) {
    th::Log::Error("Spider '{}': no climber's hand to crawl to; it stays put", gameObject().name());
    return;
  }
  if (!anim)
    th::Log::Error("Spider '{}': no Animator {}; it crawls but can neither strike nor kill", gameObject().name(),
                   IsSnake ? "on it or below it" : "on its object");
  if (IsSnake && IsJustMoveSnake)
    th::StartRoutine(*this, SnakeRunner());
  else if (IsSnake)
    th::StartRoutine(*this, SnakeAnimerator());
  else
    th::StartRoutine(*this, Animerator());
}

void Spider::Stop() {
  SetRun(false);
  th::StopAllRoutines(*this);
}

void Spider::EnableRigid() {
  if (rigidEnabled) return;
  dead = true;
  rigidEnabled = true;
  // Routines write the position directly, so they have to end before physics takes over the body.
  th::StopAllRoutines(*this);
  SetRun(false);
  if (th::Rigidbody* body = gameObject().GetComponent<th::Rigidbody>()) {
    body->setKinematic(false);
    body->AddTorque(th::Vec3(0, -180, 0), th::ForceMode::Force);
  }
}

void Spider::StartChecker() {
  if (!climber) climber = th::Scene::FindFirst<Climber>();
  RefreshTarget();
  th::StartRoutine(*this, Checker());
}

th::Routine Spider::Animerator() {
  return Crawl(false);
}
th::Routine Spider::SnakeAnimerator() {
  return Crawl(true);
}

th::Routine Spider::Crawl(bool snake) {
  SetRun(true);
  th::Vec3 hand;
  if (!HandPosition(hand)) co_return;
  th::Vec3 pos = transform().position();
  th::Vec3 end;  // P, the segment's end
  // The first segment is mostly a sidestep. A spider at height 2 with the hand at height 5 heads
  // for the hand's x, but for a height between 1.9 and 2.4.
  end.x = hand.x + th::Random::Range(-0.15f, 0.15f);
  end.y = pos.y + th::Random::Range(-0.1f, 0.4f);
  end.z = pos.z;
  Face(th::Vec3(end.x, end.y + 0.5f, end.z), 0.25f);
  // Slightly longer than the 0.25 s turn, so the spider has finished turning before it moves.
  co_await th::WaitSeconds(0.26f);

  th::Vec3 start = transform().position();  // S
  float t = 0;
  th::Vec3 before;  // L, where the latest move step began
  while (true) {
    // Move step.
    RefreshTarget();
    if (!HandPosition(hand)) co_return;
    pos = transform().position();
    const float d = th::math::Distance(pos, end);
    const float climberY = climber ? climber->transform().position().y : pos.y;
    if (t > kSpiderReaimTime || (d <= kSpiderNearDistance && t > kSpiderNearTime)) {
      end = th::Vec3(hand.x + th::Random::Range(-0.15f, 0.15f), hand.y, pos.z);
      if (snake) CompleteTweensAndFace(end);
      // Timer and start are reset together: the position is start plus a share t of the way to
      // end, so resetting t alone would throw the spider back to the old start.
      t = 0;
      start = pos;
    } else if (pos.y < climberY - kSpiderBelowClimber && t > kSpiderNearTime) {
      // Reached while the timer is between 0.5 and 0.85, the segment's end is still far off and
      // the spider hangs more than 0.3 below the climber. It then climbs in its own column, give
      // or take 0.15, toward a point 0.6 above the hand.
      end = th::Vec3(pos.x + th::Random::Range(-0.15f, 0.15f), hand.y + kSpiderClimbAboveHand, pos.z);
      if (snake) CompleteTweensAndFace(end);
      t = 0;
      start = pos;
    } else if (snake) {
      CompleteTweensAndFace(end);
    } else {
      Face(end, 0);
    }
    before = pos;
    transform().setPosition(start + (end - start) * SpiderClamp01(t));
    if (snake) CompleteTweensAndFace(end);
    // A pass through this loop spans two frames but adds the delta of one. At 60 frames per second
    // a crawling snake gains about 0.0037 per pass, so it takes 232 passes, or nearly 8 seconds,
    // to get beyond 0.85.
    t = SpiderClamp01(t + th::Time::DeltaTime() * speed);
    co_await th::WaitFrame{};

    // Check step, measured from where the move step began.
    if (!HandPosition(hand)) co_return;
    const th::Vec3 onWall(hand.x, hand.y, transform().position().z);
    const float d2 = th::math::Distance(before, onWall);
    const float dx = std::fabs(before.x - hand.x);
    const float dy = std::fabs(before.y - hand.y);
    // The three limits work together. With dx 0.3 and dy 0.2 the distance is 0.36 and the climber
    // is caught; with dx 0.39 and dy 0.24 it is 0.46, which earns a spider's punch and no kill.
    if (d2 <= kSpiderReachDistance && dy <= kSpiderReachDy && dx <= kSpiderReachDx) {
      if (IsRunning()) {
        SetRun(false);
        if (!snake) Punch();
        // The group's Kill can reach Stop on this same spider and so stop the routine that is
        // running here; nothing but the return may follow.
        KillThroughGroup();
      }
      co_return;
    }
    if (!snake && dy <= kSpiderReachDy && d2 <= kSpiderStrikeDistance && dx <= kSpiderReachDx) Punch();
    co_await th::WaitFrame{};
  }
}

th::Routine Spider::SnakeRunner() {
  SetRun(true);
  th::Vec3 pos = transform().position();
  // The run crosses the middle: a snake left of zero goes right, and one at zero or beyond goes
  // left.
  const bool goRight = pos.x < 0;
  const float side = goRight ? 1.0f : -1.0f;
  Face(th::Vec3(pos.x + 5 * side, pos.y, pos.z), 0.1f);
  co_await th::WaitSeconds(0.1f);

  const th::Vec3 start = transform().position();
  const th::Vec3 end = start + th::Vec3(kSpiderRunLength * side, 0, 0);
  float t = 0;
  while (true) {
    transform().setPosition(start + (end - start) * SpiderClamp01(t));
    // Unlike the crawl, this timer advances on each frame. A speed of 0.5 covers the 10 units in
    // about 2 seconds.
    t += th::Time::DeltaTime() * speed;
    // The run is over: the snake stays where it is, still "running".
    if (t >= 1) co_return;
    if (climber) {
      pos = transform().position();
      const th::Vec3 c = climber->transform().position();
      // All three limits must hold, and they are measured to the climber's own position. The "Run"
      // flag is not asked, so this kill works without an animator.
      if (std::fabs(pos.x - c.x) <= kSpiderRunKillDx && th::math::Distance(pos, c) <= kSpiderRunKillDistance &&
          std::fabs(pos.y - c.y) <= kSpiderRunKillDy) {
        KillThroughGroup();
        co_return;
      }
    }
    co_await th::WaitFrame{};
  }
}

th::Routine Spider::Checker() {
  SetRun(true);
  th::Vec3 hand;
  if (!HandPosition(hand)) co_return;
  th::Vec3 target(hand.x, hand.y, transform().position().z);
  Face(th::Vec3(target.x, target.y + 0.5f, target.z), 0.25f);
  co_await th::WaitSeconds(0.25f);

  // The move tween's update rewrites the distance while the routine waits,
  // and may outlive the routine: both hold it.
  auto distance = std::make_shared<float>(0.0f);
  while (true) {
    if (!HandPosition(hand)) co_return;
    target = th::Vec3(hand.x, hand.y, transform().position().z);
    *distance = th::math::Distance(transform().position(), target);
    const float r = th::Random::Range(1.0f, 1.75f);
    th::Log::Info("Spider Distance : {}", *distance);
    // At 0.2 or less no tween is started and the kill test below follows at once.
    if (*distance > 0.2f) {
      const float z = transform().position().z;
      Face(th::Vec3(target.x, target.y + 0.5f, z), 0);
      // The random factor is seconds per unit: a distance of 2 with a factor of 1.5 gives a 3
      // second move.
      const float duration = *distance * r;
      const th::Ref<Spider> self(this);
      // The move ends 0.5 above the hand's place, while the distance is measured to that place
      // itself. A finished move therefore leaves about 0.5, within the 0.6 that kills. The target
      // is a copy from the start of the move, so the hand's later movement does not show in it.
      th::Tweens::Move(gameObject(), th::Vec3(target.x, target.y + 0.5f, target.z), duration)
          .OnUpdate([self, distance, target] {
            // The tween can outlast the spider, so the Ref is checked on each update.
            Spider* s = self.get();
            if (!s) return;
            *distance = th::math::Distance(s->transform().position(), target);
            if (*distance <= 0.6f) s->Punch();
          });
      co_await th::WaitSeconds(duration);
    }
    if (*distance <= 0.6f) {
      th::Log::Info("Spider Will Kill Him 1");
      if (IsRunning()) {
        Punch();
        th::Log::Info("Spider Will Kill Him 2");
        SetRun(false);
        KillThroughGroup();
      }
      co_return;
    }
    // Between 0.6 and 0.75 the spider punches without killing, then aims again on the next frame.
    if (*distance <= 0.75f) {
      th::Log::Info("Spider Will Kill Him 0");
      Punch();
    }
    co_await th::WaitFrame{};
  }
}

void Spider::Face(const th::Vec3& point, float duration) {
  th::Tweens::LookAt(gameObject(), point, duration, kSpiderOutOfWall);
}

void Spider::CompleteTweensAndFace(const th::Vec3& point) {
  th::Tweens::Complete(gameObject());
  Face(point, 0);
}

bool Spider::RefreshTarget() {
  if (Climber* c = climber.get())
    if (th::Transform* hand = c->GetHand()) _target = &hand->gameObject();
  // Tells whether there is a target, not whether it was refreshed: if the climber has no hand to
  // offer now, the previous one stays in use.
  return static_cast<bool>(_target);
}

bool Spider::HandPosition(th::Vec3& out) const {
  th::GameObject* hand = _target.get();
  // On failure the caller's vector is left untouched.
  if (!hand) return false;
  out = hand->transform().position();
  return true;
}

void Spider::SetRun(bool run) {
  if (th::Animator* a = anim.get()) a->SetBool("Run", run);
}

bool Spider::IsRunning() const {
  th::Animator* a = anim.get();
  // A missing animator counts as not running.
  return a && a->GetBool("Run");
}

void Spider::Punch() {
  if (th::Animator* a = anim.get()) a->SetTrigger("Punch");
}

void Spider::KillThroughGroup() {
  // Going through the group stops the other spiders as well as killing the climber.
  if (SpiderController* group = gameObject().GetComponentInParent<SpiderController>())
    group->Kill();
  else
    th::Log::Error("Spider '{}': no SpiderController on it or above it; it cannot kill", gameObject().name());
}
