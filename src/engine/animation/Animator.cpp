/*
 * Plays a controller's state machine on the transforms below its object. Each Advance moves the
 * playing states forward, collects the clip events they passed, takes at most one transition,
 * writes the pose and only then sends the events, so handlers see the finished pose. The
 * controller loads on first use, be it a frame step or a parameter call, and its slots are bound
 * to transforms in Advance. Limb goals run apart from this: setters store them and SolveGoals uses
 * them up later in the frame.
 */
#include "platform/Animator.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/TwoBoneIK.h"
#include "engine/core/World.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Transform.h"
#include "platform/TypeRegistry.h"

namespace th {

namespace {

// Passes further back than this in one frame are dropped rather than replayed.
constexpr double kAnimMaxLoopsPerFrame = 100;

// Needs at least one key, in rising time order; times outside the keys give the first or last
// value. With keys at 0, 1 and 3, t = 2 finds i = 2 and u = (2 - 1) / (3 - 1) = 0.5. As times[i -
// 1] <= t < times[i], the divisor is above zero.
template <class T, class Mix>
T AnimSampleKeys(const std::vector<float>& times, const std::vector<T>& values, float t, Mix mix) {
  if (t <= times.front()) return values.front();
  if (t >= times.back()) return values.back();
  const auto it = std::upper_bound(times.begin(), times.end(), t);
  const size_t i = static_cast<size_t>(it - times.begin());
  const float u = (t - times[i - 1]) / (times[i] - times[i - 1]);
  return mix(values[i - 1], values[i], u);
}

Transform* AnimFindBelow(const Transform& root, const std::string& name) {
  for (Transform* child : root.children()) {
    if (child->gameObject().name() == name) return child;
    if (Transform* t = AnimFindBelow(*child, name)) return t;
  }
  return nullptr;
}

// Rows are indexed by the IKGoal value and hold the upper, lower and end bone. SolveGoals also
// relies on the two legs coming first.
constexpr HumanBone kAnimGoalBones[4][3] = {
    {HumanBone::LeftUpperLeg, HumanBone::LeftLowerLeg, HumanBone::LeftFoot},
    {HumanBone::RightUpperLeg, HumanBone::RightLowerLeg, HumanBone::RightFoot},
    {HumanBone::LeftUpperArm, HumanBone::LeftLowerArm, HumanBone::LeftHand},
    {HumanBone::RightUpperArm, HumanBone::RightLowerArm, HumanBone::RightHand},
};

}  // namespace

struct Animator::Impl {
  // n counts whole passes: 2.25 in a looping state is a quarter into the third one. Events and
  // exit times are tested against the span from prev to n.
  struct AnimPlay {
    int state = -1;
    double n = 0;          // normalized time, unwrapped
    double prev = 0;       // n before the latest advance
    bool fresh = true;     // not advanced since it was entered
    bool entered = false;  // the latest advance was its first
  };

  struct AnimSlotPose {
    Quat rotation{1, 0, 0, 0};
    Vec3 position{0, 0, 0};
  };

  // x is the event's time on the same unwrapped scale as AnimPlay::n, and k is the pass it belongs
  // to.
  struct AnimOccurrence {
    double x;
    int k;
    const AnimClipEvent* event;
  };

  struct AnimBlendPick {
    int a = -1, b = -1;
    float wb = 0;  // weight of b
  };

  struct AnimGoal {
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    float positionWeight = 0, rotationWeight = 0;
  };

  struct AnimPendingEvent {
    std::string op;
    OpArg arg;
  };

  explicit Impl(Animator& owner) : self(owner) {}
  Animator& self;

  std::string loadedPath;
  bool attempted = false;
  std::shared_ptr<const AnimatorController> ctrl;
  std::vector<AnimParamValue> values;
  std::unordered_set<std::string> warned;

