/*
 * Turns JSON text or a JSON asset into an immutable animator controller: parameters, clips with
 * their bone curves and events, states and transitions, checked as they are read. Load and Parse
 * both go through AnimBuild, which runs one reader over the JSON root and gives back either a
 * complete controller or null with an error logged. Names are resolved to indices along the way,
 * so parameters and clips must be read before states, and states before the entry state and
 * transitions. Load also keeps a cache for the whole process, keyed by the resolved path and
 * checked against the file's time and size.
 */
#include "engine/animation/AnimatorController.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/files/JsonAsset.h"
#include "platform/Assets.h"
#include "platform/Log.h"

namespace th {

namespace {

using nlohmann::json;

// Thrown inside the reader only; Load/Parse turn it into one log line.
struct AnimLoadError {
  // Where in the JSON the problem lies, such as "state 'run' blend entry 2"; AnimBuild logs it
  // between the source and the message.
  std::string place;
  std::string what;
};

// Never returns, so code after a failed check can rely on it: AnimText dereferences its iterator
// without an else because a missing key has already thrown.
[[noreturn]] void AnimFail(const std::string& place, std::string what) {
  throw AnimLoadError{place, std::move(what)};
}

// Rejects keys outside the list, so a misspelt optional key such as "sped" stops the load instead
// of silently leaving the default in place. Each section calls this before reading its fields,
// which also guarantees that the later lookups work on an object.
void AnimCheckKeys(const json& obj, std::initializer_list<const char*> allowed, const std::string& place) {
  if (!obj.is_object()) AnimFail(place, "expected an object");
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    if (std::none_of(allowed.begin(), allowed.end(), [&](const char* k) { return it.key() == k; }))
      AnimFail(place, fmt::format("unknown key '{}'", it.key()));
  }
}

// The fallback covers only an absent key; a value of the wrong kind fails even when the key is
// optional. With required set, the fallback is never returned.
float AnimNumber(const json& obj, const char* key, const std::string& place, float fallback, bool required = false) {
  auto it = obj.find(key);
  if (it == obj.end()) {
    if (required) AnimFail(place, fmt::format("'{}' is missing", key));
    return fallback;
  }
  if (!it->is_number()) AnimFail(place, fmt::format("'{}' must be a number", key));
  return it->get<float>();
}

bool AnimBool(const json& obj, const char* key, const std::string& place, bool fallback) {
  auto it = obj.find(key);
  if (it == obj.end()) return fallback;
  if (!it->is_boolean()) AnimFail(place, fmt::format("'{}' must be true or false", key));
  return it->get<bool>();
}

// Empty text fails just like a missing key. ReadCondition depends on this: an empty op there can
// only mean that the key was left out.
std::string AnimText(const json& obj, const char* key, const std::string& place) {
  auto it = obj.find(key);
  if (it == obj.end()) AnimFail(place, fmt::format("'{}' is missing", key));
  if (!it->is_string() || it->get_ref<const std::string&>().empty())
    AnimFail(place, fmt::format("'{}' must be a non-empty text", key));
  return it->get<std::string>();
}

// Fills a controller owned by the caller and throws at the first problem, leaving it half filled.
// AnimBuild therefore drops the controller whenever reading fails.
class AnimControllerReader {
 public:
  explicit AnimControllerReader(AnimatorController& c) : c_(c) {}

  void Read(const json& root) {
    AnimCheckKeys(root, {"parameters", "clips", "states", "transitions", "entry"}, "top level");
    // The order of sections here is fixed by what refers to what, not by their order in the file.
    // Blends and conditions look up parameters, states look up clips, and transitions and the
    // entry look up states.
    if (auto it = root.find("parameters"); it != root.end()) ReadParams(*it);
    if (auto it = root.find("clips"); it != root.end()) ReadClips(*it);
    auto states = root.find("states");
    if (states == root.end() || !states->is_array() || states->empty())
      AnimFail("top level", "'states' must be a non-empty array");
    for (size_t i = 0; i < states->size(); ++i) ReadState((*states)[i], i);
    // The entry is optional; without it entryState keeps the value the controller was constructed
    // with.
    if (auto it = root.find("entry"); it != root.end()) {
      if (!it->is_string()) AnimFail("top level", "'entry' must be a state name");
      c_.entryState = c_.FindState(it->get<std::string>());
      if (c_.entryState < 0)
        AnimFail("top level", fmt::format("entry state '{}' is not defined", it->get<std::string>()));
    }
    if (auto it = root.find("transitions"); it != root.end()) {
      if (!it->is_array()) AnimFail("top level", "'transitions' must be an array");
      for (size_t i = 0; i < it->size(); ++i) ReadTransition((*it)[i], i);
    }
  }

