#include "props/Stopper.h"

#include "platform/GameObject.h"
#include "platform/Log.h"

namespace TavloGames {

namespace {
constexpr int kStopperAlphaSteps = 10;
constexpr float kStopperAlphaStep = 0.1f;
}  // namespace

void Stopper::OnEnabled() {
  ps = gameObject().GetComponent<th::ParticleSystem>();
  if (!ps) {
    th::Log::Error("Stopper '{}': no ParticleSystem on the object; nothing to stop", gameObject().name());
    return;
  }
  th::StartRoutine(*this, StopAndFade());
}

th::Routine Stopper::StopAndFade() {
  co_await th::WaitSeconds(ps->duration * StopOn);
  // The effect may have been removed while we waited.
  if (!ps) co_return;
  ps->Pause();
  co_await th::WaitSeconds(AlphaAfterTime);
  for (int step = 0; step < kStopperAlphaSteps; ++step) {
    if (!ps) co_return;
    // Not clamped: a colour that started below full alpha ends below zero.
    th::Color c = ps->StartColor();
    c.a -= kStopperAlphaStep;
    ps->SetStartColor(c);
    co_await th::WaitSeconds(AlphaAnimTime / kStopperAlphaSteps);
  }
}

}  // namespace TavloGames
