/*
 * Holds debug lines in one shared list that RecordLine appends to, the renderer reads and Expire
 * prunes. RecordLine does not look at linesRecording itself, so testing the flag is left to its
 * callers.
 */
#include "engine/render/DebugLines.h"

#include "platform/DebugDraw.h"

namespace th::Debug {
namespace {

std::vector<RecordedLine>& DebugLineStore() {
  static std::vector<RecordedLine> lines;
  return lines;
}

}  // namespace

namespace detail {

bool linesRecording = false;

void RecordLine(const Vec3& a, const Vec3& b, const Color& color, float durationSeconds) {
  // Negative or NaN durations mean one frame, like 0.
  float duration = durationSeconds > 0 ? durationSeconds : 0.0f;
  DebugLineStore().push_back({a, b, color, duration, false, 0});
}

}  // namespace detail

void SetRecording(bool on) {
  detail::linesRecording = on;
  if (!on) DebugLineStore().clear();
}

bool IsRecording() {
  return detail::linesRecording;
}

const std::vector<RecordedLine>& RecordedLines() {
  return DebugLineStore();
}

void Expire(float now) {
  std::vector<RecordedLine>& lines = DebugLineStore();
  for (RecordedLine& l : lines) {
    if (!l.started) {
      l.started = true;
      l.expiresAt = now + l.duration;
    }
  }
  // With <=, a zero-duration line goes in the same call that starts it; a 0.5 second line started
  // at 10 goes at the first call from 10.5 on.
  std::erase_if(lines, [now](const RecordedLine& l) { return l.expiresAt <= now; });
}

void ClearLines() {
  DebugLineStore().clear();
}

}  // namespace th::Debug
