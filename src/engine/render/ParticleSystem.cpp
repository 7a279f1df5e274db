/*
 * Simulates a particle effect on the CPU. Each late frame, or each Simulate call, passes a time
 * span to Step, which moves and expires the living particles and then emits new ones while the
 * state is Playing. A stopped system is still stepped, so its remaining particles age out; only
 * Paused freezes them.
 */
#include "platform/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "platform/Time.h"
#include "platform/Transform.h"
#include "platform/TypeRegistry.h"

namespace th {

namespace {
constexpr float kParticleGravity = 9.81f;
constexpr float kParticleShortestCycle = 1e-3f;  // keeps a zero duration from spinning
}  // namespace

void ParticleSystem::Register() {
  TypeRegistry::Get()
      .Register<ParticleSystem>()
      .Field("duration", &ParticleSystem::duration)
      .Field("loop", &ParticleSystem::loop)
      .Field("playOnAwake", &ParticleSystem::playOnAwake)
      .Field("simulationSpeed", &ParticleSystem::simulationSpeed)
      .Field("emissionRate", &ParticleSystem::emissionRate)
      .Field("maxParticles", &ParticleSystem::maxParticles)
      .Field("startLifetime", &ParticleSystem::startLifetime)
      .Field("startSpeed", &ParticleSystem::startSpeed)
      .Field("startSize", &ParticleSystem::startSize)
      .Field("startColor", &ParticleSystem::startColor)
      .Field("startColorBetweenTwo", &ParticleSystem::startColorBetweenTwo)
      .Field("startColorOther", &ParticleSystem::startColorOther)
      .Field("coneAngle", &ParticleSystem::coneAngle)
      .Field("gravityModifier", &ParticleSystem::gravityModifier)
      .Field("fadeOut", &ParticleSystem::fadeOut)
      .Op("Play", &ParticleSystem::Play)
      .Op("Pause", &ParticleSystem::Pause)
      .Op("Clear", &ParticleSystem::Clear);
}

void ParticleSystem::SetStartColor(const Color& c) {
  startColor = c;
  startColorBetweenTwo = false;
}

void ParticleSystem::Play() {
  // Only a stopped system starts over; resuming from Paused keeps the cycle time and the
  // fractional emission.
  if (state_ == State::Stopped) {
    time_ = 0;
    toEmit_ = 0;
    emitted_ = 0;
  }
  state_ = State::Playing;
}

void ParticleSystem::Pause() {
  state_ = State::Paused;
}

void ParticleSystem::Stop(bool clearParticles) {
  state_ = State::Stopped;
  time_ = 0;
  toEmit_ = 0;
  if (clearParticles) particles_.clear();
}

void ParticleSystem::Clear() {
  particles_.clear();
}

void ParticleSystem::Simulate(float seconds) {
  // Takes seconds as given; OnLateFrame is where simulationSpeed is applied.
  if (state_ != State::Paused) Step(seconds);
}

void ParticleSystem::OnEnabled() {
  if (!playOnAwake) return;
  Stop(true);
  Play();
}

void ParticleSystem::OnLateFrame() {
  if (state_ != State::Paused) Step(Time::DeltaTime() * simulationSpeed);
}

void ParticleSystem::Step(float seconds) {
  if (!(seconds > 0)) return;
  const float fall = -kParticleGravity * gravityModifier * seconds;
  for (Particle& p : particles_) {
    p.age += seconds;
    // Velocity changes before position, so this step's gravity already affects this step's
    // movement.
    p.velocity.y += fall;
    p.position += p.velocity * seconds;
  }
  particles_.erase(
      std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.lifetime; }),
      particles_.end());

  const float cycle = std::max(duration, kParticleShortestCycle);
  float remaining = seconds;
  // Splits the step at cycle ends, so a long frame can cover several loops and a one-shot effect
  // emits nothing past its end. With duration 2, time_ 1.5, rate 4 and a step of 1, the first 0.5
  // s emits 2, the cycle wraps, the next 0.5 s emits 2 more, and time_ ends at 0.5.
  while (remaining > 0 && state_ == State::Playing) {
    const float left = cycle - time_;
    const bool endsCycle = remaining >= left;
    const float span = endsCycle ? left : remaining;
    toEmit_ += std::max(emissionRate, 0.0f) * span;
    // The fraction left over carries into later steps: 2.5 emits two and keeps 0.5, so low rates
    // still emit at high frame rates.
    while (toEmit_ >= 1) {
      Emit();
      toEmit_ -= 1;
    }
    remaining -= span;
    time_ = endsCycle ? cycle : time_ + span;
    if (endsCycle) {
      if (loop) {
        time_ = 0;
      } else {
        state_ = State::Stopped;  // time stays at the end until the next Play
      }
    }
  }
}

// SplitMix64: the effect's own stream, so particles never shift the game's random draws.
float ParticleSystem::NextUnit() {
  // Zero marks a stream not seeded yet. The + 1 keeps handle index 0 from producing a zero seed.
  if (rng_ == 0) rng_ = 0x9e3779b97f4a7c15ull * (static_cast<std::uint64_t>(handle().index) + 1);
  std::uint64_t z = (rng_ += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  z ^= z >> 31;
  // Keeps the top 24 bits, which a float holds exactly, so the result is at least 0 and stays
  // below 1.
  return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
}

void ParticleSystem::Emit() {
  ++emitted_;
  // A particle refused here still counts in emitted_, and Step has used up its share, so no burst
  // follows once there is room.
  if (static_cast<int>(particles_.size()) >= maxParticles || !(startLifetime > 0)) return;
  // coneAngle is measured from the axis, local +Z, to the edge. The square root counters crowding
  // at the axis: a draw of 0.25 already gives half the angle.
  const float theta = glm::radians(coneAngle) * std::sqrt(NextUnit());
  const float phi = glm::two_pi<float>() * NextUnit();
  const Vec3 local(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta));
  const Transform& t = transform();
  Particle p;
  // Position and velocity are stored in world space, so moving the object later does not drag
  // particles along.
  p.position = t.position();
  p.velocity = (t.rotation() * local) * startSpeed;
  p.color = startColor;
  if (startColorBetweenTwo) {
    // One draw serves all four channels, so the result lies on the straight line between the two
    // colours.
    const float u = NextUnit();
    const Color& a = startColor;
    const Color& b = startColorOther;
    p.color = Color{a.r + (b.r - a.r) * u, a.g + (b.g - a.g) * u, a.b + (b.b - a.b) * u, a.a + (b.a - a.a) * u};
  }
  p.size = startSize;
  p.lifetime = startLifetime;
  particles_.push_back(p);
}

}  // namespace th