  AnimPlay current, source;
  bool blending = false, sourceFrozen = false;
  float blendElapsed = 0, blendDuration = 0;
  // lastPose is the pose last written and frozen the one an interrupted blend fades from. The
  // others are working buffers, kept so that a frame need not allocate them.
  std::vector<AnimSlotPose> frozen, lastPose, poseA, poseB, poseC;
  std::vector<AnimOccurrence> occurrences;
  std::vector<AnimPendingEvent> pending;

  bool bound = false;
  Ref<HumanoidRig> rig;
  std::vector<ObjectRef> slotObjects;
  std::vector<AnimSlotPose> rest;

  AnimGoal goals[4];

  // ---- loading ----

  void EnsureLoaded() {
    // The path is compared on each call, so a new controller path takes effect at the next use,
    // and one that failed is not tried again until it changes.
    if (attempted && loadedPath == self.controller) return;
    attempted = true;
    loadedPath = self.controller;
    ctrl = self.controller.empty() ? nullptr : AnimatorController::Load(self.controller);
    // Values and play positions are indexed by the old controller's lists and mean nothing in the
    // new one.
    values.clear();
    warned.clear();
    blending = false;
    bound = false;
    if (!ctrl) {
      if (!self.controller.empty())
        Log::Error("animator on '{}': controller '{}' did not load; the animator stays still", self.gameObject().name(),
                   self.controller);
      return;
    }
    for (const AnimParam& p : ctrl->params) values.push_back(p.initial);
    Enter(current, ctrl->entryState, 0);
  }

  static void Enter(AnimPlay& play, int state, float offset) {
    play = AnimPlay{};
    play.state = state;
    play.n = play.prev = offset;
  }

  HumanoidRig* FindRig() {
    if (HumanoidRig* r = rig.get()) return r;
    rig = self.gameObject().GetComponentInChildren<HumanoidRig>(true);
    return rig.get();
  }

  void EnsureBound() {
    // Binds again when the rig found earlier has gone. Where none was found, the binding stands as
    // it is.
    if (bound && (!rig.handle().empty() ? rig.get() != nullptr : true)) return;
    bound = true;
    rig = nullptr;
    HumanoidRig* r = FindRig();
    const auto& slots = ctrl->slots;
    slotObjects.assign(slots.size(), ObjectRef());
    rest.assign(slots.size(), AnimSlotPose{});
    for (size_t i = 0; i < slots.size(); ++i) {
      Transform* t = nullptr;
      std::optional<HumanBone> hb = HumanBoneFromName(slots[i].name);
      // With a rig, a bone name is looked up there and nowhere else. Other names, or a missing
      // rig, lead to a search by object name, and the pose found at binding then serves as the
      // rest pose.
      if (r && hb) {
        t = r->GetBone(*hb);
        if (t) rest[i] = {r->restLocalRotation(*hb), r->restLocalPosition(*hb)};
      } else {
        t = AnimFindBelow(self.transform(), slots[i].name);
        if (t) rest[i] = {t->localRotation(), t->localPosition()};
      }
      if (!t) {
        Log::Info("animator on '{}': '{}' animates '{}', which is not below this object", self.gameObject().name(),
                  ctrl->source, slots[i].name);
        // The empty reference stays in place, so indices still match ctrl->slots and WritePose
        // passes over it.
        continue;
      }
      slotObjects[i] = ObjectRef(&t->gameObject());
    }
    lastPose = rest;
  }

  // ---- parameters ----

  int Param(std::string_view name, std::initializer_list<AnimParamType> kinds, const char* wanted) {
    EnsureLoaded();
    const int i = ctrl ? ctrl->FindParam(name) : -1;
    if (i >= 0 && std::find(kinds.begin(), kinds.end(), ctrl->params[i].type) != kinds.end()) return i;
    std::string key(name);
    // One message per name until the controller is loaded anew, so a call made every frame does
    // not flood the log.
    if (warned.insert(key).second) {
      if (!ctrl)
        Log::Info("animator on '{}' has no controller; parameter '{}' ignored", self.gameObject().name(), name);
      else if (i < 0)
        Log::Info("animator on '{}' ({}): no parameter '{}'; ignored", self.gameObject().name(), ctrl->source, name);
      else
        Log::Info("animator on '{}' ({}): parameter '{}' is a {}, not a {}; ignored", self.gameObject().name(),
                  ctrl->source, name, AnimParamTypeName(ctrl->params[i].type), wanted);
    }
    return -1;
  }

