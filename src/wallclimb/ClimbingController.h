#pragma once
// Free climbing by stick input: walks the character up to a wall, finds hand
// holds on it with a fan of short ray casts, and moves from hold to hold up,
// down, left and right, with hands and feet put on the hold in the IK pass.
// A hold is an object on a hand-hold layer whose first four children mark
// the left hand, right hand, left foot and right foot.
#include <vector>

#include "platform/Animator.h"
#include "platform/Collider.h"
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Physics.h"
#include "platform/Ray.h"
#include "platform/Ref.h"
#include "platform/Rigidbody.h"
#include "platform/Routine.h"

enum class WallState : int {
  Searching = 0,
  Touching = 1,  // not entered
  IdleBraced = 2,
  Rotating = 3,  // not entered
  ClimbingUp = 4,
  ClimbingDown = 5,
  ClimbingLeft = 6,
  ClimbingRight = 7,
};

class ClimbingController : public th::Component {
 public:
  static constexpr const char* kTypeName = "ClimbingController";

  bool _debug = false;

 protected:
  WallState _state = WallState::Searching;
  WallState _previousState = WallState::Searching;

 public:
  float _jumpForce = 1;  // seconds a move between holds takes
  std::vector<th::Ref<th::Component>> _CharacterControllers;
  int _wallLayer = 0;
  int _handHoldLayer = 0;
  th::ObjectRef _handPosition;

 protected:
  th::Ref<th::Animator> _animator;
  th::Ref<th::Rigidbody> _rigidbody;
  th::Ref<th::Collider> _characterCollider;

 private:
  th::Ray ray;
  th::RaycastHit hit;

 public:
  int _rayCastTotal = 0;
  float X_SPACE_BETWEEN_CAST = 0;
  float NUMBER_OF_COLUMN = 0;
  float Y_SPACE_BETWEEN_CAST = 0;
  float _cooldownBetweenCast = 0;

 protected:
  float _lastCastTime = 0;
  th::ObjectRef _bodyIKs[4];  // left hand, right hand, left foot, right foot

 public:
  th::ObjectRef _leftFoot, _rightFoot, _leftHand, _rightHand;

 private:
  th::Vec3 lookAtPos{0, 0, 0};
  th::ObjectRef attachHandPos;
  WallState attachWallState = WallState::ClimbingDown;

 public:
  // Animation events of the climbing clips.
  void SetLeftHand();
  void SetRightHand();
  void SetLeftFoot();
  void SetRightFoot();
  void StartMoveToo();
  void ChangeState(WallState state);

  void OnFirstFrame() override;
  void OnFrame() override;
  void OnIKPass() override;

 protected:
  void SearchForWall();
  void InputController();
  void BeginRayCasting();
  void BeginClimbUp();
  void BeginClimbDown();
  void BeginClimbLeft();
  void BeginClimbRight();
  bool SendRayCast(th::Vec3 origin, th::Vec3 direction, th::GameObject*& objToReturn, int castFrom);
  void AttachToHandle(th::GameObject* handPosition, WallState state, bool startCorutine, bool rotate);
  void SetUpClimbing();
  th::Routine MoveToo(th::ObjectRef pos, WallState state, float adjustJumpForce);
  void RestoreState();
  bool CompareState(WallState state) const;
  static bool IsOdd(int value);
  static bool IsInLayerMask(int layer, int layermask);
  void SetUpIk(th::IKGoal goal, th::Vec3 pos, float weight, th::Quat rotation);
  void OnBeginTouching();
  void RemoveHandHolds();

 private:
  friend class ClimbingControllerTestAccess;
  // Where the grip (the character's second child) sits from the character's origin.
  th::Vec3 GripOffset();
  void SetAnimatorBool(const char* name, bool value);
  float AnimatorFloat(const char* name) const;
  void ReportShortHold(const th::GameObject& hold) const;

  bool reportedNoGrip_ = false;
  bool reportedNoColumns_ = false;
};
