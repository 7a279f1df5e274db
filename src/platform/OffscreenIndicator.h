#pragma once
// Marks its object for the player: while the object is outside the camera's
// view (and no farther from the camera than displayRange), a marker is drawn
// at the screen edge in its direction, with the description text beside it
// unless hideDescriptionOffScreen. While the object is on screen only a
// non-empty description is shown, over the object.
//
// Offsets are in reference pixels of the 1080 x 1920 UI screen (see UI.h),
// so they keep their proportion at any window size. The marker's offset
// shifts it along the screen's X after the edge placement; it stays on screen.
#include <string>

#include "platform/Component.h"
#include "platform/Math.h"

namespace th {

class Camera;

// Screen pixels, origin bottom left, as pointer positions are.
struct OffscreenPlacement {
  bool shown = false;      // anything to draw this frame
  bool offScreen = false;  // the marker at the edge; false: the object is in view
  Vec2 position{0, 0};     // the marker's centre (on screen: the object's point)
  Vec2 direction{0, 1};    // unit, from the screen centre toward the object
  bool showText = false;
  Vec2 textPosition{0, 0};  // centre of the description
};

class OffscreenIndicator : public Component {
 public:
  static constexpr const char* kTypeName = "OffscreenIndicator";
  static void Register();
  // How far inside the screen edge the marker's centre sits, in reference pixels.
  static constexpr float kEdgeMargin = 70;
  // How far the description sits from the marker, toward the screen centre.
  static constexpr float kTextInset = 80;

  std::string descriptionText;
  float displayRange = 100;  // world units from the camera
  bool hideDescriptionOffScreen = false;
  float markerOffsetX = 0;  // the off-screen marker's horizontal offset
  float textOffsetX = 0;    // the off-screen description's horizontal offset
  Color color{1, 0.25f, 0.2f, 1};
  float markerSize = 90;  // reference pixels
  // How far below the top edge the marker's centre sits, in reference
  // pixels, so that a marker above the view stays clear of a top bar.
  float topInset = kEdgeMargin;

  // Where it shows through `camera` on the current screen. Nothing shows
  // while the component is inactive or disabled, or the object is beyond
  // displayRange.
  OffscreenPlacement Placement(const Camera& camera) const;
  // Through Camera::Main(); nothing shows without a camera.
  OffscreenPlacement Placement() const;
};

}  // namespace th
