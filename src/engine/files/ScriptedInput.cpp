/*
 * Plays back a timed list of taps, holds, key presses and axis values from a JSON script into an
 * InputState. LoadFile reads the text and hands it to Parse, which checks every event and replaces
 * the current script only if all of them pass. Poll is then called once per frame with the current
 * time: it first ends whatever has run its time, then passes due events to Fire, which writes the
 * state and notes the release time for a later Poll. Held input is read back from the InputState,
 * so the same state must be carried from frame to frame.
 */
#include "engine/files/ScriptedInput.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/files/DataFile.h"

namespace th {

namespace {

// Script times are written on the 1/60 s grid; float frame clocks drift off it
// by far less than this.
constexpr float kScriptTimeSlack = 1e-4f;
// End time of an axis event without a duration. The clock never reaches it, so the value stays
// until another axis event replaces it.
constexpr float kScriptForever = std::numeric_limits<float>::infinity();

// Thrown while checking one script; caught in Parse and turned into `error`.
struct ScriptedInputError {
  std::string message;
};

// Being noreturn, it lets the checks below go on to use a value without a return after each
// failure.
[[noreturn]] void ScriptFail(std::string message) {
  throw ScriptedInputError{std::move(message)};
}

// The range is checked as a double, before narrowing: 1e39 is a valid JSON number but does not fit
// a float.
float ScriptNumber(const nlohmann::json& value, std::string_view field) {
  if (!value.is_number()) ScriptFail(fmt::format("'{}' must be a number, not {}", field, value.type_name()));
  const double d = value.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
    ScriptFail(fmt::format("'{}' is out of range", field));
  return static_cast<float>(d);
}

// Returns -1 when an optional duration is absent. A written one must be above 0, so Fire can tell
// the two apart by sign.
float ScriptDuration(const nlohmann::json& e, bool required) {
  if (!e.contains("duration")) {
    if (required) ScriptFail("missing field 'duration'");
    return -1;
  }
  const float d = ScriptNumber(e["duration"], "duration");
  if (d <= 0) ScriptFail(fmt::format("'duration' must be greater than 0, got {}", d));
  return d;
}

// The far edges count as inside: on a 1280x720 screen [1280, 720] passes and [1281, 720] fails.
Vec2 ScriptPoint(const nlohmann::json& value, std::string_view field, int width, int height) {
  if (!value.is_array() || value.size() != 2)
    ScriptFail(fmt::format("'{}' must be an array [x, y] of screen pixels", field));
  const Vec2 p{ScriptNumber(value[0], field), ScriptNumber(value[1], field)};
  if (p.x < 0 || p.y < 0 || p.x > float(width) || p.y > float(height))
    ScriptFail(fmt::format("'{}' [{}, {}] is outside the {}x{} screen", field, p.x, p.y, width, height));
  return p;
}

// Strict on purpose of each event kind: a misspelled name, or a 'duration' on a tap, is an error
// instead of being ignored.
void ScriptCheckFields(const nlohmann::json& e, std::initializer_list<std::string_view> allowed) {
  for (const auto& [name, value] : e.items())
    if (std::find(allowed.begin(), allowed.end(), name) == allowed.end())
      ScriptFail(fmt::format("unknown field '{}'", name));
}

}  // namespace

ScriptedInput::ScriptedInput(int screenWidth, int screenHeight) : width_(screenWidth), height_(screenHeight) {}

bool ScriptedInput::LoadFile(const std::filesystem::path& path, std::string& error) {
  const std::string name = fmt::format("input script '{}'", path.string());
  std::string text;
  if (DataFile::Read(path, name, DataFile::kScriptMaxBytes, text, error) != DataFile::Status::Ok) return false;
  return Parse(text, path.string(), error);
}

// Events are gathered in a local list, so a failed check leaves the loaded script and its playback
// position as they were.
bool ScriptedInput::Parse(std::string_view text, std::string_view sourceName, std::string& error) {
  nlohmann::json root;
  if (!DataFile::ParseJson(text, fmt::format("input script '{}'", sourceName), root, error)) return false;

  std::vector<Event> events;
  // Declared outside the try block so that the handler can name the failing event, counting from
  // 0.
  size_t index = 0;
  bool inEvents = false;
  try {
    if (!root.is_object()) ScriptFail("the top level must be an object {\"events\": [...]}");
    ScriptCheckFields(root, {"events"});
    if (!root.contains("events")) ScriptFail("missing field 'events'");
    const nlohmann::json& list = root["events"];
    if (!list.is_array()) ScriptFail("'events' must be an array");
    inEvents = true;
    for (; index < list.size(); ++index) {
      const nlohmann::json& e = list[index];
      if (!e.is_object()) ScriptFail("an event must be an object");
      Event ev;
      if (!e.contains("time")) ScriptFail("missing field 'time'");
      ev.time = ScriptNumber(e["time"], "time");
      if (ev.time < 0) ScriptFail(fmt::format("'time' must not be negative, got {}", ev.time));

      const int kinds =
          int(e.contains("tap")) + int(e.contains("hold")) + int(e.contains("key")) + int(e.contains("axis"));
      // With exactly one kind present, the final else below can only be an axis event.
      if (kinds != 1) ScriptFail("needs exactly one of 'tap', 'hold', 'key' or 'axis'");

      if (e.contains("tap")) {
        ScriptCheckFields(e, {"time", "tap"});
        ev.kind = Kind::Tap;
        ev.position = ScriptPoint(e["tap"], "tap", width_, height_);
      } else if (e.contains("hold")) {
        ScriptCheckFields(e, {"time", "hold", "duration"});
        ev.kind = Kind::Hold;
        ev.position = ScriptPoint(e["hold"], "hold", width_, height_);
        ev.duration = ScriptDuration(e, true);
      } else if (e.contains("key")) {
        ScriptCheckFields(e, {"time", "key", "duration"});
        ev.kind = Kind::Key;
        const nlohmann::json& k = e["key"];
        // Must come before get<std::string>(), which throws the JSON library's own exception on
        // other types, and the handler below catches only ScriptedInputError.
        if (!k.is_string()) ScriptFail("'key' must be a key name such as \"G\", \"Space\" or \"F1\"");
        if (!KeyFromName(k.get<std::string>(), ev.key))
          ScriptFail(fmt::format("unknown key name '{}'", k.get<std::string>()));
        ev.duration = ScriptDuration(e, false);
      } else {
        ScriptCheckFields(e, {"time", "axis", "duration"});
        ev.kind = Kind::Axis;
        const nlohmann::json& a = e["axis"];
        if (!a.is_object() || a.empty()) ScriptFail("'axis' must be an object such as {\"Horizontal\": 1}");
        for (const auto& [name, value] : a.items()) {
          const std::string field = "axis." + name;
          float v = 0;
          if (name == "Horizontal" || name == "Vertical") {
            v = ScriptNumber(value, field);
            if (v < -1 || v > 1) ScriptFail(fmt::format("'{}' must lie in -1 .. 1, got {}", field, v));
          } else {
            // Throws, so past this point a name that is not Horizontal must be Vertical.
            ScriptFail(fmt::format("unknown axis '{}' (the axes are Horizontal and Vertical)", name));
          }
          if (name == "Horizontal") {
            ev.setsHorizontal = true;
            ev.horizontal = v;
          } else {
            ev.setsVertical = true;
            ev.vertical = v;
          }
        }
        ev.duration = ScriptDuration(e, false);
      }
      events.push_back(ev);
    }
  } catch (const ScriptedInputError& e) {
    error = inEvents ? fmt::format("input script '{}': events[{}]: {}", sourceName, index, e.message)
                     : fmt::format("input script '{}': {}", sourceName, e.message);
    return false;
  }

  // Poll stops at the first event that is not yet due, so the list must be in time order. The
  // stable sort keeps file order for equal times, which decides who goes first when two events
  // want the same control.
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.time < b.time; });
  events_ = std::move(events);
  next_ = 0;
  fired_ = 0;
  // Zero release times make the first Poll at a non-negative time let go of anything the state
  // still holds from before.
  pointerReleaseAt_ = 0;
  std::fill(std::begin(keyReleaseAt_), std::end(keyReleaseAt_), 0.0f);
  horizontalUntil_ = verticalUntil_ = 0;
  return true;
}