  float ParamAsNumber(int i) const {
    const AnimParamValue& v = values[i];
    switch (ctrl->params[i].type) {
      case AnimParamType::Float:
        return v.f;
      case AnimParamType::Int:
        return static_cast<float>(v.i);
      default:
        return v.b ? 1.0f : 0.0f;
    }
  }

  // ---- states ----

  AnimBlendPick Pick(const AnimState& s) const {
    AnimBlendPick pick;
    if (s.clip >= 0) {
      pick.a = s.clip;
      return pick;
    }
    const float v = ParamAsNumber(s.blendParam);
    const auto& e = s.blend;
    if (v <= e.front().threshold || e.size() == 1) {
      pick.a = e.front().clip;
    } else if (v >= e.back().threshold) {
      pick.a = e.back().clip;
    } else {
      // The checks above leave a value strictly between the first and last threshold, so the loop
      // ends inside the list. With thresholds 0, 1 and 3 and v = 2 it stops at i = 2: a is the
      // clip at 1, b the one at 3, and wb = (2 - 1) / (3 - 1) = 0.5.
      size_t i = 1;
      while (e[i].threshold < v) ++i;
      pick.a = e[i - 1].clip;
      pick.b = e[i].clip;
      pick.wb = (v - e[i - 1].threshold) / (e[i].threshold - e[i - 1].threshold);
    }
    return pick;
  }

  float Duration(const AnimBlendPick& pick) const {
    const float da = ctrl->clips[pick.a].duration;
    if (pick.b < 0) return da;
    // Blended clips share one normalized time, so their lengths are mixed too: 1 s and 2 s at wb
    // 0.25 give 1.25 s.
    return da + (ctrl->clips[pick.b].duration - da) * pick.wb;
  }

  // Events of the dominant clip whose time this advance passed.
  void CollectEvents(const AnimState& s, const AnimClip& clip, const AnimPlay& play) {
    const double p = play.prev, c = play.n;
    // A play that did not move has passed nothing, except on its first advance, when an event
    // right at the entry point still counts.
    if (clip.events.empty() || (p == c && !play.entered)) return;
    const bool forward = c >= p;
    // During a blend the outgoing state's events are already in the list. Only those added from
    // here on are sorted, so the earlier ones stay ahead.
    const size_t first = occurrences.size();
    // The entry point itself counts for the pass that starts there, not the one ending there.
    auto passed = [&](double x, double k) {
      if (play.entered && x == p && k >= 0) return true;
      return forward ? (x > p && x <= c) : (x < p && x >= c);
    };
    for (const AnimClipEvent& e : clip.events) {
      const double base = static_cast<double>(e.time) / clip.duration;
      if (!s.loop) {
        if (passed(base, 0)) occurrences.push_back({base, 0, &e});
        continue;
      }
      const double lo = std::min(p, c), hi = std::max(p, c);
      // Walks the passes that the span touches. For an event at 0.5 and a span from 0.8 to 2.6, k
      // starts at floor(0.3) = 0 and x takes 0.5, 1.5 and 2.5; the first lies before the span, so
      // two events are kept.
      for (double k = std::floor(lo - base); base + k <= hi; k += 1) {
        const double x = base + k;
        if (passed(x, k)) occurrences.push_back({x, static_cast<int>(k), &e});
      }
    }
    std::stable_sort(occurrences.begin() + static_cast<std::ptrdiff_t>(first), occurrences.end(),
                     [forward](const AnimOccurrence& a, const AnimOccurrence& b) {
                       if (a.x != b.x) return forward ? a.x < b.x : a.x > b.x;
                       // An event at the clip's end and one at its start can meet at the same x,
                       // as 1 + 0 and 0 + 1. The pass that is ending goes first.
                       return forward ? a.k < b.k : a.k > b.k;
                     });
  }