 private:
  void ReadParams(const json& list) {
    if (!list.is_array()) AnimFail("parameters", "expected an array");
    for (size_t i = 0; i < list.size(); ++i) {
      const json& p = list[i];
      std::string place = fmt::format("parameter {}", i);
      AnimCheckKeys(p, {"name", "type", "default"}, place);
      AnimParam param;
      param.name = AnimText(p, "name", place);
      // Once the name is known, messages use it instead of the index, which is easier to find in
      // the file.
      place = fmt::format("parameter '{}'", param.name);
      const std::string type = AnimText(p, "type", place);
      if (type == "bool")
        param.type = AnimParamType::Bool;
      else if (type == "float")
        param.type = AnimParamType::Float;
      else if (type == "int")
        param.type = AnimParamType::Int;
      else if (type == "trigger")
        param.type = AnimParamType::Trigger;
      else
        AnimFail(place, fmt::format("unknown type '{}' (bool, float, int or trigger)", type));
      if (auto d = p.find("default"); d != p.end()) {
        switch (param.type) {
          case AnimParamType::Bool:
            if (!d->is_boolean()) AnimFail(place, "'default' must be true or false");
            param.initial.b = d->get<bool>();
            break;
          case AnimParamType::Float:
            if (!d->is_number()) AnimFail(place, "'default' must be a number");
            param.initial.f = d->get<float>();
            break;
          case AnimParamType::Int:
            // The JSON library treats 3 as an integer and 3.0 as a floating-point number, so 3.0
            // is refused as an int default.
            if (!d->is_number_integer()) AnimFail(place, "'default' must be a whole number");
            param.initial.i = d->get<int>();
            break;
          case AnimParamType::Trigger:
            AnimFail(place, "a trigger has no default");
        }
      }
      if (c_.paramIndex.count(param.name)) AnimFail(place, "defined twice");
      // The index is taken before the push, so it equals the position the parameter is about to
      // get: the first one maps to 0. The name must also be used here, before the move on the next
      // line empties param.
      c_.paramIndex[param.name] = static_cast<int>(c_.params.size());
      c_.params.push_back(std::move(param));
    }
  }

  void ReadClips(const json& table) {
    if (!table.is_object()) AnimFail("clips", "expected an object of clips by name");
    // nlohmann::json iterates object keys in sorted order, so clip indices follow the names and
    // not the file: "walk" written before "idle" still gives idle 0 and walk 1.
    for (auto it = table.begin(); it != table.end(); ++it) {
      const std::string place = fmt::format("clip '{}'", it.key());
      if (it->is_string()) {
        // A clip file of its own, shared by several controllers.
        json file;
        const std::string path = it->get<std::string>();
        if (!JsonAsset::Read(path, file)) AnimFail(place, fmt::format("cannot read clip file '{}'", path));
        ReadClip(it.key(), file, fmt::format("{} (file {})", place, Assets::Path(path)));
      } else {
        // Inline clips and clip files share the same layout. ReadClip insists on an object, so a
        // clip file cannot merely name another file.
        ReadClip(it.key(), *it, place);
      }
    }
  }

  // Finds or adds the slot for a bone. Clips of one controller share the slot list, so the same
  // bone gets the same index in all of them. Slots are only ever appended, which keeps indices
  // already stored in curves valid.
  int SlotFor(const std::string& bone) {
    for (size_t i = 0; i < c_.slots.size(); ++i)
      if (c_.slots[i].name == bone) return static_cast<int>(i);
    c_.slots.push_back(AnimSlot{bone});
    return static_cast<int>(c_.slots.size() - 1);
  }