void ScriptedInput::Poll(float now, InputState& state) {
  // The slack lets an event at 0.5 fire on a frame whose clock reads 0.49995 instead of one frame
  // late.
  const float reach = now + kScriptTimeSlack;
  // Releases first: what was pressed on an earlier frame and has run its time.
  if (state.pointerHeld && reach >= pointerReleaseAt_) state.pointerHeld = false;
  for (size_t k = 0; k < static_cast<size_t>(Key::Count); ++k)
    if (state.keysHeld.test(k) && reach >= keyReleaseAt_[k]) state.keysHeld.reset(k);
  if (state.horizontal != 0 && reach >= horizontalUntil_) state.horizontal = 0;
  if (state.vertical != 0 && reach >= verticalUntil_) state.vertical = 0;

  // Controls claimed during this call. Each takes one event per frame, so two presses of one key
  // at the same time become presses on successive frames instead of merging into one.
  bool pointerUsed = false, horizontalUsed = false, verticalUsed = false;
  std::bitset<static_cast<size_t>(Key::Count)> keysUsed;
  for (size_t i = next_; i < events_.size() && events_[i].time <= reach; ++i) {
    Event& e = events_[i];
    // Fired events can lie beyond next_: with G, G and F all due at once, the first G and F fire
    // while the second G waits, and next_ stops at that second G.
    if (e.fired) continue;
    bool busy = false;
    switch (e.kind) {
      case Kind::Tap:
      case Kind::Hold:
        busy = pointerUsed;
        pointerUsed = true;
        break;
      case Kind::Key:
        busy = keysUsed.test(static_cast<size_t>(e.key));
        keysUsed.set(static_cast<size_t>(e.key));
        break;
      case Kind::Axis:
        // An event that sets both axes waits if either is taken. It still claims both, so a later
        // event for the free axis cannot overtake it.
        busy = (e.setsHorizontal && horizontalUsed) || (e.setsVertical && verticalUsed);
        horizontalUsed = horizontalUsed || e.setsHorizontal;
        verticalUsed = verticalUsed || e.setsVertical;
        break;
    }
    if (busy) continue;  // waits for the next frame
    Fire(e, now, state);
  }
  while (next_ < events_.size() && events_[next_].fired) ++next_;
}

