#pragma once
// A player bot. It plays through the input a person uses: every frame it
// looks at what is on screen (the climber, the placed handholds, rocks, ice,
// hazards and the buttons, projected through the main camera) and may tap
// one screen point. It never writes to the scene.
//
// Human limits: something new is acted on only after the reaction time, taps
// are spaced by the tap interval, and every tap misses its aim by a Gaussian
// error drawn from the bot's own seeded source (the game's random source is
// left alone, so a recording of the bot's taps replays to the same run).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/services/Pcg32.h"
#include "platform/Handle.h"
#include "platform/Input.h"
#include "platform/Math.h"
#include "platform/Ref.h"

class Climber;
class Enemy;
class Spider;
class StoneProjectile;
namespace TavloGames {
class UIEvent;
}

namespace th {

class Camera;
class Collider;

// What the bot tries to do once the level has started.
enum class BotPlan {
  Play,      // climb, knock hazards off, keep out of a falling object's way
  Careless,  // climb around rocks and ice, blind to every hazard
  Idle,      // press start, then nothing
};

struct BotSkill {
  std::string name;
  float reaction = 0.3f;      // seconds before acting on something new
  float tapInterval = 0.34f;  // least seconds between two taps
  float aimErrorPx = 25;      // standard deviation of the miss on a 1920-pixel-high screen
  int lookahead = 2;          // handholds kept ready above the one held

  // "novice", "normal" or "expert".
  static std::optional<BotSkill> Named(std::string_view name);
};

// Plan names as the command line spells them: "play", "careless", "idle".
std::optional<BotPlan> BotPlanNamed(std::string_view name);

class AutoPlayer : public InputSource {
 public:
  // `keepPlaying`: press Continue on the end panel and go on to the next level.
  AutoPlayer(BotSkill skill, BotPlan plan, std::uint64_t seed, bool keepPlaying);

  void Poll(float now, InputState& state) override;

  long taps() const { return taps_; }

  // What the current level asks of a player, as the bot's table shows it:
  // the hazards by kind ("spider 2, enemy 1", or "none"), and the height from
  // the start line to the end point.
  static std::string DescribeHazards();
  static float ClimbHeight();

 private:
  struct Throw {
    Vec3 target{0, 0, 0};
    float time = 0;
    bool atHazard = false;
    Handle hazard;
  };
  struct Aim {
    Vec2 screen{0, 0};
    Vec3 world{0, 0, 0};
    bool isThrow = false;  // a tap on the scene, not on a button
    bool atHazard = false;
    Handle hazard;
  };

  // What the scene holds, looked up again now and then: new hazards and
  // buttons do not come every frame, and looking is not free.
  struct Cast {
    float lookedAt = -1e9f;
    Ref<Camera> camera;
    Ref<::Climber> climber;
    std::vector<Ref<TavloGames::UIEvent>> buttons;
    std::vector<Ref<::Spider>> spiders;
    std::vector<Ref<::Enemy>> enemies;
    std::vector<Ref<Collider>> enemyBodies;  // the body a throw knocks down, by enemies' order
    std::vector<Ref<::StoneProjectile>> drops;
    float endY = 0;
    int rockLayers = 0;  // the layers of everything tagged "Block"
  };

  void Forget();
  void LookAround(float now);
  // Seconds since `object` was first seen on screen; 0 the first time.
  float SeenFor(Handle object, float now);
  std::optional<Aim> Decide(float now);
  std::optional<Aim> PressButton(float now);
  std::optional<Aim> ChooseHold(const Camera& camera, const ::Climber& climber, float now);
  std::optional<Aim> ChooseHazard(const Camera& camera, const ::Climber& climber, float now, bool urgentOnly);
  float Gaussian();

  BotSkill skill_;
  BotPlan plan_;
  bool keepPlaying_;
  Pcg32 random_;
  int scene_ = -1;
  float lastTap_ = -1e9f;
  float lastThink_ = -1e9f;
  float stillSince_ = 0;
  Vec3 lastRoot_{0, 0, 0};
  std::vector<Handle> heldPrevious_;  // the thrower's list on offer at the last look
  Handle taken_;                      // the handhold the climber went for last
  float needSince_ = -1;
  long taps_ = 0;
  bool startPressed_ = false;
  Cast cast_;
  std::vector<Throw> throws_;
  std::unordered_map<std::uint64_t, float> firstSeen_;
  std::unordered_map<std::uint64_t, Vec3> lastSeenAt_;
  Vec2 pointer_{0, 0};
};

}  // namespace th
