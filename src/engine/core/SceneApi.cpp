// The platform's scene, time, input and screen calls, on the current world.
#include "engine/core/World.h"
#include "platform/Application.h"
#include "platform/Input.h"
#include "platform/Scene.h"
#include "platform/Time.h"

namespace th {

namespace {
// Needs a current world: unlike the routine functions, the calls below do not check for one.
World& SceneWorld() {
  return *World::Current();
}
}  // namespace

namespace Scene {

GameObject& CreateObject(std::string name, Transform* parent) {
  return SceneWorld().CreateObject(std::move(name), parent);
}
GameObject& Instantiate(const GameObject& original, Transform* parent) {
  return SceneWorld().Instantiate(original, parent);
}
GameObject& Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation, Transform* parent) {
  GameObject& copy = SceneWorld().Instantiate(original, parent);
  // The pose is applied after Instantiate returns, so it is not yet in place while the world
  // builds the copy.
  copy.transform().SetPositionAndRotation(position, rotation);
  return copy;
}
void Destroy(GameObject& obj) {
  SceneWorld().Destroy(obj);
}
void Destroy(Component& component) {
  SceneWorld().Destroy(component);
}
void DontDestroyOnLoad(GameObject& obj) {
  SceneWorld().DontDestroyOnLoad(obj);
}

GameObject* FindObject(std::string_view name) {
  // Breadth over roots, then depth: the first active object with the name.
  for (GameObject* root : SceneWorld().Roots()) {
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
      GameObject* o = stack.back();
      stack.pop_back();
      // Skips the whole subtree, as the children are not pushed. Every ancestor has passed this
      // test by then, so activeSelf is enough here.
      if (!o->activeSelf()) continue;
      if (o->name() == name) return o;
      const auto& kids = o->transform().children();
      // Pushed in reverse so that the first child is popped first: for children A and B, B goes on
      // before A, and A's subtree is searched before B.
      for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(&(*it)->gameObject());
    }
  }
  return nullptr;
}

// Walks the tree as FindObject does but collects every match, parents before children and one
// root's matches before the next root's. Objects under an inactive one are left out, and no match
// gives an empty list.
std::vector<GameObject*> FindObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> out;
  for (GameObject* root : SceneWorld().Roots()) {
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
      GameObject* o = stack.back();
      stack.pop_back();
      if (!o->activeSelf()) continue;
      if (o->CompareTag(tag)) out.push_back(o);
      const auto& kids = o->transform().children();
      for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(&(*it)->gameObject());
    }
  }
  return out;
}

// Returned by reference, so a caller whose loop may add or destroy components should copy the list
// first.
const std::vector<Component*>& AllComponents() {
  return SceneWorld().components();
}

int SceneCount() {
  return SceneWorld().SceneCount();
}
int ActiveSceneIndex() {
  return SceneWorld().ActiveSceneIndex();
}
void LoadScene(int buildIndex) {
  SceneWorld().LoadScene(buildIndex);
}

}  // namespace Scene

namespace Application {
void Quit() {
  SceneWorld().RequestQuit();
}
bool QuitRequested() {
  return SceneWorld().quitRequested();
}
}  // namespace Application

namespace Time {
// The scheduler sums this value into the clock that times Seconds waits and delayed calls.
float DeltaTime() {
  return SceneWorld().time().delta;
}
// Feeds the scheduler's second clock, the one behind SecondsRealtime waits.
float UnscaledDeltaTime() {
  return SceneWorld().time().unscaledDelta;
}
float FixedDeltaTime() {
  return SceneWorld().time().fixedDelta;
}
float SinceStart() {
  return SceneWorld().time().sinceStart;
}
float UnscaledSinceStart() {
  return SceneWorld().time().unscaledSinceStart;
}
// The scheduler compares this count with the last frame it synced, so that a frame's delta enters
// its clocks only once.
long FrameCount() {
  return SceneWorld().time().frameCount;
}
float TimeScale() {
  return SceneWorld().time().scale;
}
void SetTimeScale(float scale) {
  // A negative scale is stored as 0, so -0.5 stops scaled time instead of reversing it.
  SceneWorld().time().scale = scale < 0 ? 0 : scale;
}
bool Paused() {
  return SceneWorld().time().paused;
}
void SetPaused(bool paused) {
  // Sets only the flag; the time scale keeps its value and still applies after unpausing.
  SceneWorld().time().paused = paused;
}
int TargetFrameRate() {
  return SceneWorld().time().targetFrameRate;
}
void SetTargetFrameRate(int fps) {
  SceneWorld().time().targetFrameRate = fps;
}
}  // namespace Time

namespace Input {
bool PointerDown() {
  return SceneWorld().input().pointerDown;
}
bool PointerHeld() {
  return SceneWorld().input().pointerHeld;
}
Vec2 PointerPosition() {
  return SceneWorld().input().pointerPosition;
}
bool KeyDown(Key key) {
  // The enum value serves as the index into the key set, as it does for the name table.
  return SceneWorld().input().keysDown.test(static_cast<size_t>(key));
}
bool KeyHeld(Key key) {
  return SceneWorld().input().keysHeld.test(static_cast<size_t>(key));
}
bool FocusLost() {
  return SceneWorld().input().focusLost;
}
// Names must match exactly; any other, "horizontal" included, reads as 0 without an error.
float GetAxis(std::string_view axis) {
  if (axis == "Horizontal") return SceneWorld().input().horizontal;
  if (axis == "Vertical") return SceneWorld().input().vertical;
  return 0;
}
}  // namespace Input

namespace Screen {
int Width() {
  return SceneWorld().screenWidth();
}
int Height() {
  return SceneWorld().screenHeight();
}
}  // namespace Screen

}  // namespace th