// Durations count from the frame the event fires, not from its scripted time: a 0.5 s hold due at
// 1.0 but fired at 1.02 ends at 1.52.
void ScriptedInput::Fire(Event& e, float now, InputState& state) {
  e.fired = true;
  ++fired_;
  switch (e.kind) {
    case Kind::Tap:
    case Kind::Hold:
      state.pointerDown = true;
      state.pointerHeld = true;
      state.pointerPosition = e.position;
      // A tap is released on the next frame: any later time will do.
      pointerReleaseAt_ = e.kind == Kind::Tap ? now : now + e.duration;
      break;
    case Kind::Key: {
      const auto k = static_cast<size_t>(e.key);
      state.keysDown.set(k);
      state.keysHeld.set(k);
      // Without a duration the release time is already due, but releases run before events in
      // Poll, so the key stays held until the next call.
      keyReleaseAt_[k] = e.duration > 0 ? now + e.duration : now;
      break;
    }
    case Kind::Axis: {
      const float until = e.duration > 0 ? now + e.duration : kScriptForever;
      // Only the axes named in the event change; the other keeps its value and end time. A value
      // of 0 stops an axis that was held without a limit.
      if (e.setsHorizontal) {
        state.horizontal = e.horizontal;
        horizontalUntil_ = until;
      }
      if (e.setsVertical) {
        state.vertical = e.vertical;
        verticalUntil_ = until;
      }
      break;
    }
  }
}

}  // namespace th