  // Serves both curve kinds; make turns the three numbers into the curve's value type. Afterwards
  // times and values have equal length, with at least one key, and times rise strictly within
  // 0..duration.
  template <class Curve, class Make>
  void ReadKeys(const json& keys, float duration, const std::string& place, Curve& curve, Make make) {
    if (!keys.is_array() || keys.empty()) AnimFail(place, "keys must be a non-empty array of [time, x, y, z]");
    for (size_t k = 0; k < keys.size(); ++k) {
      const json& key = keys[k];
      const std::string kp = fmt::format("{} key {}", place, k);
      // The size is tested along with the kinds because the reads below index elements 0 to 3
      // directly.
      if (!key.is_array() || key.size() != 4 ||
          !std::all_of(key.begin(), key.end(), [](const json& v) { return v.is_number(); }))
        AnimFail(kp, "expected [time, x, y, z]");
      const float t = key[0].get<float>();
      // Both ends are allowed: in a 2 s clip, keys at 0 and 2 pass and 2.1 fails.
      if (t < 0 || t > duration) AnimFail(kp, fmt::format("time {} is outside the clip's 0..{} s", t, duration));
      // Equal times are refused too, so neighbouring keys always have a non-zero gap. Times 0,
      // 0.5, 0.5 fail at key 2.
      if (!curve.times.empty() && t <= curve.times.back()) AnimFail(kp, "key times must increase");
      curve.times.push_back(t);
      curve.values.push_back(make(Vec3(key[1].get<float>(), key[2].get<float>(), key[3].get<float>())));
    }
  }

  void ReadClip(const std::string& name, const json& j, const std::string& place) {
    AnimCheckKeys(j, {"duration", "events", "curves"}, place);
    AnimClip clip;
    clip.name = name;
    // Read first, because event times and curve keys below are checked against it.
    clip.duration = AnimNumber(j, "duration", place, 0, true);
    if (!(clip.duration > 0)) AnimFail(place, "'duration' must be above 0");
    if (auto ev = j.find("events"); ev != j.end()) {
      if (!ev->is_array()) AnimFail(place, "'events' must be an array");
      for (size_t i = 0; i < ev->size(); ++i) {
        const json& e = (*ev)[i];
        const std::string ep = fmt::format("{} event {}", place, i);
        AnimCheckKeys(e, {"time", "op", "arg"}, ep);
        AnimClipEvent event;
        event.time = AnimNumber(e, "time", ep, 0, true);
        if (event.time < 0 || event.time > clip.duration)
          AnimFail(ep, fmt::format("time {} is outside the clip's 0..{} s", event.time, clip.duration));
        event.op = AnimText(e, "op", ep);
        if (auto a = e.find("arg"); a != e.end()) {
          if (a->is_boolean())
            event.arg = a->get<bool>();
          else if (a->is_number_integer())
            event.arg = a->get<int>();
          else if (a->is_number())
            event.arg = a->get<float>();
          else if (a->is_string())
            event.arg = a->get<std::string>();
          else
            AnimFail(ep, "'arg' must be a bool, a number or a text");
        }
        clip.events.push_back(std::move(event));
      }
      // Events may be listed in any order in the file. The stable sort keeps file order for equal
      // times: events at 0.8, 0.2 (a) and 0.2 (b) become a, b, 0.8.
      std::stable_sort(clip.events.begin(), clip.events.end(),
                       [](const AnimClipEvent& a, const AnimClipEvent& b) { return a.time < b.time; });
    }
    if (auto cv = j.find("curves"); cv != j.end()) {
      if (!cv->is_array()) AnimFail(place, "'curves' must be an array");
      for (size_t i = 0; i < cv->size(); ++i) {
        const json& c = (*cv)[i];
        std::string cp = fmt::format("{} curve {}", place, i);
        AnimCheckKeys(c, {"bone", "rotation", "position"}, cp);
        const std::string bone = AnimText(c, "bone", cp);
        cp = fmt::format("{} curve '{}'", place, bone);
        const int slot = SlotFor(bone);
        // These flags also guard the c["rotation"] and c["position"] reads below, since indexing a
        // const JSON object with an absent key is undefined.
        const bool hasRot = c.contains("rotation"), hasPos = c.contains("position");
        if (!hasRot && !hasPos) AnimFail(cp, "needs 'rotation' or 'position' keys");
        if (hasRot) {
          AnimRotationCurve curve;
          curve.slot = slot;
          ReadKeys(c["rotation"], clip.duration, cp + " rotation", curve, [](const Vec3& e) { return math::Euler(e); });
          clip.rotations.push_back(std::move(curve));
          // Set on the shared slot, so it tells whether at least one clip rotates this bone, not
          // whether a given clip does. The moves flag works the same way for positions.
          c_.slots[slot].rotates = true;
        }
        if (hasPos) {
          AnimPositionCurve curve;
          curve.slot = slot;
          ReadKeys(c["position"], clip.duration, cp + " position", curve, [](const Vec3& p) { return p; });
          clip.positions.push_back(std::move(curve));
          c_.slots[slot].moves = true;
        }
      }
    }
    // Recorded before the push, so the size is the index the clip will get.
    clipIndex_[name] = static_cast<int>(c_.clips.size());
    c_.clips.push_back(std::move(clip));
  }

