#pragma once
// The meshes the renderer builds itself. Sizes are those of a unit object:
// box 1 x 1 x 1; sphere of diameter 1; capsule and cylinder 2 high along Y
// with a diameter of 1; quad 1 x 1 in the XY plane facing -Z (toward a camera
// that looks along +Z); plane 10 x 10 in the XZ plane facing +Y. All are
// centred on the origin.
#include <string_view>

namespace th {

enum class PrimitiveMesh { Box, Sphere, Capsule, Cylinder, Quad, Plane };

namespace Meshes {
// "box", "sphere", "capsule", "cylinder", "quad", "plane".
bool FromName(std::string_view name, PrimitiveMesh& out);
const char* Name(PrimitiveMesh mesh);
// The names above, comma separated, for messages.
const char* NameList();
}  // namespace Meshes

}  // namespace th
