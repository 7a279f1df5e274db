#pragma once
// The renderer's side of debug line drawing.
//
// Each frame the renderer draws RecordedLines() and then calls Expire(now)
// with its clock (seconds). Expire starts the clock of lines recorded since
// the previous call at `now` and drops the lines whose time is up, so a line
// with duration d stays for every frame rendered within d seconds of the frame
// that first drew it, and a line of duration 0 for exactly one frame.
#include <vector>

#include "platform/Math.h"

namespace th::Debug {

struct RecordedLine {
  Vec3 a;
  Vec3 b;
  Color color;
  float duration = 0;
  bool started = false;  // set by the first Expire after recording
  float expiresAt = 0;   // valid once started
};

// Switching recording off also forgets the recorded lines.
void SetRecording(bool on);
bool IsRecording();
const std::vector<RecordedLine>& RecordedLines();
void Expire(float now);
void ClearLines();

}  // namespace th::Debug
