// One frame of a climbing character: animator posing the humanoid rig with a
// blend, then biped IK on both hands, the head aim and a hand poser; and the
// same with the character's kinematic ragdoll.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/World.h"
#include "platform/AimConstraint.h"
#include "platform/Animator.h"
#include "platform/Assets.h"
#include "platform/BipedIK.h"
#include "platform/HandPoser.h"
#include "platform/HumanoidRig.h"
#include "platform/Log.h"
#include "platform/Puppet.h"

namespace th {
namespace {

// Four keys on 25 bones per clip: about what a climbing clip moves.
std::string AnimBenchClip(float amplitude, float duration) {
  const char* bones[] = {"Hips",
                         "Spine",
                         "Chest",
                         "Neck",
                         "Head",
                         "LeftShoulder",
                         "LeftUpperArm",
                         "LeftLowerArm",
                         "LeftHand",
                         "RightShoulder",
                         "RightUpperArm",
                         "RightLowerArm",
                         "RightHand",
                         "LeftUpperLeg",
                         "LeftLowerLeg",
                         "LeftFoot",
                         "RightUpperLeg",
                         "RightLowerLeg",
                         "RightFoot",
                         "LeftIndexProximal",
                         "LeftIndexDistal",
                         "LeftThumbProximal",
                         "RightIndexProximal",
                         "RightIndexDistal",
                         "RightThumbProximal"};
  // Each bone gets the same four keys, a time followed by three angles. With amplitude 20 and
  // duration 1.2 they are about [0, 0, 0, 0], [0.36, 20, 5, 0], [0.72, 0, -20, 3] and [1.2, 0, 0,
  // 0]. The first and last keys hold the same angles, so a repeat starts where the last pass
  // ended.
  std::string curves;
  for (const char* b : bones) {
    if (!curves.empty()) curves += ",";
    curves +=
        fmt::format(R"({{"bone": "{}", "rotation": [[0, 0, 0, 0], [{}, {}, 5, 0], [{}, 0, {}, 3], [{}, 0, 0, 0]]}})", b,
                    duration * 0.3f, amplitude, duration * 0.6f, -amplitude, duration);
  }
  // Doubled braces are fmt's escape for literal ones. The joined curves go in as an argument, so
  // their own braces are not parsed again.
  return fmt::format(R"({{"duration": {}, "events": [{{"time": {}, "op": "Nothing"}}], "curves": [{}]}})", duration,
                     duration * 0.5f, curves);
}

// Near rests at 0.4, between the thresholds 0 and 1, and the benchmark leaves it there, so Hang
// blends two clips instead of settling on one. Go leads to Hold; the way back has only an exit
// time, so one trigger gives two transitions.
std::string AnimBenchController() {
  return fmt::format(R"({{
    "parameters": [{{"name": "Near", "type": "float", "default": 0.4}}, {{"name": "Go", "type": "trigger"}}],
    "clips": {{"far": {}, "near": {}, "hold": {}}},
    "states": [
      {{"name": "Hang", "blend": {{"parameter": "Near", "clips": [{{"clip": "far", "threshold": 0}}, {{"clip": "near", "threshold": 1}}]}}}},
      {{"name": "Hold", "clip": "hold"}}
    ],
    "transitions": [{{"from": "Hang", "to": "Hold", "when": [{{"parameter": "Go"}}], "duration": 0.2}},
                    {{"from": "Hold", "to": "Hang", "exitTime": 0.9, "duration": 0.2}}]
  }})",
                     AnimBenchClip(20, 1.2f), AnimBenchClip(35, 0.9f), AnimBenchClip(10, 0.7f));
}

