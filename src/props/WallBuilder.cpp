/*
 * Sizes and places the linked parts from height and width, then fills the stones parent with
 * boxes, course by course. Each part is optional and skipped when unset. LayStones reseeds the
 * generator before its first Draw, so the same seed and dimensions give the same stones.
 */
#include "props/WallBuilder.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/MeshRenderer.h"
#include "platform/Scene.h"
#include "platform/Transform.h"

namespace TavloGames {

int WallBuilder::CourseCount(float height) {
  // Only whole courses count: 9.7 / 0.4215 is about 23.01, which gives 23.
  return height <= 0 ? 0 : int(std::floor(height / kCourse));
}

// A generator of its own, so building a wall never shifts the game's random draws.
float WallBuilder::Draw(float lo, float hi) {
  state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
  // The top 24 bits of the state, a width a float holds exactly, give a unit from 0 up to but not
  // including 1.
  const float unit = float((state_ >> 40) & 0xffffff) / float(0x1000000);
  return lo + (hi - lo) * unit;
}

void WallBuilder::OnCreated() {
  // Written as negated comparisons so that NaN is rejected too.
  if (!(height > 0) || !(width > 0)) {
    th::Log::Error("WallBuilder '{}': height {} and width {} must be above 0; the wall is left as it is",
                   gameObject().name(), height, width);
    return;
  }
  if (th::GameObject* w = wall.get()) {
    // kFoot is negative: a height of 9.7 gives a centre at 4.35 and a length of 10.7, so a unit
    // box spans -1 to 9.7.
    w->transform().setLocalPosition({0, (height + kFoot) / 2, w->transform().localPosition().z});
    w->transform().setLocalScale({width, height - kFoot, w->transform().localScale().z});
  }
  if (th::GameObject* c = coping.get()) {
    const th::Vec3 p = c->transform().localPosition();
    c->transform().setLocalPosition({p.x, height + 0.06f, p.z});
    const th::Vec3 s = c->transform().localScale();
    c->transform().setLocalScale({width + 0.1f, s.y, s.z});
  }
  if (th::GameObject* e = endPoint.get()) {
    const th::Vec3 p = e->transform().localPosition();
    e->transform().setLocalPosition({p.x, height - kEndPointDrop, p.z});
  }
  if (th::GameObject* t = topTrigger.get()) {
    const th::Vec3 p = t->transform().localPosition();
    t->transform().setLocalPosition({p.x, height + kTriggerRise, p.z});
  }
  if (th::GameObject* s = stones.get()) LayStones(*s);
}

void WallBuilder::LayStones(th::GameObject& parent) {
  // Going through uint32_t keeps a negative seed from being sign-extended; seed 0 starts at state
  // 1.
  state_ = uint64_t(uint32_t(seed)) * 0x9E3779B97F4A7C15ull + 1;
  const float left = -width / 2, right = width / 2;
  const int courses = CourseCount(height);
  for (int row = 0; row < courses; ++row) {
    const float y = kCourse * (row + 0.5f);
    // Each course starts at a different offset so the joints do not line up.
    float x = left - Draw(0.0f, 0.6f);
    while (x < right) {
      const float length = Draw(0.55f, 1.15f);
      const float from = std::max(x, left), to = std::min(x + length, right);
      // Must come before the skip below, or a narrow rest at the right edge would repeat forever.
      x += length;
      // Also drops a first stone that ends left of the wall: a start 0.6 outside with length 0.55
      // gives -0.05.
      if (to - from < 0.12f) continue;
      th::GameObject& stone = th::Scene::CreateObject("Stone", &parent.transform());
      stone.transform().setLocalPosition({(from + to) / 2, y, -Draw(0.013f, 0.025f)});
      // Taking 0.035 off length and height leaves the joints between stones.
      stone.transform().setLocalScale({to - from - 0.035f, kCourse - 0.035f, 0.035f});
      auto* mesh = stone.AddComponent<th::MeshRenderer>();
      mesh->mesh = "box";
      mesh->materials = {"wall_stone"};
      const float shade = Draw(0.9f, 1.0f);
      // Braces evaluate left to right, which fixes the order of the draws. Adding or moving a Draw
      // changes the stones that follow for every seed.
      mesh->color = {stoneColor.r * shade * Draw(0.97f, 1.0f), stoneColor.g * shade * Draw(0.97f, 1.0f),
                     stoneColor.b * shade * Draw(0.97f, 1.0f), stoneColor.a};
    }
  }
}

}  // namespace TavloGames
