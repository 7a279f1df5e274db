#pragma once
// Input for headless runs, read from a JSON script:
//
//   {"events": [
//     {"time": 0.5, "tap": [540, 300]},
//     {"time": 1.0, "key": "G"},
//     {"time": 1.2, "key": "Space", "duration": 0.5},
//     {"time": 2.0, "hold": [540, 900], "duration": 0.3},
//     {"time": 3.0, "axis": {"Horizontal": 1, "Vertical": -0.5}, "duration": 1}
//   ]}
//
// Times are unscaled seconds since start. An event fires on the first frame
// whose time is at or past it (within 0.1 ms, so times on the 1/60 s grid land
// on the frame they name despite float rounding). Positions are screen pixels,
// origin bottom left, inside the screen size given at construction.
//
// - tap: the pointer goes down at the point and is held for that frame only.
// - hold: the pointer goes down and stays held for `duration` seconds.
// - key: goes down and is held for that frame, or for `duration` seconds.
// - axis: sets "Horizontal" and/or "Vertical" (-1 .. 1) for `duration`
//   seconds, or until a later axis event when no duration is given.
//
// One press per channel (the pointer, each key, each axis) per frame: a second
// event for a channel already used this frame waits for the next frame, so
// two taps due in the same frame land on consecutive frames, in script order.
// A new press of the pointer or of a key ends any hold still running on it.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Input.h"

namespace th {

class ScriptedInput : public InputSource {
 public:
  explicit ScriptedInput(int screenWidth = 1080, int screenHeight = 1920);

  // Replaces the script. False with `error` naming `sourceName` and the event
  // index when the text is not a valid script; the old script is then kept.
  bool Parse(std::string_view text, std::string_view sourceName, std::string& error);
  bool LoadFile(const std::filesystem::path& path, std::string& error);

  void Poll(float now, InputState& state) override;

  size_t eventCount() const { return events_.size(); }
  size_t firedCount() const { return fired_; }

 private:
  enum class Kind { Tap, Hold, Key, Axis };
  struct Event {
    float time = 0;
    Kind kind = Kind::Tap;
    Vec2 position{0, 0};
    Key key = Key::A;
    float duration = 0;  // hold, key; axis: < 0 means until the next axis event
    bool setsHorizontal = false, setsVertical = false;
    float horizontal = 0, vertical = 0;
    bool fired = false;
  };

  void Fire(Event& e, float now, InputState& state);

  int width_, height_;
  std::vector<Event> events_;  // by time, script order among equal times
  size_t next_ = 0;            // first event not yet fired
  size_t fired_ = 0;
  float pointerReleaseAt_ = 0;
  float keyReleaseAt_[static_cast<size_t>(Key::Count)] = {};
  float horizontalUntil_ = 0, verticalUntil_ = 0;
};

}  // namespace th
