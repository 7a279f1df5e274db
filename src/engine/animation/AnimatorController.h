#pragma once
// A state machine asset: parameters, clips, states and transitions, read from
// JSON under assets/animators/. Immutable once loaded and shared by every
// animator that names the same file.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Math.h"
#include "platform/OpArg.h"

namespace th {

enum class AnimParamType { Bool, Float, Int, Trigger };
// "bool", "float", "int" or "trigger", as controller files and messages spell them.
const char* AnimParamTypeName(AnimParamType t);

struct AnimParamValue {
  float f = 0;
  int i = 0;
  bool b = false;  // bool value, or a trigger that is set
};

struct AnimParam {
  std::string name;
  AnimParamType type = AnimParamType::Bool;
  AnimParamValue initial;
};

struct AnimClipEvent {
  float time = 0;  // seconds into the clip
  std::string op;
  OpArg arg;
};

// Keyframed local rotation or position of one bound transform (a slot).
struct AnimRotationCurve {
  int slot = 0;
  std::vector<float> times;
  std::vector<Quat> values;
};
struct AnimPositionCurve {
  int slot = 0;
  std::vector<float> times;
  std::vector<Vec3> values;
};

struct AnimClip {
  std::string name;
  float duration = 1;
  std::vector<AnimClipEvent> events;  // by time
  std::vector<AnimRotationCurve> rotations;
  std::vector<AnimPositionCurve> positions;
};

struct AnimBlendEntry {
  int clip = 0;
  float threshold = 0;
};

struct AnimState {
  std::string name;
  int clip = -1;                      // a single clip, or
  int blendParam = -1;                // a 1D blend of `blend` by this parameter
  std::vector<AnimBlendEntry> blend;  // by threshold
  float speed = 1;
  bool loop = true;
};

enum class AnimCondOp { IsSet, Equals, NotEquals, Greater, Less };

struct AnimCondition {
  int param = 0;
  AnimCondOp op = AnimCondOp::IsSet;
  float value = 0;  // bools compare as 0/1
};

struct AnimTransition {
  int from = -1;  // -1: from any state
  int to = 0;
  std::vector<AnimCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1;   // normalized time of the source state
  float duration = 0;   // blend, seconds
  float offset = 0;     // normalized time the target starts at
  bool toSelf = false;  // an any-state transition may restart its target
};

// A bound transform: a humanoid bone name or the name of an object below the animator.
struct AnimSlot {
  std::string name;
  bool rotates = false;
  bool moves = false;
};

class AnimatorController {
 public:
  // Cached by path; a changed file is read again. Null (after logging why) on errors.
  static std::shared_ptr<const AnimatorController> Load(std::string_view assetPath);
  // `source` names the text in messages. Null (after logging why) on errors.
  static std::shared_ptr<const AnimatorController> Parse(std::string_view json, std::string_view source);

  std::string source;
  std::vector<AnimParam> params;
  std::unordered_map<std::string, int> paramIndex;
  std::vector<AnimClip> clips;
  std::vector<AnimState> states;
  std::vector<AnimTransition> transitions;  // in file order
  std::vector<AnimSlot> slots;
  int entryState = 0;

  int FindParam(std::string_view name) const;
  int FindState(std::string_view name) const;
};

}  // namespace th
