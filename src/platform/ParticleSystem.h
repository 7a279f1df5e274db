#pragma once
// A particle effect, simulated by the engine whether or not anything draws
// it. It emits from its object's position into a cone around the object's
// +Z; particles live in world space once emitted.
//
// Timing: while playing, the system advances by frame time x
// simulationSpeed after every component's late step. time() runs from 0 to
// `duration`; a looping system starts the next cycle there, any other stops
// emitting and is no longer playing (its particles live out their lifetime).
// Paused, nothing moves or ages. Stopped, no new particles come and the live
// ones age out (or vanish with Stop(true)).
#include <cstdint>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

namespace th {

struct Particle {
  Vec3 position{0, 0, 0};
  Vec3 velocity{0, 0, 0};
  Color color;
  float size = 1;
  float age = 0;  // seconds of simulated time
  float lifetime = 1;
};

class ParticleSystem : public Component {
 public:
  static constexpr const char* kTypeName = "ParticleSystem";
  static void Register();

  float duration = 5;  // seconds of one cycle
  bool loop = true;
  bool playOnAwake = true;  // plays from the start each time it is enabled
  float simulationSpeed = 1;
  float emissionRate = 10;  // particles per simulated second
  int maxParticles = 1000;
  float startLifetime = 1;
  float startSpeed = 2;
  float startSize = 0.2f;
  Color startColor;
  // With startColorBetweenTwo, each particle takes a random blend of
  // startColor and startColorOther.
  bool startColorBetweenTwo = false;
  Color startColorOther;
  float coneAngle = 25;       // half angle, degrees
  float gravityModifier = 0;  // of 9.81 down
  bool fadeOut = true;        // the renderer fades each particle over its life

  // The constant start colour (with two colours, startColor).
  Color StartColor() const { return startColor; }
  // One constant colour from now on; particles already emitted keep theirs.
  void SetStartColor(const Color& c);

  void Play();  // from the start when stopped; resumes when paused
  void Pause();
  void Stop(bool clearParticles = false);
  void Clear();  // removes the live particles
  // Advances by `seconds` of simulated time now, as a frame would while playing.
  void Simulate(float seconds);

  bool isPlaying() const { return state_ == State::Playing; }
  bool isPaused() const { return state_ == State::Paused; }
  bool isStopped() const { return state_ == State::Stopped; }
  float time() const { return time_; }  // into the current cycle
  const std::vector<Particle>& particles() const { return particles_; }
  size_t particleCount() const { return particles_.size(); }
  long emittedCount() const { return emitted_; }  // since the last Play from the start

  void OnEnabled() override;
  void OnLateFrame() override;

 private:
  enum class State { Stopped, Playing, Paused };
  void Step(float seconds);
  void Emit();
  float NextUnit();

  State state_ = State::Stopped;
  float time_ = 0;
  float toEmit_ = 0;  // fraction of a particle carried to the next step
  long emitted_ = 0;
  std::vector<Particle> particles_;
  std::uint64_t rng_ = 0;
};

}  // namespace th