  int ClipRef(const json& j, const char* key, const std::string& place) {
    const std::string name = AnimText(j, key, place);
    auto it = clipIndex_.find(name);
    if (it == clipIndex_.end()) AnimFail(place, fmt::format("unknown clip '{}'", name));
    return it->second;
  }

  // A state plays either one clip or a blend of several over a parameter. Clip and parameter names
  // become indices here.
  void ReadState(const json& j, size_t index) {
    std::string place = fmt::format("state {}", index);
    AnimCheckKeys(j, {"name", "clip", "blend", "speed", "loop"}, place);
    AnimState s;
    s.name = AnimText(j, "name", place);
    place = fmt::format("state '{}'", s.name);
    // FindState sees only the states read so far, so a repeated name is caught at its second
    // appearance.
    if (c_.FindState(s.name) >= 0) AnimFail(place, "defined twice");
    s.speed = AnimNumber(j, "speed", place, 1);
    s.loop = AnimBool(j, "loop", place, true);
    const bool hasClip = j.contains("clip"), hasBlend = j.contains("blend");
    // Equal flags mean both keys or neither, and both cases are refused.
    if (hasClip == hasBlend) AnimFail(place, "needs exactly one of 'clip' and 'blend'");
    if (hasClip) {
      s.clip = ClipRef(j, "clip", place);
    } else {
      const json& b = j["blend"];
      const std::string bp = place + " blend";
      AnimCheckKeys(b, {"parameter", "clips"}, bp);
      const std::string param = AnimText(b, "parameter", bp);
      s.blendParam = c_.FindParam(param);
      if (s.blendParam < 0) AnimFail(bp, fmt::format("unknown parameter '{}'", param));
      if (c_.params[s.blendParam].type == AnimParamType::Trigger)
        AnimFail(bp, fmt::format("parameter '{}' is a trigger; a blend needs a float, int or bool", param));
      auto clips = b.find("clips");
      if (clips == b.end() || !clips->is_array() || clips->empty())
        AnimFail(bp, "'clips' must be a non-empty array of {\"clip\", \"threshold\"}");
      for (size_t i = 0; i < clips->size(); ++i) {
        const json& e = (*clips)[i];
        const std::string ep = fmt::format("{} entry {}", bp, i);
        AnimCheckKeys(e, {"clip", "threshold"}, ep);
        AnimBlendEntry entry;
        entry.clip = ClipRef(e, "clip", ep);
        entry.threshold = AnimNumber(e, "threshold", ep, 0, true);
        // Thresholds must rise strictly in file order; they are not sorted here. 0, 1.5, 4 passes,
        // while 0, 2, 2 fails at entry 2.
        if (!s.blend.empty() && entry.threshold <= s.blend.back().threshold) AnimFail(ep, "thresholds must increase");
        s.blend.push_back(entry);
      }
    }
    c_.states.push_back(std::move(s));
  }

