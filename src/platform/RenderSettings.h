#pragma once
// The scene's light and fog: one directional light, an ambient term and
// linear distance fog. The first active RenderSettings of the scene is used;
// a scene without one gets the defaults below.
#include "platform/Component.h"
#include "platform/Math.h"

namespace th {

class RenderSettings : public Component {
 public:
  static constexpr const char* kTypeName = "RenderSettings";
  static void Register();

  // The way the light travels: from above, the left and the viewer's side
  // onto the wall (+Z), so the wall's faces differ in shade.
  Vec3 lightDirection{0.35f, -0.6f, 0.7f};
  Color lightColor{1, 0.96f, 0.9f, 1};
  float lightIntensity = 1;
  Color ambientColor{0.42f, 0.45f, 0.52f, 1};
  bool fog = true;
  Color fogColor{0.55f, 0.71f, 0.86f, 1};
  float fogStart = 25;  // world units from the camera
  float fogEnd = 150;

  static const RenderSettings& Current();
};

}  // namespace th
