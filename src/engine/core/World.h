#pragma once
// The runtime behind the scene graph: owns every object and component, runs
// the frame order, and holds the services of one game session.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/SlotPool.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/TypeRegistry.h"

namespace th {

class Scheduler;
class TweenEngine;

// Where scenes come from: build list and level files.
class SceneSource {
 public:
  virtual ~SceneSource() = default;
  virtual int SceneCount() const = 0;
  // Reads and checks the scene without touching the world. On success returns
  // the step that creates its objects; on failure logs why and returns null.
  virtual std::function<void(class World&)> Prepare(int buildIndex) = 0;
};

// Services plug into the frame at fixed points.
enum class FrameStage {
  Physics,    // step 1, before the input snapshot
  Input,      // step 2, right after the input snapshot (the UI pass)
  Animation,  // step 7, animators advance and fire clip events
  IKSolve,    // step 7, after every OnIKPass
  Render,     // step 9, before end-of-frame routines
};

struct TimeState {
  float delta = 0, unscaledDelta = 0;
  float sinceStart = 0, unscaledSinceStart = 0;
  float scale = 1;
  float fixedDelta = 1.0f / 50.0f;
  long frameCount = 0;
  int targetFrameRate = -1;
  bool paused = false;  // read at the start of each frame
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world that game code acts on; the newest one is current until it dies.
  static World* Current();
  void MakeCurrent();

  void Frame(float deltaSeconds);

  int AddStageHook(FrameStage stage, std::function<void(float delta)> hook);
  void RemoveStageHook(int id);

  GameObject& CreateObject(std::string name, Transform* parent = nullptr);
  Component* AddComponent(GameObject& obj, const TypeInfo& type);
  GameObject& Instantiate(const GameObject& original, Transform* parent);
  void Destroy(GameObject& obj);
  void Destroy(Component& component);
  // Destroys now, with hooks: for scene unloads and teardown, never from a hook.
  void DestroyImmediate(GameObject& obj);
  void DontDestroyOnLoad(GameObject& obj);
  // Marks a loaded template: outside the scene, never found nor run.
  void MarkAsset(GameObject& obj);

  // Creation hooks of components added inside a batch run when the outermost
  // batch closes, in creation order, so a whole scene is created first.
  void BeginCreationBatch();
  void EndCreationBatch();

  GameObject* Resolve(Handle h) const;
  Component* ResolveComponent(Handle h) const;
  const std::vector<Component*>& components() const { return components_; }
  std::vector<GameObject*> Roots() const;  // scene and persistent roots, not assets
  size_t ObjectCount() const;
  // Components enabled and waiting for their first frame.
  size_t PendingFirstFrameCount() const { return pendingFirstFrame_.size(); }

  void SetSceneSource(SceneSource* source) { sceneSource_ = source; }
  SceneSource* sceneSource() const { return sceneSource_; }
  int SceneCount() const;
  int ActiveSceneIndex() const { return activeScene_; }
  void LoadScene(int buildIndex);  // at the end of the frame
  // Loads now; false (and the old scene kept) when the scene has errors.
  bool LoadSceneNow(int buildIndex);

  TimeState& time() { return time_; }
  // Set by Application::Quit; the front end ends its loop after the frame.
  bool quitRequested() const { return quitRequested_; }
  void RequestQuit() { quitRequested_ = true; }
  Scheduler& scheduler() { return *scheduler_; }
  TweenEngine& tweens() { return *tweens_; }

  void SetInputSource(InputSource* source) { inputSource_ = source; }
  const InputState& input() const { return input_; }
  void SetScreenSize(int width, int height) {
    screenWidth_ = width;
    screenHeight_ = height;
  }
  int screenWidth() const { return screenWidth_; }
  int screenHeight() const { return screenHeight_; }

  // Internal to the object tree.
  void OnActiveChanged(GameObject& obj, bool wasActive);
  void OnEnabledChanged(Component& c, bool wasActive);
  void OnReparented(GameObject& obj, bool wasActive);

 private:
  struct StageHook {
    int id;
    FrameStage stage;
    std::function<void(float)> hook;
  };

  void RunCreationHooks(Component& c);
  // Only enabled components wait for a first frame; the queue keeps creation order.
  void QueueFirstFrame(Component& c);
  void RunStageHooks(FrameStage stage, float delta);
  void SetHooksActive(GameObject& root, bool active);
  // Disable and destroy hooks, then off its object and into the graveyard.
  void RetireComponent(Component& c);
  void FreeObject(GameObject& obj);
  void FlushDestroyed();
  void Compact();
  void UnloadScene();
  void PausedFrame(float deltaSeconds);
  void SnapshotInput();
  void EndFrame();

  SlotPool objectSlots_;
  std::vector<std::unique_ptr<GameObject>> objects_;  // by slot index
  SlotPool componentSlots_;
  std::vector<std::unique_ptr<Component>> componentsBySlot_;
  std::vector<GameObject*> roots_;
  std::vector<Component*> components_;  // creation order; compacted each frame
  std::vector<Component*> frameList_, lateList_, ikList_, pausedList_;
  std::vector<Component*> pendingFirstFrame_, startingScratch_;
  uint64_t nextComponentOrder_ = 1;
  std::vector<Component*> batchQueue_;
  int batchDepth_ = 0;
  std::vector<std::unique_ptr<Component>> graveyard_;  // freed at compaction
  std::vector<std::unique_ptr<GameObject>> objectGraveyard_;
  std::vector<ObjectRef> destroyQueue_;
  std::vector<ComponentRefBase> destroyComponentQueue_;
  bool needsCompact_ = false;
  std::vector<StageHook> stageHooks_;
  int nextHookId_ = 1;

  SceneSource* sceneSource_ = nullptr;
  int activeScene_ = -1;
  int pendingScene_ = -1;

  TimeState time_;
  bool quitRequested_ = false;
  std::unique_ptr<Scheduler> scheduler_;
  std::unique_ptr<TweenEngine> tweens_;
  InputSource* inputSource_ = nullptr;
  InputState input_;
  int screenWidth_ = 1080, screenHeight_ = 1920;
  World* previousCurrent_ = nullptr;
};

}  // namespace th