  // Which ops and values are accepted depends on the parameter's type. The value is stored as a
  // float for every type, with bools as 1 or 0.
  void ReadCondition(const json& j, const std::string& place, AnimCondition& cond) {
    AnimCheckKeys(j, {"parameter", "op", "value"}, place);
    const std::string name = AnimText(j, "parameter", place);
    cond.param = c_.FindParam(name);
    if (cond.param < 0) AnimFail(place, fmt::format("unknown parameter '{}'", name));
    const AnimParamType type = c_.params[cond.param].type;
    // An absent op is kept as empty text: required for a trigger, read as == for a bool, and
    // refused for a float or int.
    const std::string op = j.contains("op") ? AnimText(j, "op", place) : std::string();
    const auto value = j.find("value");
    switch (type) {
      case AnimParamType::Trigger:
        if (!op.empty() || value != j.end()) AnimFail(place, fmt::format("trigger '{}' takes no op or value", name));
        cond.op = AnimCondOp::IsSet;
        return;
      case AnimParamType::Bool:
        if (op.empty() || op == "==")
          cond.op = AnimCondOp::Equals;
        else if (op == "!=")
          cond.op = AnimCondOp::NotEquals;
        else
          AnimFail(place, fmt::format("op '{}' does not apply to bool '{}' (== or !=)", op, name));
        // A bool condition with only a parameter name therefore means "is true": op Equals, value
        // 1. With op "!=" and value false it becomes NotEquals 0, which asks for the same thing.
        if (value == j.end()) {
          cond.value = 1;
        } else {
          if (!value->is_boolean()) AnimFail(place, fmt::format("bool '{}' compares with true or false", name));
          cond.value = value->get<bool>() ? 1.0f : 0.0f;
        }
        return;
      case AnimParamType::Float:
      case AnimParamType::Int:
        if (op == ">")
          cond.op = AnimCondOp::Greater;
        else if (op == "<")
          cond.op = AnimCondOp::Less;
        else if (type == AnimParamType::Int && op == "==")
          cond.op = AnimCondOp::Equals;
        else if (type == AnimParamType::Int && op == "!=")
          cond.op = AnimCondOp::NotEquals;
        else
          AnimFail(place, fmt::format("op '{}' does not apply to {} '{}' ({})", op, AnimParamTypeName(type), name,
                                      type == AnimParamType::Int ? "==, !=, > or <" : "> or <"));
        if (value == j.end() || !value->is_number()) AnimFail(place, "'value' must be a number");
        if (type == AnimParamType::Int && !value->is_number_integer())
          AnimFail(place, "'value' must be a whole number");
        cond.value = value->get<float>();
        return;
    }
  }

  void ReadTransition(const json& j, size_t index) {
    std::string place = fmt::format("transition {}", index);
    AnimCheckKeys(j, {"from", "to", "when", "exitTime", "duration", "offset", "toSelf"}, place);
    const std::string from = AnimText(j, "from", place), to = AnimText(j, "to", place);
    place = fmt::format("transition {} ('{}' to '{}')", index, from, to);
    AnimTransition t;
    // -1 marks a transition from any state. FindState also returns -1 for an unknown name, so the
    // check below must fail a misspelt source, or it would turn into an any-state transition.
    if (from == "*") {
      t.from = -1;
    } else {
      t.from = c_.FindState(from);
      if (t.from < 0) AnimFail(place, fmt::format("unknown state '{}'", from));
    }
    t.to = c_.FindState(to);
    if (t.to < 0) AnimFail(place, fmt::format("unknown state '{}'", to));
    if (auto w = j.find("when"); w != j.end()) {
      if (!w->is_array()) AnimFail(place, "'when' must be an array of conditions");
      for (size_t i = 0; i < w->size(); ++i) {
        AnimCondition cond;
        ReadCondition((*w)[i], fmt::format("{} condition {}", place, i), cond);
        t.conditions.push_back(cond);
      }
    }
    if (j.contains("exitTime")) {
      t.hasExitTime = true;
      t.exitTime = AnimNumber(j, "exitTime", place, 1);
      if (t.exitTime < 0) AnimFail(place, "'exitTime' cannot be negative");
      // Together with the next check, this means that a transition from "*" needs at least one
      // condition.
      if (t.from < 0) AnimFail(place, "a transition from any state cannot have an exit time");
    }
    // An empty 'when' array counts as no conditions, so it passes only alongside an 'exitTime'.
    if (t.conditions.empty() && !t.hasExitTime) AnimFail(place, "needs conditions ('when') or an 'exitTime'");
    t.duration = AnimNumber(j, "duration", place, 0);
    if (t.duration < 0) AnimFail(place, "'duration' cannot be negative");
    t.offset = AnimNumber(j, "offset", place, 0);
    if (t.offset < 0 || t.offset > 1) AnimFail(place, "'offset' must lie in 0..1");
    t.toSelf = AnimBool(j, "toSelf", place, false);
    c_.transitions.push_back(std::move(t));
  }

