#pragma once

namespace th::Time {

float DeltaTime();          // scaled frame time in seconds
float UnscaledDeltaTime();
float FixedDeltaTime();     // the physics step, 1/50 s
float SinceStart();         // scaled seconds since the world started
float UnscaledSinceStart();
long FrameCount();
float TimeScale();
void SetTimeScale(float scale);
int TargetFrameRate();      // -1 when unset
void SetTargetFrameRate(int fps);

}  // namespace th::Time
