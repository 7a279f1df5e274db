#pragma once
// Wraps the input source of a run and writes what it pressed as an input
// script (engine/ScriptedInput), so `--script` plays the same presses again:
// taps, holds with their duration, keys and axis changes, each at the time of
// the frame it came on. Positions are written in the script's 1080 x 1920
// screen, scaled from the run's own screen.
//
// A replay gives the same run when its frames are the same: headless runs,
// and desktop runs with fixed steps (--screenshot, --frame-report).
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Input.h"

namespace th {

class InputRecorder : public InputSource {
 public:
  explicit InputRecorder(InputSource& source) : source_(source) {}

  // The run's screen in pixels; presses are scaled from it to the script's.
  void SetScreen(int width, int height);

  void Poll(float now, InputState& state) override;

  // The script of everything pressed so far; presses still held end at `now`.
  std::string Script(float now) const;
  // Writes Script(now) to a temporary file beside `path` and renames it over
  // `path`, so a failed write leaves no half script. False with `error` set.
  bool Write(const std::filesystem::path& path, float now, std::string& error) const;

  size_t eventCount() const { return events_.size(); }

 private:
  enum class Kind { Press, Key, Axis };
  struct Event {
    Kind kind = Kind::Press;
    float time = 0;
    float end = -1;       // when it was let go; < 0 while still held
    float nextPoll = -1;  // the first frame after it went down
    Vec2 position{0, 0};
    Key key = Key::A;
    bool setsHorizontal = false, setsVertical = false;
    float horizontal = 0, vertical = 0;
  };

  InputSource& source_;
  Vec2 scale_{1, 1};
  std::vector<Event> events_;
  int pointerEvent_ = -1;  // the press still held, if any
  int keyEvent_[static_cast<size_t>(Key::Count)];
  float horizontal_ = 0, vertical_ = 0;
  bool keysInit_ = false;
};

}  // namespace th