  AnimatorController& c_;
  // Clip name to index in c_.clips. Only needed while reading, since states store the index.
  std::unordered_map<std::string, int> clipIndex_;
};

// Shared end of Load and Parse. Callers get a const controller, so one instance can be handed to
// several users without any of them changing it.
std::shared_ptr<const AnimatorController> AnimBuild(const json& root, std::string_view source) {
  auto c = std::make_shared<AnimatorController>();
  c->source = std::string(source);
  try {
    AnimControllerReader(*c).Read(root);
  } catch (const AnimLoadError& e) {
    Log::Error("{}: {}: {}", source, e.place, e.what);
    return nullptr;
  } catch (const json::exception& e) {
    Log::Error("{}: {}", source, e.what());
    return nullptr;
  }
  return c;
}

// File time and size as they were just before the controller was read; Load reuses the entry only
// while both still match.
struct AnimCacheEntry {
  std::filesystem::file_time_type stamp;
  std::uintmax_t size = 0;
  std::shared_ptr<const AnimatorController> controller;
};

}  // namespace

// Returns -1 for an unknown name; callers must test for that before indexing params.
int AnimatorController::FindParam(std::string_view name) const {
  auto it = paramIndex.find(std::string(name));
  return it == paramIndex.end() ? -1 : it->second;
}

// Scans in order and returns -1 when nothing matches. The result is the index that transitions and
// entryState store.
int AnimatorController::FindState(std::string_view name) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

// Builds from text in memory and bypasses the cache, so every call makes a new controller. The
// source is the label put in front of log messages and stored in the controller.
std::shared_ptr<const AnimatorController> AnimatorController::Parse(std::string_view text, std::string_view source) {
  json root;
  if (!JsonAsset::Parse(text, source, root)) return nullptr;
  return AnimBuild(root, source);
}

std::shared_ptr<const AnimatorController> AnimatorController::Load(std::string_view assetPath) {
  static std::map<std::string, AnimCacheEntry> cache;
  const std::string path = Assets::Path(assetPath);
  std::error_code ec;
  const auto stamp = std::filesystem::last_write_time(path, ec);
  // If the time could not be read, ec stays set and the size is not asked for. With ec set the
  // cache is neither consulted nor updated, but the read below is still tried.
  const auto size = ec ? 0 : std::filesystem::file_size(path, ec);
  auto it = cache.find(path);
  // A changed file falls through and replaces its entry on success. Holders of the earlier
  // controller keep it alive through their own shared pointer.
  if (!ec && it != cache.end() && it->second.stamp == stamp && it->second.size == size) return it->second.controller;
  json root;
  if (!JsonAsset::Read(assetPath, root)) return nullptr;
  auto controller = AnimBuild(root, path);
  // Failures are not cached, so a fixed file loads on the next try.
  if (controller && !ec) cache[path] = AnimCacheEntry{stamp, size, controller};
  return controller;
}

// Gives the same spellings that ReadParams accepts in "type"; ReadCondition uses them in its error
// text.
const char* AnimParamTypeName(AnimParamType t) {
  switch (t) {
    case AnimParamType::Bool:
      return "bool";
    case AnimParamType::Float:
      return "float";
    case AnimParamType::Int:
      return "int";
    case AnimParamType::Trigger:
      return "trigger";
  }
  // Reached only for a value outside the cases above, so the result is never null.
  return "?";
}

}  // namespace th
