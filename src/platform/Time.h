#pragma once

namespace th::Time {

float DeltaTime();  // scaled frame time in seconds
float UnscaledDeltaTime();
float FixedDeltaTime();  // the physics step, 1/50 s
float SinceStart();      // scaled seconds since the world started
float UnscaledSinceStart();
long FrameCount();
float TimeScale();
void SetTimeScale(float scale);
// A paused world runs no game step from the next frame on: no physics, first
// frames, OnFrame, routines, delayed calls, tweens, animation or late steps;
// scaled time stands still. Input, the UI pass, OnPausedFrame and drawing go on.
bool Paused();
void SetPaused(bool paused);
int TargetFrameRate();  // -1 when unset
void SetTargetFrameRate(int fps);

}  // namespace th::Time