  void AdvancePlay(AnimPlay& play, float delta) {
    const AnimState& s = ctrl->states[play.state];
    const AnimBlendPick pick = Pick(s);
    // 0.1 s at speed 2 in a clip of 4 s moves n by 0.05; a negative speed runs it backwards.
    const double dn = static_cast<double>(delta) * s.speed / Duration(pick);
    play.entered = play.fresh;
    play.fresh = false;
    play.prev = play.n;
    play.n += dn;
    if (s.loop && std::abs(play.n - play.prev) > kAnimMaxLoopsPerFrame)
      play.prev = play.n - std::copysign(kAnimMaxLoopsPerFrame, dn);
    // Only the heavier clip of a blend sends its events; at an even 0.5 that is a.
    int dominant = pick.a;
    if (pick.b >= 0 && pick.wb > 0.5f) dominant = pick.b;
    CollectEvents(s, ctrl->clips[dominant], play);
  }

  bool ExitTimeReached(const AnimTransition& t) const {
    const AnimState& s = ctrl->states[current.state];
    const double p = current.prev, c = current.n, e = t.exitTime;
    if (current.entered && p == e) return true;
    // In a loop, an exit time below 1 comes round in each pass: with e = 0.75, a step from 1.7 to
    // 1.8 lifts floor(c - e) from 0 to 1. Otherwise the exit time is a plain threshold and stays
    // reached once passed.
    if (s.loop && e < 1) return c > p && std::floor(c - e) > std::floor(p - e);
    return c >= e;
  }

  bool ConditionsHold(const AnimTransition& t) const {
    for (const AnimCondition& cond : t.conditions) {
      const AnimParamType type = ctrl->params[cond.param].type;
      if (type == AnimParamType::Trigger) {
        // A trigger is only read here. Fire clears it once the whole transition is taken, so a
        // failed condition further on does not use it up.
        if (!values[cond.param].b) return false;
        continue;
      }
      const float v = ParamAsNumber(cond.param);
      bool ok = false;
      switch (cond.op) {
        case AnimCondOp::IsSet:
          ok = v != 0;
          break;
        case AnimCondOp::Equals:
          ok = v == cond.value;
          break;
        case AnimCondOp::NotEquals:
          ok = v != cond.value;
          break;
        case AnimCondOp::Greater:
          ok = v > cond.value;
          break;
        case AnimCondOp::Less:
          ok = v < cond.value;
          break;
      }
      if (!ok) return false;
    }
    return true;
  }

  const AnimTransition* ChooseTransition() const {
    // Transitions from any state are tried first, and within each group the controller's order
    // decides. Without toSelf they do not restart the current state, which during a blend is the
    // one being faded in.
    for (const AnimTransition& t : ctrl->transitions)
      if (t.from < 0 && (t.toSelf || t.to != current.state) && ConditionsHold(t)) return &t;
    if (blending) return nullptr;  // a blend is interrupted only from any state
    for (const AnimTransition& t : ctrl->transitions)
      if (t.from == current.state && (!t.hasExitTime || ExitTimeReached(t)) && ConditionsHold(t)) return &t;
    return nullptr;
  }

