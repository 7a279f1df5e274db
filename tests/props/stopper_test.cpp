/*
 * Runs particle effects under a component that pauses them part way and then lowers the alpha of
 * their start colour in ten steps. MakeEffect creates the effect and its stopper together, and
 * Watch steps the world and notes when the pause and each change of alpha happen. The expected
 * times add up: a share of the duration until the pause, a further wait, then a tenth of the
 * animation time between steps. Watch counts from its own call, so it must start right after
 * enabling for its times to match.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/GameObject.h"
#include "platform/ParticleSystem.h"
#include "props/PropsFixture.h"

namespace th::test {
namespace {

using TavloGames::Stopper;
using TavloGames::StopperTestAccess;

// Frames of a power-of-two length keep the waits exact.
constexpr float kStopperFrame = 1.0f / 32;

class StopperTest : public PropsFixture {
 protected:
  struct Timeline {
    float pausedAt = -1;           // seconds after enabling
    std::vector<float> stepTimes;  // when the start alpha changed
    std::vector<float> alphas;     // the alpha after each change
  };

  Stopper& MakeEffect(float duration, float stopOn, float afterTime, float animTime, Color start = {}) {
    // The particle system is added in the callback because the stopper looks for it when it is
    // created; without one it logs an error and does nothing.
    return MakeProp<Stopper>("Sparks", [&](Stopper& s) {
      effect = s.gameObject().AddComponent<ParticleSystem>();
      effect->duration = duration;
      effect->loop = false;
      effect->startColor = start;
      s.StopOn = stopOn;
      s.AlphaAfterTime = afterTime;
      s.AlphaAnimTime = animTime;
    });
  }
  // Runs frames for `seconds` from now, noting the pause and each alpha step.
  Timeline Watch(float seconds, float frame = kStopperFrame) {
    Timeline t;
    // The current alpha is the baseline, so a second Watch notes only the changes within its own
    // span.
    float alpha = effect->StartColor().a;
    const int frames = static_cast<int>(seconds / frame + 0.5f);
    for (int i = 1; i <= frames; ++i) {
      world.Frame(frame);
      // Multiplying avoids the rounding error that adding up frame times would gather; with frames
      // of 1/32 s the products are exact.
      const float now = static_cast<float>(i) * frame;
      if (t.pausedAt < 0 && effect->isPaused()) t.pausedAt = now;
      if (effect->StartColor().a != alpha) {
        alpha = effect->StartColor().a;
        t.stepTimes.push_back(now);
        t.alphas.push_back(alpha);
      }
    }
    return t;
  }

  ParticleSystem* effect = nullptr;
};

struct StopperCase {
  // The first four numbers are set on the effect, the last three are expected. pausedAt is
  // duration * stopOn, or one frame if that is zero; firstStepAt adds afterTime, and stepEvery is
  // animTime / 10.
  const char* what;
  float duration, stopOn, afterTime, animTime;
  float pausedAt, firstStepAt, stepEvery;
};
void PrintTo(const StopperCase& c, std::ostream* os) {
  *os << c.what;
}

class StopperTimings : public StopperTest, public ::testing::WithParamInterface<StopperCase> {};

TEST_P(StopperTimings, PausesPartWayThenFadesInTenSteps) {
  const StopperCase& c = GetParam();
  MakeEffect(c.duration, c.stopOn, c.afterTime, c.animTime);
  EXPECT_TRUE(effect->isPlaying());
  // The tenth step falls at firstStepAt + 9 * stepEvery, so watching for a step and a second
  // longer would catch an eleventh. For "half_way" that is 2 + 1.25 + 1 = 4.25 s, or 136 frames.
  const Timeline t = Watch(c.firstStepAt + 10 * c.stepEvery + 1);

  EXPECT_FLOAT_EQ(t.pausedAt, c.pausedAt);
  ASSERT_EQ(t.stepTimes.size(), 10u);
  for (size_t i = 0; i < 10; ++i) {
    EXPECT_FLOAT_EQ(t.stepTimes[i], c.firstStepAt + static_cast<float>(i) * c.stepEvery) << "step " << i;
    EXPECT_NEAR(t.alphas[i], 1.0f - 0.1f * static_cast<float>(i + 1), 1e-5f) << "step " << i;
  }
  EXPECT_TRUE(effect->isPaused()) << "the effect is never resumed";
  EXPECT_EQ(StopperTestAccess::ps(*effect->gameObject().GetComponent<Stopper>()), effect);
}

const StopperCase kStopperCases[] = {
    // A 2 s effect: pause after 1 s, fade from 2 s in 0.125 s steps.
    {"half_way", 2, 0.5f, 1, 1.25f, 1, 2, 0.125f},
    // Pauses on the first frame after it is enabled.
    {"stop_on_zero", 2, 0, 0.5f, 1.25f, kStopperFrame, kStopperFrame + 0.5f, 0.125f},
    // At the end of one whole run.
    {"stop_on_one", 0.75f, 1, 0.25f, 2.5f, 0.75f, 1, 0.25f},
};
INSTANTIATE_TEST_SUITE_P(Table, StopperTimings, ::testing::ValuesIn(kStopperCases),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(StopperTest, TheDefaultsPauseAtHalfTheRunAndEndTwoSecondsLater) {
  MakeProp<Stopper>("Sparks", [&](Stopper& s) {
    effect = s.gameObject().AddComponent<ParticleSystem>();
    effect->duration = 2;
  });
  constexpr float kFrame = 0.01f;
  const Timeline t = Watch(4, kFrame);
  // Each wait ends on the first frame at or past it, so allow a frame per wait.
  EXPECT_NEAR(t.pausedAt, 1, kFrame * 1.01f);
  ASSERT_EQ(t.stepTimes.size(), 10u);
  // Two waits lie before the first step, the one until the pause and the one after it, so the
  // allowance is two frames.
  EXPECT_NEAR(t.stepTimes.front(), 2, 2 * kFrame * 1.01f);
  for (size_t i = 1; i < 10; ++i) EXPECT_NEAR(t.stepTimes[i] - t.stepTimes[i - 1], 0.1f, kFrame * 1.01f);
}

TEST_F(StopperTest, TheAlphaFallsByOneWithoutClampingAndKeepsTheColour) {
  MakeEffect(1, 0.5f, 0.25f, 1.25f, Color{0.2f, 0.4f, 0.6f, 0.5f});
  const Timeline t = Watch(3);
  ASSERT_EQ(t.alphas.size(), 10u);
  // Ten steps of 0.1 take the alpha from 0.5 to -0.5; stopping at zero would also leave fewer
  // changes than the ten counted above.
  EXPECT_NEAR(t.alphas.back(), -0.5f, 1e-5f);
  const Color end = effect->StartColor();
  EXPECT_FLOAT_EQ(end.r, 0.2f);
  EXPECT_FLOAT_EQ(end.g, 0.4f);
  EXPECT_FLOAT_EQ(end.b, 0.6f);
}

TEST_F(StopperTest, ATwoColourStartBecomesOneConstantColourAtTheFirstStep) {
  MakeEffect(1, 0.5f, 0.25f, 1.25f, Color{1, 0, 0, 1});
  effect->startColorBetweenTwo = true;
  effect->startColorOther = Color{0, 0, 1, 1};
  // This span ends with the pause at 0.5 s and the next reaches the first step at 0.75 s, which
  // shows that the step, not the pause, replaces the colour pair.
  const Timeline before = Watch(0.5f);
  EXPECT_TRUE(before.stepTimes.empty());
  EXPECT_TRUE(effect->startColorBetweenTwo);
  Watch(0.25f);
  EXPECT_FALSE(effect->startColorBetweenTwo);
  EXPECT_EQ(effect->StartColor(), (Color{1, 0, 0, 0.9f}));
}

TEST_F(StopperTest, DeactivatingStopsTheFadeAndReactivatingStartsOverFromTheLoweredAlpha) {
  MakeEffect(1, 0.5f, 0.25f, 1.25f);
  // Pause at 0.5 s, steps at 0.75, 0.875, 1.0: three steps by 1 s.
  Watch(1);
  EXPECT_NEAR(effect->StartColor().a, 0.7f, 1e-5f);
  effect->gameObject().SetActive(false);
  Watch(3);
  EXPECT_NEAR(effect->StartColor().a, 0.7f, 1e-5f) << "the fade stopped with its object";

  effect->gameObject().SetActive(true);
  EXPECT_TRUE(effect->isPlaying()) << "the effect plays again from its start";
  // Both waits run again in full, with the pause 0.5 s after reactivation, but the ten steps start
  // from 0.7 and so end at -0.3.
  const Timeline again = Watch(3);
  EXPECT_FLOAT_EQ(again.pausedAt, 0.5f);
  ASSERT_EQ(again.alphas.size(), 10u);
  EXPECT_NEAR(again.alphas.back(), -0.3f, 1e-5f) << "the colour is not restored";
}

TEST_F(StopperTest, WithoutAParticleSystemItSaysSoAndDoesNothing) {
  MakeProp<Stopper>("Bare", [](Stopper&) {});
  EXPECT_TRUE(log.ContainsError("Stopper 'Bare': no ParticleSystem on the object; nothing to stop"));
  Frames(200);
}

}  // namespace
}  // namespace th::test
