#pragma once
// The UI layer as game code sees it. Layout works in reference pixels of a
// portrait 1080 x 1920 screen (see RectTransform); the UI pass runs each frame
// right after the input snapshot, before any component's first-frame or
// per-frame step, and turns presses on buttons into clicks.
namespace th {

class GameObject;

namespace UI {

constexpr float kReferenceWidth = 1080.0f;
constexpr float kReferenceHeight = 1920.0f;

// Screen pixels per reference pixel: the smaller of width / 1080 and
// height / 1920, so the whole reference screen fits the window and the
// canvas grows along the other axis (a wide window gets a wider canvas).
float CanvasScale(int screenWidth, int screenHeight);

// Whether this frame's pointer lies over UI that blocks input, as the UI pass
// saw it before any click of this frame ran (a click that hides its panel
// does not make the same tap fall through to the scene). False before the
// first pass and in worlds without a UI pass.
bool PointerOverUI();
// The raycast target under the pointer as of that pass, or null.
GameObject* ObjectUnderPointer();

}  // namespace UI
}  // namespace th