  void Fire(const AnimTransition& t) {
    for (const AnimCondition& cond : t.conditions)
      if (ctrl->params[cond.param].type == AnimParamType::Trigger) values[cond.param].b = false;
    // No duration means a cut, which also ends a running blend. This keeps blendDuration above
    // zero for the division in WritePose.
    if (t.duration <= 0) {
      blending = false;
    } else {
      if (blending) {
        // Interrupted mid-blend: fade out of the pose as it stands.
        frozen = lastPose;
        sourceFrozen = true;
      } else {
        // Has to be copied before Enter overwrites current. Unlike a frozen pose, this source
        // keeps playing while it fades out.
        source = current;
        sourceFrozen = false;
      }
      blending = true;
      blendElapsed = 0;
      blendDuration = t.duration;
    }
    Enter(current, t.to, t.offset);
  }

  // ---- pose ----

  void SampleClip(const AnimClip& clip, double n, bool loop, std::vector<AnimSlotPose>& out) const {
    // Slots without a curve in this clip take the rest pose instead of keeping what another clip
    // left there.
    out = rest;
    double u = loop ? n - std::floor(n) : std::clamp(n, 0.0, 1.0);
    const float t = static_cast<float>(u) * clip.duration;
    for (const AnimRotationCurve& c : clip.rotations)
      out[c.slot].rotation = AnimSampleKeys(c.times, c.values, t,
                                            [](const Quat& a, const Quat& b, float w) { return glm::slerp(a, b, w); });
    for (const AnimPositionCurve& c : clip.positions)
      out[c.slot].position =
          AnimSampleKeys(c.times, c.values, t, [](const Vec3& a, const Vec3& b, float w) { return a + (b - a) * w; });
  }

  static void Mix(std::vector<AnimSlotPose>& into, const std::vector<AnimSlotPose>& other, float w) {
    for (size_t i = 0; i < into.size(); ++i) {
      into[i].rotation = glm::slerp(into[i].rotation, other[i].rotation, w);
      into[i].position += (other[i].position - into[i].position) * w;
    }
  }

  void SampleState(const AnimPlay& play, std::vector<AnimSlotPose>& out, std::vector<AnimSlotPose>& scratch) const {
    const AnimState& s = ctrl->states[play.state];
    const AnimBlendPick pick = Pick(s);
    SampleClip(ctrl->clips[pick.a], play.n, s.loop, out);
    if (pick.b >= 0 && pick.wb > 0) {
      SampleClip(ctrl->clips[pick.b], play.n, s.loop, scratch);
      Mix(out, scratch, pick.wb);
    }
  }

  void WritePose() {
    if (slotObjects.empty()) return;
    SampleState(current, poseA, poseC);
    if (blending) {
      if (sourceFrozen) {
        poseB = frozen;
      } else {
        SampleState(source, poseB, poseC);
      }
      // poseB fades into poseA.
      Mix(poseB, poseA, std::clamp(blendElapsed / blendDuration, 0.0f, 1.0f));
      poseA.swap(poseB);
    }
    const auto& slots = ctrl->slots;
    for (size_t i = 0; i < slotObjects.size(); ++i) {
      GameObject* o = slotObjects[i].get();
      if (!o) continue;
      Transform& t = o->transform();
      // A channel the slot is not marked for is left to other code.
      if (slots[i].rotates) t.setLocalRotation(poseA[i].rotation);
      if (slots[i].moves) t.setLocalPosition(poseA[i].position);
    }
    // Keeps the written pose for Fire to freeze, and reuses the older buffer as poseA.
    lastPose.swap(poseA);
  }

