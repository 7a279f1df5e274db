#pragma once
// Lines drawn in the scene for development. They are kept only while a
// renderer records them; otherwise a call costs one branch.
#include "platform/Math.h"

namespace th::Debug {

namespace detail {
extern bool linesRecording;
void RecordLine(const Vec3& a, const Vec3& b, const Color& color, float durationSeconds);
}  // namespace detail

// A duration of 0 shows the line for one rendered frame.
inline void DrawLine(Vec3 a, Vec3 b, Color color, float durationSeconds = 0) {
  if (detail::linesRecording) detail::RecordLine(a, b, color, durationSeconds);
}

// From `origin` to `origin + dir`: the length of `dir` is the length drawn.
inline void DrawRay(Vec3 origin, Vec3 dir, Color color, float durationSeconds = 0) {
  if (detail::linesRecording) detail::RecordLine(origin, origin + dir, color, durationSeconds);
}

}  // namespace th::Debug
