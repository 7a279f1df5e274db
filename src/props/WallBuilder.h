#pragma once
// Lays the wall of a level out from a few numbers when the scene is
// created: sizes the wall to `height`, fills it with courses of stones drawn
// from `seed`, and puts the coping, the end point and the top trigger on top.
// Levels then say only how tall their wall is and how it looks.
#include <cstdint>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace TavloGames {

class WallBuilder : public th::Component {
 public:
  static constexpr const char* kTypeName = "WallBuilder";

  float height = 9.7f;  // top of the wall above the ground
  float width = 6.0f;
  int seed = 1;
  th::Color stoneColor;  // tints every stone; each also gets a small shade of its own

  th::ObjectRef wall;        // a unit box scaled to the wall
  th::ObjectRef stones;      // parent of the stones laid here
  th::ObjectRef coping;      // the cap along the top
  th::ObjectRef endPoint;    // the last handhold, just under the top
  th::ObjectRef topTrigger;  // stops the climber as it climbs out

  static constexpr float kFoot = -1.0f;         // the wall goes below the ground
  static constexpr float kCourse = 0.4215f;     // height of one course of stones
  static constexpr float kEndPointDrop = 0.1f;  // end point below the top
  static constexpr float kTriggerRise = 0.5f;   // top trigger above the top

  void OnCreated() override;

  // Number of courses a wall of this height holds.
  static int CourseCount(float height);

 private:
  void LayStones(th::GameObject& parent);
  float Draw(float lo, float hi);

  uint64_t state_ = 0;
};

}  // namespace TavloGames
