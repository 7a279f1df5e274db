/*
 * Steps a ParticleSystem through a World at a fixed frame length and checks its clock, emission
 * count and particle list against hand-worked values. Tests that use the fixture first call Make,
 * which sets the fields before the creation batch ends, and then RunSeconds, which advances the
 * World that owns the clock. Later calls to Play, Pause, Stop or the transform act on the same
 * system through ps. Expected values allow about a frame of error in time, or one or two particles
 * in counts.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "platform/GameObject.h"
#include "platform/ParticleSystem.h"
#include "platform/Transform.h"

namespace th {
namespace {

// The same constant turns seconds into a frame count and is passed to Frame, so the simulated time
// comes out right only while both uses agree.
constexpr float kParticleFrame = 1.0f / 60;

class ParticleSystemTest : public ::testing::Test {
 protected:
  // Fields are set inside the creation batch, as the scene loader sets them.
  ParticleSystem& Make(void (*configure)(ParticleSystem&)) {
    world.BeginCreationBatch();
    GameObject& obj = world.CreateObject("Sparks");
    ps = obj.AddComponent<ParticleSystem>();
    // configure is a plain function pointer, so only lambdas without captures fit. Values that
    // vary by case need their own set-up, as in the speed test.
    configure(*ps);
    world.EndCreationBatch();
    return *ps;
  }
  void RunSeconds(float seconds) {
    // Adding 0.5 rounds to the nearest whole frame. Plain truncation could lose one when the float
    // quotient lands just below an integer: 0.3 s should be 18 frames, not 17.
    const int frames = static_cast<int>(seconds / kParticleFrame + 0.5f);
    for (int i = 0; i < frames; ++i) world.Frame(kParticleFrame);
  }
  World world;
  ParticleSystem* ps = nullptr;
};

// The expected time is speed x seconds, held at the duration of 2. Half speed for 4.1 s would give
// 2.05 and triple speed for 1 s would give 3, so both end at 2 and no longer play.
TEST_F(ParticleSystemTest, SimulationSpeedScalesTimeAndEmission) {
  struct Case {
    float speed;
    float seconds;
    float expectedTime;
    bool playing;
  };
  for (const Case& c : {Case{1, 1, 1, true}, Case{0.5f, 2, 1, true}, Case{2, 0.5f, 1, true}, Case{0.5f, 4.1f, 2, false},
                        Case{3, 1, 2, false}}) {
    // A new World for each case keeps time and counts from carrying over.
    World fresh;
    fresh.BeginCreationBatch();
    auto* p = fresh.CreateObject("fx").AddComponent<ParticleSystem>();
    p->duration = 2;
    p->loop = false;
    p->emissionRate = 30;
    // Outlasts the longest run of 4.1 s, so no particle dies during a case.
    p->startLifetime = 100;
    p->simulationSpeed = c.speed;
    fresh.EndCreationBatch();
    const int frames = static_cast<int>(c.seconds / kParticleFrame + 0.5f);
    for (int i = 0; i < frames; ++i) fresh.Frame(kParticleFrame);
    SCOPED_TRACE(testing::Message() << "speed " << c.speed << ", " << c.seconds << " s");
    EXPECT_NEAR(p->time(), c.expectedTime, 0.02f);
    EXPECT_EQ(p->isPlaying(), c.playing);
    // Emission follows simulated time: 30 a second, and none after the end.
    EXPECT_NEAR(static_cast<float>(p->emittedCount()), 30 * c.expectedTime, 1.5f);
  }
}

TEST_F(ParticleSystemTest, PauseFreezesEverythingAndPlayResumes) {
  Make([](ParticleSystem& p) {
    p.duration = 4;
    p.emissionRate = 20;
    p.startLifetime = 3;
    p.startSpeed = 1;
  });
  RunSeconds(1);
  // Must stop the test here if it fails, because front() on an empty list is undefined.
  ASSERT_GT(ps->particleCount(), 0u);
  ps->Pause();
  const float time = ps->time();
  // Copied by value, so the later comparison is with the state at the pause and not with the live
  // particle.
  const Particle first = ps->particles().front();
  const size_t count = ps->particleCount();
  RunSeconds(5);  // longer than any lifetime
  EXPECT_TRUE(ps->isPaused());
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_FLOAT_EQ(ps->time(), time);
  EXPECT_EQ(ps->particleCount(), count);
  EXPECT_EQ(ps->particles().front().position, first.position);
  EXPECT_FLOAT_EQ(ps->particles().front().age, first.age);

  ps->Play();
  RunSeconds(0.5f);
  EXPECT_TRUE(ps->isPlaying());
  // The clock goes on from about 1 s to 1.5 s. That is well inside the duration of 4, so neither a
  // wrap nor an end can disturb the sum.
  EXPECT_NEAR(ps->time(), time + 0.5f, 0.02f);
}

TEST_F(ParticleSystemTest, LoopingWrapsAndStopLetsParticlesAgeOut) {
  Make([](ParticleSystem& p) {
    p.duration = 1;
    p.emissionRate = 10;
    p.startLifetime = 0.5f;
  });
  // loop is not set above, so this relies on looping being the default. 2.25 s over a duration of
  // 1 wraps twice and leaves 0.25, while the emission count runs on across the wraps: 10 x 2.25 =
  // 22.5.
  RunSeconds(2.25f);
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_NEAR(ps->time(), 0.25f, 0.02f);
  EXPECT_NEAR(static_cast<float>(ps->emittedCount()), 22.5f, 1.5f);

  // Without an argument Stop ends emission but leaves the living particles to finish.
  ps->Stop();
  EXPECT_TRUE(ps->isStopped());
  const long emitted = ps->emittedCount();
  EXPECT_GT(ps->particleCount(), 0u);
  // Longer than the 0.5 s lifetime, so even a particle born just before Stop is gone.
  RunSeconds(0.6f);
  EXPECT_EQ(ps->emittedCount(), emitted);
  EXPECT_EQ(ps->particleCount(), 0u);

  ps->Play();  // from the start
  EXPECT_FLOAT_EQ(ps->time(), 0);
  RunSeconds(0.3f);
  EXPECT_GT(ps->particleCount(), 0u);
  // With true the particles go at once: the count is read without running another frame.
  ps->Stop(true);
  EXPECT_EQ(ps->particleCount(), 0u);
}

// The other tests run without a first Play and so depend on playOnAwake being on by default; this
// one covers the opposite setting.
TEST_F(ParticleSystemTest, PlayOnAwakeOffWaitsForPlay) {
  Make([](ParticleSystem& p) { p.playOnAwake = false; });
  RunSeconds(1);
  EXPECT_TRUE(ps->isStopped());
  EXPECT_EQ(ps->emittedCount(), 0);
  ps->Play();
  RunSeconds(1);
  EXPECT_GT(ps->emittedCount(), 0);
}

TEST_F(ParticleSystemTest, ParticlesFlyAlongTheObjectsForwardInWorldSpace) {
  Make([](ParticleSystem& p) {
    // A zero cone sends each particle exactly along forward, so its place can be worked out from
    // its age alone.
    p.coneAngle = 0;
    p.startSpeed = 3;
    p.emissionRate = 5;
    p.startLifetime = 10;
  });
  ps->transform().setPosition({1, 2, 3});
  ps->transform().setEulerAngles({-90, 0, 0});  // +Z turned to point up
  RunSeconds(1);
  ASSERT_GT(ps->particleCount(), 1u);
  const Vec3 up = ps->transform().forward();
  EXPECT_NEAR(up.y, 1, 1e-4f);
  ps->transform().setPosition({50, 0, 0});  // emitted particles stay where they are
  RunSeconds(0.1f);
  for (const Particle& p : ps->particles()) {
    // The two emission points have x = 1 and x = 50 and the flight is straight up, so x never
    // drifts and 10 separates old particles from new.
    if (p.position.x > 10) continue;  // emitted after the move
    // Start point plus speed 3 times age: a particle 0.5 s old should be 1.5 units above (1, 2,
    // 3).
    const Vec3 expected = Vec3(1, 2, 3) + up * (3 * p.age);
    EXPECT_NEAR(glm::distance(p.position, expected), 0.0f, 1e-3f);
  }
}

TEST_F(ParticleSystemTest, StartColourReachesNewParticlesOnly) {
  Make([](ParticleSystem& p) {
    p.emissionRate = 30;
    p.startLifetime = 10;
    p.startColorBetweenTwo = true;
    p.startColor = Color{1, 0, 0, 1};
    p.startColorOther = Color{0, 0, 1, 1};
  });
  RunSeconds(1);
  bool sawBlend = false;
  for (const Particle& p : ps->particles()) {
    // A blend of red and blue moves weight from one channel to the other, for example 0.7 and 0.3,
    // so the two add up to 1.
    EXPECT_NEAR(p.color.r + p.color.b, 1, 1e-5f);
    // A value clearly between the ends shows that colours are mixed, not just picked from the two.
    sawBlend = sawBlend || (p.color.r > 0.05f && p.color.r < 0.95f);
  }
  EXPECT_TRUE(sawBlend);
  const size_t before = ps->particleCount();

  // Setting a single colour also switches the two-colour mode off; otherwise new particles would
  // still be blended.
  ps->SetStartColor(Color{0, 1, 0, 0.5f});
  EXPECT_FALSE(ps->startColorBetweenTwo);
  EXPECT_EQ(ps->StartColor(), (Color{0, 1, 0, 0.5f}));
  RunSeconds(0.5f);
  for (size_t i = 0; i < ps->particleCount(); ++i) {
    const Color& c = ps->particles()[i].color;
    // The index tells old from new because new particles are appended and, with a lifetime of 10
    // s, none has been removed in 1.5 s. Old ones have no green, since neither red nor blue has
    // any.
    if (i < before) {
      EXPECT_EQ(c.g, 0);
    } else {
      EXPECT_EQ(c, (Color{0, 1, 0, 0.5f}));
    }
  }
  EXPECT_GT(ps->particleCount(), before);
}

TEST_F(ParticleSystemTest, MaxParticlesCapsTheLiveCount) {
  Make([](ParticleSystem& p) {
    p.emissionRate = 1000;
    p.startLifetime = 5;
    p.maxParticles = 40;
  });
  RunSeconds(1);
  EXPECT_EQ(ps->particleCount(), 40u);
  // None of the particles has aged out after 1 s, yet far more than 40 were counted: the cap
  // limits the live list and not emittedCount.
  EXPECT_GT(ps->emittedCount(), 900);
}

TEST_F(ParticleSystemTest, GravityPullsParticlesDown) {
  Make([](ParticleSystem& p) {
    p.coneAngle = 0;
    // With no start speed, gravity is the only source of motion.
    p.startSpeed = 0;
    p.gravityModifier = 1;
    p.startLifetime = 10;
    p.emissionRate = 2;
  });
  RunSeconds(2);
  ASSERT_FALSE(ps->particles().empty());
  // The front particle is the oldest. At most 2 s old, it falls about 9.81 x 2 / 60 / 2 = 0.16
  // further than the exact curve, which fits the tolerance of 0.2.
  const Particle& oldest = ps->particles().front();
  // Explicit Euler steps fall a little further than the exact g t^2 / 2.
  EXPECT_NEAR(oldest.position.y, -0.5f * 9.81f * oldest.age * oldest.age, 0.2f);
  // Velocity grows by the same amount each step, so Euler adds no error here and the tolerance can
  // be tight.
  EXPECT_NEAR(oldest.velocity.y, -9.81f * oldest.age, 1e-2f);
}

}  // namespace
}  // namespace th
