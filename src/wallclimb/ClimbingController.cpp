/*
 * Runs a wall climb as a small state machine. While Searching, OnFrame looks for a wall ahead;
 * once SendRayCast finds a hold, SetUpClimbing takes the body away from physics and MoveToo
 * carries the character to the hold, ending in IdleBraced. Only there is the stick read, and each
 * direction casts a new fan of probes. The new hold's limb marks wait in _bodyIKs until animation
 * events copy them to the limb targets, which OnIKPass applies.
 */
#include "wallclimb/ClimbingController.h"

#include <algorithm>
#include <cmath>

#include "platform/DebugDraw.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/Transform.h"

namespace {
constexpr th::Color kWallProbeColor{1, 0.92f, 0.016f, 1};  // yellow
constexpr th::Color kHoldProbeColor{0, 0, 0, 1};
// Casts for up, down, left and right start one forward vector behind the hand point, so a ray of
// this length ends level with the hand; change the two together.
constexpr float kProbeLength = 1;
constexpr float kProbeLineSeconds = 5;
constexpr float kStickThreshold = 0.2f;
}  // namespace

void ClimbingController::OnFirstFrame() {
  _state = WallState::Searching;
  _previousState = WallState::Searching;
  _animator = gameObject().GetComponent<th::Animator>();
  _characterCollider = gameObject().GetComponent<th::Collider>();
  _rigidbody = gameObject().GetComponent<th::Rigidbody>();
}

void ClimbingController::OnFrame() {
  SearchForWall();
  InputController();
}

void ClimbingController::SearchForWall() {
  ray = th::Ray{transform().position(), transform().forward()};
  // The ray is cast before the state is tested, so hit is refreshed even mid-climb. The state test
  // stops a second grab, and the cooldown in SendRayCast spaces out repeated tries at a wall
  // without holds.
  if (th::Physics::Raycast(ray.origin, ray.direction, hit, kProbeLength, _wallLayer) && _state == WallState::Searching)
    BeginRayCasting();
  if (_debug) th::Debug::DrawRay(ray.origin, ray.direction * kProbeLength, kWallProbeColor);
}

void ClimbingController::InputController() {
  // During a move the state is one of the Climbing values, so the stick is ignored until MoveToo
  // restores IdleBraced.
  if (_state != WallState::IdleBraced) return;
  // Each test stands alone: up and right held together try both moves.
  if (th::Input::GetAxis("Vertical") > kStickThreshold) BeginClimbUp();
  if (th::Input::GetAxis("Vertical") < -kStickThreshold) BeginClimbDown();
  if (th::Input::GetAxis("Horizontal") > kStickThreshold) BeginClimbRight();
  if (th::Input::GetAxis("Horizontal") < -kStickThreshold) BeginClimbLeft();
}

