#pragma once
// Draws one of the built-in meshes (see Mesh.h) at its object's transform.
// Each entry of `materials` draws the whole mesh once, in order, so a later
// material lies over an earlier one; no entry draws it with the default
// material.
#include <memory>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Material.h"
#include "platform/Math.h"
#include "platform/Mesh.h"

namespace th {

class MeshRenderer : public Component {
 public:
  static constexpr const char* kTypeName = "MeshRenderer";
  static void Register();

  std::string mesh = "box";
  std::vector<std::string> materials;  // names of shared materials
  Color color;                         // multiplies each material's colour

  // Reports a mesh name that is not built in; the box is drawn instead.
  void OnCreated() override;

  PrimitiveMesh primitive() const;
  size_t materialCount() const { return materials.empty() ? 1 : materials.size(); }

  // This renderer's own copy of material `index`, made from the shared one
  // on first use; changes to it reach no other renderer, and later changes
  // to the shared material no longer reach it. Null when out of range.
  Material* MaterialCopy(size_t index);
  Material& material() { return *MaterialCopy(0); }
  bool HasMaterialCopy(size_t index) const;
  // The shared material of the entry, whether or not a copy was taken.
  Material& SharedMaterial(size_t index) const;
  // What the renderer draws the entry with: the copy if there is one.
  const Material& DrawnMaterial(size_t index) const;

 private:
  std::vector<std::unique_ptr<Material>> copies_;  // by entry; null until taken
};

}  // namespace th
