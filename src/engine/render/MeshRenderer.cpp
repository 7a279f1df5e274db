/*
 * Resolves the mesh and materials a renderer draws with. Materials are shared by name until
 * MaterialCopy makes a private one for a slot, and DrawnMaterial prefers that copy.
 */
#include "platform/MeshRenderer.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/TypeRegistry.h"

namespace th {

void MeshRenderer::Register() {
  TypeRegistry::Get()
      .Register<MeshRenderer>()
      .Field("mesh", &MeshRenderer::mesh)
      .Field("materials", &MeshRenderer::materials)
      .Field("color", &MeshRenderer::color);
}

// Reports a bad name once at creation, since primitive() falls back to the box silently on each
// call.
void MeshRenderer::OnCreated() {
  PrimitiveMesh m;
  if (!Meshes::FromName(mesh, m))
    Log::Error("MeshRenderer on \"{}\": unknown mesh \"{}\" (expected one of {}); drawing a box", gameObject().name(),
               mesh, Meshes::NameList());
}

PrimitiveMesh MeshRenderer::primitive() const {
  PrimitiveMesh m = PrimitiveMesh::Box;
  Meshes::FromName(mesh, m);
  return m;
}

Material* MeshRenderer::MaterialCopy(size_t index) {
  if (index >= materialCount()) return nullptr;
  if (copies_.size() <= index) copies_.resize(materialCount());
  // Copied from the shared material on first request only: later changes to the shared one, or to
  // materials[index], do not reach it. Holding it by unique_ptr keeps its address stable when
  // copies_ grows.
  if (!copies_[index]) copies_[index] = std::make_unique<Material>(SharedMaterial(index));
  return copies_[index].get();
}

bool MeshRenderer::HasMaterialCopy(size_t index) const {
  return index < copies_.size() && copies_[index];
}

Material& MeshRenderer::SharedMaterial(size_t index) const {
  // Slots without a material name use the default material.
  if (index >= materials.size()) return Material::Default();
  return Material::Find(materials[index]);
}

const Material& MeshRenderer::DrawnMaterial(size_t index) const {
  if (HasMaterialCopy(index)) return *copies_[index];
  return SharedMaterial(index);
}

}  // namespace th