// Stops at the first probe that meets a hold, so probe order decides between several in reach. On
// success objToReturn and _bodyIKs describe the new hold; on failure objToReturn is null and
// _bodyIKs keep their earlier marks.
bool ClimbingController::SendRayCast(th::Vec3 origin, th::Vec3 direction, th::GameObject*& objToReturn, int castFrom) {
  const float now = th::Time::SinceStart();
  if (now - _lastCastTime < _cooldownBetweenCast) {
    objToReturn = nullptr;
    return false;
  }
  // The first grab and all four directions share this clock, and it restarts even if every probe
  // then misses.
  _lastCastTime = now;
  if (_rayCastTotal > 0 && !(std::isfinite(NUMBER_OF_COLUMN) && NUMBER_OF_COLUMN != 0)) {
    // Probe positions would divide by it; bad level data, not a miss.
    if (!reportedNoColumns_)
      th::Log::Error("ClimbingController on '{}': NUMBER_OF_COLUMN is {}; {} probes need a column count",
                     gameObject().name(), NUMBER_OF_COLUMN, _rayCastTotal);
    reportedNoColumns_ = true;
    objToReturn = nullptr;
    return false;
  }

  for (int i = 0; i < _rayCastTotal; ++i) {
    // column wraps while row keeps its fraction, so the height changes with each probe. With 4
    // columns, probe 5 has column 1 and row 1.25: case 0 puts it one X space right and 1.25 Y
    // spaces up, case 2 one left and 1.25 down.
    const float column = std::fmod(static_cast<float>(i), NUMBER_OF_COLUMN);
    const float row = static_cast<float>(i) / NUMBER_OF_COLUMN;
    th::Vec3 probe{0, 0, 0};
    switch (castFrom) {
      case 0:  // centred: alternately right and left while rising
        probe.x = IsOdd(i) ? origin.x + X_SPACE_BETWEEN_CAST * column : origin.x - X_SPACE_BETWEEN_CAST * column;
        probe.y = origin.y + Y_SPACE_BETWEEN_CAST * row;
        break;
      case 1:  // to the right, rising
        probe.x = origin.x + X_SPACE_BETWEEN_CAST * column;
        probe.y = origin.y + Y_SPACE_BETWEEN_CAST * row;
        break;
      case 2:  // to the left, sinking
        probe.x = origin.x - X_SPACE_BETWEEN_CAST * column;
        probe.y = origin.y - Y_SPACE_BETWEEN_CAST * row;
        break;
      default:
        break;
    }
    probe.z = origin.z;

    th::RaycastHit holdHit;
    th::Debug::DrawRay(probe, direction * kProbeLength, kHoldProbeColor, kProbeLineSeconds);
    if (!th::Physics::Raycast(probe, direction, holdHit, kProbeLength, _handHoldLayer)) continue;
    th::GameObject& hold = holdHit.collider->gameObject();
    objToReturn = &hold;
    const th::Transform& holdTransform = hold.transform();
    // A missing child gives a null mark, so a short hold is still climbed and merely reported.
    for (size_t k = 0; k < 4; ++k)
      _bodyIKs[k] = k < holdTransform.childCount() ? &holdTransform.GetChild(k)->gameObject() : nullptr;
    if (holdTransform.childCount() < 4) ReportShortHold(hold);
    return true;
  }
  objToReturn = nullptr;
  return false;
}

void ClimbingController::BeginRayCasting() {
  th::GameObject* handPosition = _handPosition.get();
  if (!handPosition) return;
  th::GameObject* hold = nullptr;
  if (!SendRayCast(handPosition->transform().position(), transform().forward(), hold, 0)) return;
  // Must come before the move starts: MoveToo then records IdleBraced as the previous state and
  // RestoreState returns to it. Without this step the move would end in Searching.
  ChangeState(WallState::IdleBraced);
  AttachToHandle(hold, WallState::ClimbingUp, true, true);
  SetUpClimbing();
  // The first grab sets the limb targets at once, without waiting for animation events. The order
  // must match the hold's children.
  th::ObjectRef* limbs[4] = {&_leftHand, &_rightHand, &_leftFoot, &_rightFoot};
  const th::Transform& holdTransform = hold->transform();
  for (size_t k = 0; k < 4; ++k)
    if (k < holdTransform.childCount()) *limbs[k] = &holdTransform.GetChild(k)->gameObject();
}

void ClimbingController::BeginClimbUp() {
  th::GameObject* handPosition = _handPosition.get();
  if (!handPosition) return;
  th::Log::Info("trying Climbing up");
  const th::Vec3 forward = transform().forward();
  const th::Vec3 origin = handPosition->transform().position() + th::Vec3(0, 0.55f, 0) - forward;
  th::GameObject* hold = nullptr;
  if (!SendRayCast(origin, forward, hold, 0)) return;
  th::Log::Info("Climbing up");
  SetAnimatorBool("ClimbUp", true);
  AttachToHandle(hold, WallState::ClimbingUp, true, true);
}

void ClimbingController::BeginClimbDown() {
  th::GameObject* handPosition = _handPosition.get();
  if (!handPosition) return;
  const th::Vec3 forward = transform().forward();
  // Shape 0 rises, so the fan starts 0.8 below the hand and works back up.
  const th::Vec3 origin = handPosition->transform().position() + th::Vec3(0, -0.8f, 0) - forward;
  th::GameObject* hold = nullptr;
  if (!SendRayCast(origin, forward, hold, 0)) return;
  SetAnimatorBool("ClimbDown", true);
  // The down clip starts the move through StartMoveToo.
  AttachToHandle(hold, WallState::ClimbingDown, false, false);
}