// Holds the process-wide asset root and a log sink for its lifetime, so two scenes must not
// overlap.
struct AnimBenchScene {
  AnimBenchScene(int characters, bool withPuppet) {
    // The process id keeps benchmarks running side by side out of each other's directory.
    dir = std::filesystem::temp_directory_path() / fmt::format("toehold-anim-bench-{}", ::getpid());
    std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // first frame needs it.
    std::ofstream(dir / "climber.json") << AnimBenchController();
    oldRoot = Assets::Root();
    Assets::SetRoot(dir.string());
    sink = Log::AddSink([](LogLevel, std::string_view) {});  // the bind messages are not the point here
    for (int i = 0; i < characters; ++i) {
      GameObject& hero = world.CreateObject("hero");
      hero.transform().setPosition({i * 2.0f, 0, 0});
      HumanoidRig& rig = HumanoidRig::Build(hero, HumanoidRig::DefaultDescription());
      auto* anim = hero.AddComponent<Animator>();
      anim->controller = "climber.json";
      auto* ik = hero.AddComponent<BipedIK>();
      // Hand goals are offsets from the freshly built rig, so the rig must exist first. They are
      // set once and stay put while the animation moves the arms.
      ik->solver.leftHandEffector.position = rig.GetBone(HumanBone::LeftUpperArm)->position() + Vec3(-0.2f, 0.3f, 0.2f);
      ik->solver.leftHandEffector.positionWeight = 1;
      ik->solver.rightHandEffector.position =
          rig.GetBone(HumanBone::RightUpperArm)->position() + Vec3(0.2f, 0.35f, 0.15f);
      // The right hand mixes a partial position weight with full rotation, while the left is given
      // only a position.
      ik->solver.rightHandEffector.positionWeight = 0.7f;
      ik->solver.rightHandEffector.rotationWeight = 1;
      GameObject& look = world.CreateObject("look");
      look.transform().setPosition(hero.transform().position() + Vec3(0.5f, 2.5f, 1.0f));
      auto* aim = hero.AddComponent<AimConstraint>();
      aim->target = &look;
      GameObject& grip = world.CreateObject("grip");
      world.CreateObject("IndexProximal", &grip.transform()).transform().setLocalEulerAngles({0, 0, -40});
      world.CreateObject("ThumbProximal", &grip.transform()).transform().setLocalEulerAngles({10, 0, 0});
      rig.GetBone(HumanBone::RightHand)->gameObject().AddComponent<HandPoser>()->setPoseRoot(&grip.transform());
      if (withPuppet) {
        // Kinematic, as the climber is until it dies: its bodies follow the pose.
        auto* puppet = world.CreateObject("puppet").AddComponent<Puppet>();
        puppet->target = &hero;
      }
      animators.push_back(anim);
    }
    world.Frame(1.0f / 60);  // load and bind outside the timing
  }
  // Runs while the world is still alive, since members are destroyed after this body.
  ~AnimBenchScene() {
    Log::RemoveSink(sink);
    Assets::SetRoot(oldRoot);
    // With an error code, a failed removal is ignored instead of throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  World world;
  std::filesystem::path dir;
  std::string oldRoot;
  int sink = 0;
  // Borrowed pointers to components on the world's objects, kept so the benchmark can fire
  // triggers.
  std::vector<Animator*> animators;
};

void BM_AnimatedCharacterFrame(benchmark::State& state) {
  AnimBenchScene scene(static_cast<int>(state.range(0)), state.range(1) != 0);
  // Counted up before the test, so the first trigger comes on frame 30, not on the first.
  long frame = 0;
  for (auto _ : state) {
    // A transition every half second keeps blends in the measurement.
    if (++frame % 30 == 0)
      for (Animator* a : scene.animators) a->SetTrigger("Go");
    scene.world.Frame(1.0f / 60);
  }
  state.counters["characters"] = static_cast<double>(state.range(0));
  // The flags turn the character count into time / (iterations * characters): 20 characters at 400
  // us a frame show as 20 us each.
  state.counters["per_character"] = benchmark::Counter(
      static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// Second argument: with a kinematic puppet (and the physics step it brings).
BENCHMARK(BM_AnimatedCharacterFrame)
    ->ArgNames({"characters", "puppet"})
    ->Args({1, 0})
    ->Args({20, 0})
    ->Args({1, 1})
    ->Args({20, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace th

// Defines main, so it has to stand outside the namespaces.
BENCHMARK_MAIN();
