#pragma once
// One crawling hazard on the wall: a spider, or a snake that crawls or runs
// once across the wall. Its group (SpiderController) starts it and kills the
// climber when it reaches the hand; a handhold thrown at it, or the climb-out
// at the top, knocks it off the wall for good.
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/Routine.h"

namespace th {
class TypeRegistry;
}
namespace TavloGames {
void RegisterHazardTypes(th::TypeRegistry& r);
}

class Climber;
class SpiderController;
namespace th {
class Animator;
class Transform;
}  // namespace th

class Spider : public th::Component {
 public:
  static constexpr const char* kTypeName = "Spider";

  // The snake variant: its animator lies on a child and it moves like a snake.
  bool IsSnake = false;
  // With IsSnake: runs once sideways across the wall, never homes on the hand.
  bool IsJustMoveSnake = false;
  // Per second, how fast the timer of a movement segment runs; a crawling
  // snake always uses 0.22, whatever the level sets.
  float speed = 10;
  // Where a handhold thrown at the spider comes to rest.
  th::ObjectRef itemPlaceTransform;
  // Knocked off the wall.
  bool dead = false;

  // Starts one more movement routine toward the climber's current hand
  // (`target` is not used); ignored once the spider is knocked off.
  void Run(th::Transform* target);
  // "Run" off and every routine stopped; running tweens go on.
  void Stop();
  // Knocks the spider off the wall: a falling, spinning body from now on.
  void EnableRigid();

  void OnCreated() override;

 private:
  friend void TavloGames::RegisterHazardTypes(th::TypeRegistry& r);
  friend class SpiderTestAccess;

  th::Routine Checker();
  th::Routine SnakeRunner();
  th::Routine SnakeAnimerator();
  th::Routine Animerator();
  // Level data may start the tween-driven homing by the name "Checker".
  void StartChecker();

  // The crawl of spiders and of snakes; `snake` selects the snake's steps.
  th::Routine Crawl(bool snake);
  // Turns the spider's forward axis to `point`, its back out of the wall.
  void Face(const th::Vec3& point, float duration);
  // Snakes settle any turn still running before they turn again.
  void CompleteTweensAndFace(const th::Vec3& point);
  bool RefreshTarget();
  bool HandPosition(th::Vec3& out) const;
  void SetRun(bool run);
  bool IsRunning() const;
  void Punch();
  void KillThroughGroup();

  th::ObjectRef _target;
  th::Ref<th::Animator> anim;
  th::Ref<Climber> climber;
  bool rigidEnabled = false;
};
