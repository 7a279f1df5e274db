#pragma once
// A volume of clouds drawn as a vertical stack of flat slices around its
// object, laid out anew every frame; the cloud shader fades them by the
// volume's height and position.
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "props/PropTypes.h"

class CloudsVolume : public th::Component {
 public:
  static constexpr const char* kTypeName = "CloudsVolume";

  int volumeSamples = 50;      // slices
  float volumeSize = 500;      // height of the volume, world units
  std::string quadMesh;        // built-in mesh name of one slice
  std::string cloudsMaterial;  // shared material name, a "clouds" shader

  void OnFrame() override;

 private:
  friend void TavloGames::RegisterPropTypes(th::TypeRegistry& r);
  friend class CloudsVolumeTestAccess;

  float volumeOffset = 0;  // spacing of neighbouring slices
  th::Mat4 matrix{1.0f};
  std::vector<th::Mat4> matrices;
  bool reportedMaterial_ = false;
  bool reportedSamples_ = false;
};
