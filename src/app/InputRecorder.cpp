/*
 * Sits between the game and its real input source: Poll forwards to the source, then compares the
 * state with what is still open and turns changes into a list of events. An open press is
 * remembered by its index in that list, so its end can be filled in on a later frame. Script turns
 * the list into JSON text, and Write puts that text on disk through a temporary file.
 */
#include "app/InputRecorder.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

namespace th {

namespace {

constexpr float kRecordScriptWidth = 1080, kRecordScriptHeight = 1920;

}  // namespace

void InputRecorder::SetScreen(int width, int height) {
  // On a 540 x 960 screen the scale is 2 by 2, so a press at (270, 480) is written as (540, 960).
  // The lower bound of 1 avoids dividing by zero.
  scale_ = Vec2(kRecordScriptWidth / float(std::max(width, 1)), kRecordScriptHeight / float(std::max(height, 1)));
}

void InputRecorder::Poll(float now, InputState& state) {
  if (!keysInit_) {
    // 0 is a valid event index, so "no key held" has to be -1, and the array has no initial value
    // of its own.
    std::fill(std::begin(keyEvent_), std::end(keyEvent_), -1);
    keysInit_ = true;
  }
  source_.Poll(now, state);

  // The first frame after a press tells a tap (let go there) from a hold.
  if (pointerEvent_ >= 0 && events_[size_t(pointerEvent_)].nextPoll < 0) events_[size_t(pointerEvent_)].nextPoll = now;
  for (int index : keyEvent_)
    if (index >= 0 && events_[size_t(index)].nextPoll < 0) events_[size_t(index)].nextPoll = now;
  // Let-goes next: they belong to presses of earlier frames.
  if (pointerEvent_ >= 0 && (!state.pointerHeld || state.pointerDown)) {
    // Also reached when the pointer went down again within one frame. The old press must be closed
    // before the new one replaces pointerEvent_, or it would never get an end.
    events_[size_t(pointerEvent_)].end = now;
    pointerEvent_ = -1;
  }
  for (size_t k = 0; k < static_cast<size_t>(Key::Count); ++k) {
    if (keyEvent_[k] >= 0 && (!state.keysHeld.test(k) || state.keysDown.test(k))) {
      events_[size_t(keyEvent_[k])].end = now;
      keyEvent_[k] = -1;
    }
  }

  if (state.pointerDown) {
    Event e;
    e.kind = Kind::Press;
    e.time = now;
    e.position = state.pointerPosition * scale_;
    e.position.x = std::clamp(e.position.x, 0.0f, kRecordScriptWidth);
    e.position.y = std::clamp(e.position.y, 0.0f, kRecordScriptHeight);
    events_.push_back(e);
    // An index rather than a pointer, because events_ moves its elements when it grows.
    pointerEvent_ = int(events_.size()) - 1;
  }
  for (size_t k = 0; k < static_cast<size_t>(Key::Count); ++k) {
    if (!state.keysDown.test(k)) continue;
    Event e;
    e.kind = Kind::Key;
    e.time = now;
    e.key = static_cast<Key>(k);
    events_.push_back(e);
    keyEvent_[k] = int(events_.size()) - 1;
  }
  if (state.horizontal != horizontal_ || state.vertical != vertical_) {
    Event e;
    e.kind = Kind::Axis;
    e.time = now;
    // Compared with the last recorded values, which start at 0, so axes at rest write nothing. If
    // only the horizontal axis moves, only that one is marked and written.
    e.setsHorizontal = state.horizontal != horizontal_;
    e.setsVertical = state.vertical != vertical_;
    e.horizontal = state.horizontal;
    e.vertical = state.vertical;
    horizontal_ = state.horizontal;
    vertical_ = state.vertical;
    events_.push_back(e);
  }
}

std::string InputRecorder::Script(float now) const {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const Event& e : events_) {
    nlohmann::ordered_json j;
    j["time"] = double(e.time);
    // Let go on the frame right after it went down: a tap, or a key press of
    // one frame. Anything longer keeps its duration, which a replay ends on
    // the same frame.
    const bool oneFrame = e.end >= 0 && e.end == e.nextPoll;
    // A press at 1.0 s whose next poll and end are both the same later frame is a tap; one let go
    // at 1.5 s is a hold of 0.5. A press still held ends at `now`, and the minimum of 0.001 keeps
    // its duration above zero if it began on that very frame.
    const double duration = double(std::max((e.end >= 0 ? e.end : now) - e.time, 1e-3f));
    switch (e.kind) {
      case Kind::Press:
        j[oneFrame ? "tap" : "hold"] = {double(e.position.x), double(e.position.y)};
        if (!oneFrame) j["duration"] = duration;
        break;
      case Kind::Key:
        j["key"] = KeyName(e.key);
        if (!oneFrame) j["duration"] = duration;
        break;
      case Kind::Axis: {
        nlohmann::ordered_json axis;
        if (e.setsHorizontal) axis["Horizontal"] = double(e.horizontal);
        if (e.setsVertical) axis["Vertical"] = double(e.vertical);
        j["axis"] = axis;
        break;
      }
    }
    list.push_back(j);
  }
  std::string text = "{\"events\": [\n";
  for (size_t i = 0; i < list.size(); ++i) text += "  " + list[i].dump() + (i + 1 < list.size() ? ",\n" : "\n");
  text += "]}\n";
  return text;
}

bool InputRecorder::Write(const std::filesystem::path& path, float now, std::string& error) const {
  const std::filesystem::path temp = path.string() + ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) {
      error = fmt::format("--record '{}': cannot write the file", path.string());
      return false;
    }
    out << Script(now);
    out.flush();
    if (!out) {
      error = fmt::format("--record '{}': cannot write the file", path.string());
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      return false;
    }
  }
  std::error_code ec;
  // The stream was closed at the end of the block above, so the whole script is in the temporary
  // file before it takes the final name.
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    error = fmt::format("--record '{}': {}", path.string(), ec.message());
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace th