  void Advance(float delta) {
    EnsureLoaded();
    if (!ctrl) return;
    EnsureBound();
    const std::shared_ptr<const AnimatorController> keep = ctrl;  // events may swap the controller
    const float step = delta * self.speed;
    occurrences.clear();
    if (blending) {
      if (!sourceFrozen) AdvancePlay(source, step);
      // The animator's speed scales the fade as well: at speed 2 a blend of 0.2 s ends after 0.1
      // s. The absolute value lets it end in backward play too.
      blendElapsed += std::abs(step);
    }
    AdvancePlay(current, step);
    // Done before choosing a transition, so a blend that ends in this step no longer holds back
    // the state's own transitions.
    if (blending && blendElapsed >= blendDuration) blending = false;
    if (const AnimTransition* t = ChooseTransition()) Fire(*t);
    WritePose();

    pending.clear();
    for (const AnimOccurrence& o : occurrences) pending.push_back({o.event->op, o.event->arg});
    if (pending.empty()) return;
    const ObjectRef owner(&self.gameObject());
    const Ref<Animator> alive(&self);
    for (const AnimPendingEvent& e : pending) {
      // Stop once an event disabled or removed this animator.
      if (!alive || !owner || self.destroying() || !self.isActiveAndEnabled()) break;
      owner->SendMessage(e.op, e.arg);
    }
  }