void ClimbingController::BeginClimbRight() {
  th::GameObject* handPosition = _handPosition.get();
  if (!handPosition) return;
  th::Log::Info("trying Climbing Right");
  const th::Vec3 forward = transform().forward();
  const th::Vec3 origin = handPosition->transform().position() + th::Vec3(0.25f, 0, 0) - forward;
  th::GameObject* hold = nullptr;
  if (!SendRayCast(origin, forward, hold, 1)) return;
  th::Log::Info("Climbing Right");
  // Sideways moves share the ClimbUp flag, which MoveToo clears at the end. They skip
  // AttachToHandle, so the turn comes from MoveToo's Slerp alone.
  SetAnimatorBool("ClimbUp", true);
  th::StartRoutine(*this, MoveToo(hold, WallState::ClimbingRight, 0));
}

void ClimbingController::BeginClimbLeft() {
  th::GameObject* handPosition = _handPosition.get();
  if (!handPosition) return;
  th::Log::Info("trying Climbing Left");
  const th::Vec3 forward = transform().forward();
  const th::Vec3 origin = handPosition->transform().position() + th::Vec3(-0.25f, 0, 0) - forward;
  th::GameObject* hold = nullptr;
  if (!SendRayCast(origin, forward, hold, 2)) return;
  th::Log::Info("Climbing Left");
  SetAnimatorBool("ClimbUp", true);
  th::StartRoutine(*this, MoveToo(hold, WallState::ClimbingLeft, 0));
}

void ClimbingController::AttachToHandle(th::GameObject* handPosition, WallState state, bool startCorutine,
                                        bool rotate) {
  if (rotate) {
    const th::Vec3 holdAt = handPosition->transform().position();
    // Keeping the character's own height in the point turns it about the vertical axis only, so it
    // stays upright.
    lookAtPos = th::Vec3(holdAt.x, transform().position().y, holdAt.z);
    transform().LookAt(lookAtPos);
  }
  if (startCorutine) {
    th::StartRoutine(*this, MoveToo(handPosition, state, 0));
  } else {
    attachHandPos = handPosition;
    attachWallState = state;
  }
}

// MoveToo sets the position directly, so leftover velocity, gravity and collider contacts must not
// act against it. Nothing in this class switches these back on.
void ClimbingController::SetUpClimbing() {
  for (const th::Ref<th::Component>& controller : _CharacterControllers)
    if (th::Component* c = controller.get()) c->setEnabled(false);
  if (th::Rigidbody* body = _rigidbody.get()) body->setVelocity({0, 0, 0});
  if (th::Collider* collider = _characterCollider.get()) collider->setEnabled(false);
  if (th::Rigidbody* body = _rigidbody.get()) body->setUseGravity(false);
  SetAnimatorBool("Climbing", true);
}

void ClimbingController::StartMoveToo() {
  // The 1 takes a second off the move: a _jumpForce of 1.8 gives 0.8 seconds.
  th::StartRoutine(*this, MoveToo(attachHandPos, attachWallState, 1));
}

// pos is taken by value because the routine outlives its caller and attachHandPos may change
// meanwhile. A duration of zero or less skips the loop, and only the flags and the state are
// reset.
th::Routine ClimbingController::MoveToo(th::ObjectRef pos, WallState state, float adjustJumpForce) {
  const float duration = _jumpForce - adjustJumpForce;
  float elapsed = 0;
  ChangeState(state);
  while (elapsed < duration) {
    // A hold removed mid-move ends the move where the character is.
    th::GameObject* hold = pos.get();
    if (!hold) break;
    const th::Vec3 position = transform().position();
    // Brings the grip, not the character's origin, to the hold: with the grip 1.5 above the origin
    // and the hold at height 4, the origin heads for 2.5.
    const th::Vec3 target = hold->transform().position() - GripOffset();
    // With a duration of 1 and frames of 0.25 seconds, t runs 0, 0.25, 0.5, 0.75 and leaves 0.75 x
    // 0.5 x 0.25, about 9 percent of the way; shorter frames leave far less.
    const float t = std::clamp(elapsed / duration, 0.0f, 1.0f);
    // The remaining share t of the way, so the approach slows near the hold.
    transform().setPosition(position + (target - position) * t);
    transform().setRotation(th::math::Slerp(transform().rotation(), hold->transform().rotation(), elapsed / duration));
    elapsed += th::Time::DeltaTime();
    co_await th::WaitFrame{};
  }
  if (_animator && _animator->GetBool("ClimbUp")) SetAnimatorBool("ClimbUp", false);
  if (_animator && _animator->GetBool("ClimbDown")) SetAnimatorBool("ClimbDown", false);
  RestoreState();
  co_await th::WaitFrame{};
}

