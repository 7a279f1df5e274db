/*
 * Shows one of three hints, with useTut3 tested before useTut2 and the climb hint left when
 * neither is set. OnCreated finds the climber, notes the finger's distance from the spider and
 * logs a missing target; OnFrame then moves the finger or deactivates its object, and nothing here
 * switches it on again.
 */
#include "ui/FingerTutorial.h"

#include "climber/Climber.h"
#include "hazards/Enemy.h"
#include "hazards/Spider.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Time.h"

namespace {
// The climb hint hides once the climber is this close below the finger.
constexpr float kFingerClimbReach = 0.75f;
// Share of the remaining way to the spider covered per second of frame time.
constexpr float kFingerTrailRate = 9;
}  // namespace

void FingerTutorial::OnCreated() {
  Climber* c = th::Scene::FindFirst<Climber>();
  climber = c ? &c->gameObject() : nullptr;
  if (useTut3) {
    if (Spider* s = spider.get())
      offset = transform().position() - s->transform().position();
    else
      th::Log::Error("FingerTutorial '{}': spider hint without a spider; it hides at once", gameObject().name());
  } else if (useTut2 && !enemy) {
    th::Log::Error("FingerTutorial '{}': enemy hint without an enemy; it hides at once", gameObject().name());
  } else if (!useTut2 && !c) {
    th::Log::Error("FingerTutorial '{}': no climber in the scene; the climb hint stays", gameObject().name());
  }
}

void FingerTutorial::OnFrame() {
  if (useTut3) {
    Spider* s = spider.get();
    if (!s || s->dead) {
      gameObject().SetActive(false);
      return;
    }
    const th::Vec3 at = transform().position();
    const th::Vec3 spiderAt = s->transform().position();
    // Only x and y follow the spider; the finger keeps its own depth.
    const th::Vec3 target(spiderAt.x + offset.x, spiderAt.y + offset.y, at.z);
    // At 0.02 seconds a frame, t is 0.18 of the remaining way. A 0.12 second frame gives 1.08, cut
    // to 1 so the finger can't overshoot.
    float t = kFingerTrailRate * th::Time::DeltaTime();
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    transform().setPosition(at + (target - at) * t);
  } else if (useTut2) {
    Enemy* e = enemy.get();
    if (!e || e->dead) gameObject().SetActive(false);
  } else {
    th::GameObject* c = climber.get();
    // The gap is signed, so a climber above the finger hides it too.
    if (c && transform().position().y - c->transform().position().y < kFingerClimbReach) gameObject().SetActive(false);
  }
}