  void SolveGoals() {
    bool any = false;
    for (const AnimGoal& g : goals) any = any || g.positionWeight > 0 || g.rotationWeight > 0;
    if (!any) return;
    HumanoidRig* r = FindRig();
    for (int gi = 0; gi < 4; ++gi) {
      AnimGoal& g = goals[gi];
      const float pw = std::clamp(g.positionWeight, 0.0f, 1.0f), rw = std::clamp(g.rotationWeight, 0.0f, 1.0f);
      // Weights last for one solve, even when the rig is missing; holding a limb in place means
      // setting them again each frame.
      g.positionWeight = g.rotationWeight = 0;
      if (!r || (pw <= 0 && rw <= 0)) continue;
      Transform* upper = r->GetBone(kAnimGoalBones[gi][0]);
      Transform* lower = r->GetBone(kAnimGoalBones[gi][1]);
      Transform* end = r->GetBone(kAnimGoalBones[gi][2]);
      if (!upper || !lower || !end) continue;
      if (pw > 0) {
        const Vec3 fallback = r->transform().rotation() * (gi < 2 ? TwoBoneIK::kLegBend : TwoBoneIK::kArmBend);
        const Vec3 hint = TwoBoneIK::BendHint(upper->position(), lower->position(), end->position(), fallback);
        // The weight moves the goal, not the result: at pw 0.5 the limb is solved for the point
        // halfway between the animated end and the goal.
        TwoBoneIK::Solve(*upper, *lower, *end, math::Lerp(end->position(), g.position, pw), hint);
      }
      // Comes after the position solve, because turning the upper bones carries the end bone
      // along.
      if (rw > 0) end->setRotation(glm::slerp(end->rotation(), g.rotation, rw));
    }
  }
};

Animator::Animator() : impl_(std::make_unique<Impl>(*this)) {}
Animator::~Animator() = default;

Animator::Impl& Animator::impl() const {
  return *impl_;
}

void Animator::Register() {
  TypeRegistry::Get()
      .Register<Animator>()
      .Field("controller", &Animator::controller)
      .Field("speed", &Animator::speed)
      .Op("SetTrigger", &Animator::SetTriggerOp)
      .Op("ResetTrigger", &Animator::ResetTriggerOp)
      .Op("Play", &Animator::PlayOp);
}

void Animator::OnCreated() {
  AnimationSystem::Current().Add(AnimationSystem::Kind::Animator, *this);
}

void Animator::OnDestroyed() {
  if (World* w = World::Current())
    if (AnimationSystem* s = AnimationSystem::Find(*w)) s->Remove(AnimationSystem::Kind::Animator, *this);
}

void Animator::Advance(float delta) {
  impl_->Advance(delta);
}
void Animator::SolveGoals() {
  impl_->SolveGoals();
}

// ---- parameters ----

void Animator::SetBool(std::string_view name, bool value) {
  if (int i = impl_->Param(name, {AnimParamType::Bool}, "bool"); i >= 0) impl_->values[i].b = value;
}
void Animator::SetFloat(std::string_view name, float value) {
  if (int i = impl_->Param(name, {AnimParamType::Float}, "float"); i >= 0) impl_->values[i].f = value;
}
void Animator::SetInteger(std::string_view name, int value) {
  if (int i = impl_->Param(name, {AnimParamType::Int}, "int"); i >= 0) impl_->values[i].i = value;
}
void Animator::SetTrigger(std::string_view name) {
  if (int i = impl_->Param(name, {AnimParamType::Trigger}, "trigger"); i >= 0) impl_->values[i].b = true;
}
void Animator::ResetTrigger(std::string_view name) {
  if (int i = impl_->Param(name, {AnimParamType::Trigger}, "trigger"); i >= 0) impl_->values[i].b = false;
}
bool Animator::GetBool(std::string_view name) const {
  // A trigger reads as true from SetTrigger until a transition uses it or it is reset.
  const int i = impl_->Param(name, {AnimParamType::Bool, AnimParamType::Trigger}, "bool");
  return i >= 0 && impl_->values[i].b;
}
float Animator::GetFloat(std::string_view name) const {
  const int i = impl_->Param(name, {AnimParamType::Float}, "float");
  return i >= 0 ? impl_->values[i].f : 0.0f;
}
int Animator::GetInteger(std::string_view name) const {
  const int i = impl_->Param(name, {AnimParamType::Int}, "int");
  return i >= 0 ? impl_->values[i].i : 0;
}
bool Animator::HasParameter(std::string_view name) const {
  // Does not go through Param, so asking for a missing name logs no message about the parameter.
  impl_->EnsureLoaded();
  return impl_->ctrl && impl_->ctrl->FindParam(name) >= 0;
}

// ---- states ----

void Animator::Play(std::string_view state) {
  impl_->EnsureLoaded();
  const int s = impl_->ctrl ? impl_->ctrl->FindState(state) : -1;
  if (s < 0) {
    Log::Info("animator on '{}': no state '{}' to play", gameObject().name(), state);
    return;
  }
  // A cut without a fade; parameters and waiting triggers keep their values.
  impl_->blending = false;
  Impl::Enter(impl_->current, s, 0);
}

bool Animator::valid() const {
  impl_->EnsureLoaded();
  return impl_->ctrl != nullptr;
}

std::string Animator::currentState() const {
  impl_->EnsureLoaded();
  // During a blend this is already the state being faded in, as Fire enters it at once.
  return impl_->ctrl ? impl_->ctrl->states[impl_->current.state].name : std::string();
}

bool Animator::IsInState(std::string_view state) const {
  return valid() && currentState() == state;
}

bool Animator::inTransition() const {
  return valid() && impl_->blending;
}

float Animator::normalizedTime() const {
  // Not wrapped, so it grows past 1 in looping and finished states alike.
  return valid() ? static_cast<float>(impl_->current.n) : 0.0f;
}

// ---- IK goals ----

void Animator::SetIKPosition(IKGoal goal, const Vec3& position) {
  impl_->goals[static_cast<int>(goal)].position = position;
}
void Animator::SetIKRotation(IKGoal goal, const Quat& rotation) {
  impl_->goals[static_cast<int>(goal)].rotation = rotation;
}
void Animator::SetIKPositionWeight(IKGoal goal, float weight) {
  impl_->goals[static_cast<int>(goal)].positionWeight = weight;
}
void Animator::SetIKRotationWeight(IKGoal goal, float weight) {
  impl_->goals[static_cast<int>(goal)].rotationWeight = weight;
}
Vec3 Animator::GetIKPosition(IKGoal goal) const {
  return impl_->goals[static_cast<int>(goal)].position;
}
float Animator::GetIKPositionWeight(IKGoal goal) const {
  // Reads 0 again once SolveGoals has handled the goal.
  return impl_->goals[static_cast<int>(goal)].positionWeight;
}

Transform* Animator::GetBoneTransform(HumanBone bone) const {
  HumanoidRig* r = impl_->FindRig();
  return r ? r->GetBone(bone) : nullptr;
}

}  // namespace th