th::Vec3 ClimbingController::GripOffset() {
  const th::Transform& self = transform();
  if (self.childCount() < 2) {
    if (!reportedNoGrip_)
      th::Log::Error("ClimbingController on '{}': the character needs a second child as its grip; it has {}",
                     gameObject().name(), self.childCount());
    // GripOffset runs on each frame of a move, so the error is logged once. The zero offset then
    // brings the character's origin itself to the hold.
    reportedNoGrip_ = true;
    return {0, 0, 0};
  }
  return self.GetChild(1)->position() - self.position();
}

void ClimbingController::ReportShortHold(const th::GameObject& hold) const {
  th::Log::Error(
      "ClimbingController on '{}': hand hold '{}' has {} children; the left hand, right hand, left foot and "
      "right foot need 4",
      gameObject().name(), hold.name(), hold.transform().childCount());
}

void ClimbingController::RestoreState() {
  if (_state != _previousState) _state = _previousState;
}

void ClimbingController::ChangeState(WallState state) {
  // Repeating the current state must not overwrite _previousState, or RestoreState would have
  // nothing to go back to.
  if (state == _state) return;
  _previousState = _state;
  _state = state;
}

bool ClimbingController::CompareState(WallState state) const {
  return state == _state;
}

bool ClimbingController::IsOdd(int value) {
  return (value & 1) != 0;
}

bool ClimbingController::IsInLayerMask(int layer, int layermask) {
  // Shifting a 32-bit value by 32 or more is undefined. Within range, layer 3 is in mask 8 and
  // layer 2 is not.
  if (layer < 0 || layer > 31) return false;
  return (static_cast<unsigned>(layermask) & (1u << layer)) != 0;
}

// The limb stays on its old hold until the clip reaches this event, then takes the mark from the
// last cast that hit. The other three setters work alike.
void ClimbingController::SetLeftHand() {
  _leftHand = _bodyIKs[0];
}
void ClimbingController::SetRightHand() {
  _rightHand = _bodyIKs[1];
}
void ClimbingController::SetLeftFoot() {
  _leftFoot = _bodyIKs[2];
}
void ClimbingController::SetRightFoot() {
  _rightFoot = _bodyIKs[3];
}

void ClimbingController::OnIKPass() {
  struct Limb {
    th::IKGoal goal;
    const th::ObjectRef& target;
    const char* weight;
  };
  const Limb limbs[] = {
      {th::IKGoal::LeftFoot, _leftFoot, "LeftFootWeight"},
      {th::IKGoal::RightFoot, _rightFoot, "RightFootWeight"},
      {th::IKGoal::LeftHand, _leftHand, "LeftHandWeight"},
      {th::IKGoal::RightHand, _rightHand, "RightHandWeight"},
  };
  // Each limb's position weight comes from its own animator parameter; a limb without a target
  // gets no goal in this pass.
  for (const Limb& limb : limbs) {
    th::GameObject* target = limb.target.get();
    if (!target) continue;
    SetUpIk(limb.goal, target->transform().position(), AnimatorFloat(limb.weight), target->transform().rotation());
  }
}

void ClimbingController::SetUpIk(th::IKGoal goal, th::Vec3 pos, float weight, th::Quat rotation) {
  th::Animator* animator = _animator.get();
  if (!animator) return;
  animator->SetIKPosition(goal, pos);
  animator->SetIKPositionWeight(goal, weight);
  animator->SetIKRotation(goal, rotation);
}

void ClimbingController::OnBeginTouching() {
  if (_state == WallState::Searching) BeginRayCasting();
}

void ClimbingController::RemoveHandHolds() {}

void ClimbingController::SetAnimatorBool(const char* name, bool value) {
  if (th::Animator* animator = _animator.get()) animator->SetBool(name, value);
}

float ClimbingController::AnimatorFloat(const char* name) const {
  th::Animator* animator = _animator.get();
  return animator ? animator->GetFloat(name) : 0.0f;
}
