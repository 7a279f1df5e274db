/*
 * Turns the current scene into OpenGL draws through a per-frame list of items and one shared
 * buffer of instances. DrawScene derives the view from the camera. Collect then gathers renderers
 * and queued submissions, and Add culls them and picks a mesh detail. Batch merges neighbouring
 * opaque items, and DrawItem issues one instanced draw for each item left. Particles and debug
 * lines bypass the items and share one CPU vertex list and one stream buffer, refilled before each
 * use. Init must succeed before any drawing, and DrawDebugLines relies on the view matrix and
 * camera flag left by the last DrawScene.
 */
#include "app/desktop/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <glm/gtc/matrix_transform.hpp>

#include "app/GlShaderSources.h"
#include "app/desktop/GlTextures.h"
#include "engine/render/DebugLines.h"
#include "engine/render/PrimitiveGeometry.h"
#include "engine/render/RenderQueue.h"
#include "platform/Assets.h"
#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/MeshRenderer.h"
#include "platform/ParticleSystem.h"
#include "platform/RenderSettings.h"
#include "platform/Scene.h"
#include "platform/SpriteRenderer.h"
#include "platform/Transform.h"

namespace th {

namespace {

// Sprite is the one mode that GlModeOf does not return: Collect sets it for sprite renderers
// whatever shader their material names. Add treats every mode except lit and unlit as blended.
enum GlSurfaceMode { kGlLit = 0, kGlUnlit = 1, kGlTransparent = 2, kGlClouds = 3, kGlSprite = 4 };

// Transparent surfaces share the unlit programs; what sets them apart is the blend and depth state
// chosen in DrawItem. The clouds and sprite programs have a single textured form, so `textured`
// makes no difference to them.
int GlProgramOf(int mode, bool textured) {
  if (mode == kGlLit) return textured ? GlRenderer::kGlProgramLitTextured : GlRenderer::kGlProgramLit;
  if (mode == kGlClouds) return GlRenderer::kGlProgramClouds;
  if (mode == kGlSprite) return GlRenderer::kGlProgramSprite;
  return textured ? GlRenderer::kGlProgramUnlitTextured : GlRenderer::kGlProgramUnlit;
}

// Nine floats: position at float 0, colour with alpha at 3, uv at 7. The attribute pointers in
// Init, the vertices built in DrawParticles and DrawDebugLines, and the division by 9 in the
// particle draw must all agree with this layout.
constexpr GLsizei kGlStreamStride = 9 * sizeof(float);  // position, colour, uv

// Segments of the round meshes at each detail, and the smallest diameter on
// screen, in pixels, that still gets it. A head 50 pixels across loses
// nothing at 16 segments and costs a quarter of the triangles.
constexpr int kGlDetailSegments[] = {32, 16, 12};
// Add moves to the next detail while the diameter is below the current entry. 250 pixels stays at
// 32 segments, 100 pixels falls below 200 and gets 16, and 50 pixels falls below 60 too and gets
// 12. The last entry is 0 because nothing coarser follows.
constexpr float kGlDetailMinPixels[] = {200, 60, 0};

// These meshes are built at every detail. The others exist at detail 0 alone, so Init and Add must
// both ask this function, or a draw could pick a mesh that has no vertex array.
bool GlIsRound(PrimitiveMesh mesh) {
  return mesh == PrimitiveMesh::Sphere || mesh == PrimitiveMesh::Capsule || mesh == PrimitiveMesh::Cylinder;
}

// Radius of a sphere around each built-in mesh (sizes in Mesh.h), for culling.
float GlMeshRadius(PrimitiveMesh mesh) {
  // Each value is the distance from the centre to the farthest point. A unit box gives sqrt(3)/2,
  // about 0.8660, and a cylinder of radius 0.5 and half height 1 gives sqrt(1.25), about 1.1180.
  // Too small a value would make meshes vanish at the edge of the view, so changing a mesh's size
  // means changing its radius here.
  switch (mesh) {
    case PrimitiveMesh::Box:
      return 0.8661f;
    case PrimitiveMesh::Sphere:
      return 0.5f;
    case PrimitiveMesh::Capsule:
      return 1.0f;
    case PrimitiveMesh::Cylinder:
      return 1.1181f;
    case PrimitiveMesh::Quad:
      return 0.7072f;
    case PrimitiveMesh::Plane:
      return 7.0711f;
  }
  return 8.0f;
}

Color GlMultiply(const Color& a, const Color& b) {
  return Color{a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

int GlModeOf(const Material& m) {
  switch (m.shader) {
    case ShaderKind::Lit:
      return kGlLit;
    case ShaderKind::Unlit:
      return kGlUnlit;
    case ShaderKind::Transparent:
      return kGlTransparent;
    case ShaderKind::Clouds:
      return kGlClouds;
  }
  // Reached when the shader value matches none of the cases; such a material is drawn as lit.
  return kGlLit;
}

struct GlProgramSource {
  const char* name;
  const char* defines;
};
// Indexed by GlRenderer::Program, so the rows must stay in the order of that enum. All rows
// compile the same vertex and fragment source, and the defines alone select the variant.
const GlProgramSource kGlSurfaceSources[GlRenderer::kGlProgramCount] = {
    {"lit surface", "#define SURFACE_LIT\n"},
    {"textured lit surface", "#define SURFACE_LIT\n#define SURFACE_TEXTURED\n"},
    {"unlit surface", "#define SURFACE_UNLIT\n"},
    {"textured unlit surface", "#define SURFACE_UNLIT\n#define SURFACE_TEXTURED\n"},
    {"sprite surface", "#define SURFACE_SPRITE\n#define SURFACE_TEXTURED\n"},
    {"cloud surface", "#define SURFACE_CLOUDS\n#define SURFACE_TEXTURED\n"},
};

}  // namespace

// Deleting GL objects needs the context that made them to be current, so the renderer has to go
// before its context does. Zero names are skipped: they remain where Init stopped early and for
// flat meshes above detail 0.
GlRenderer::~GlRenderer() {
  for (auto& level : meshes_)
    for (GpuMesh& m : level) {
      if (m.vao) glDeleteVertexArrays(1, &m.vao);
      if (m.vbo) glDeleteBuffers(1, &m.vbo);
      if (m.ebo) glDeleteBuffers(1, &m.ebo);
    }
  if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
  if (streamVao_) glDeleteVertexArrays(1, &streamVao_);
  if (streamVbo_) glDeleteBuffers(1, &streamVbo_);
}

bool GlRenderer::Init(std::string& error) {
  // The most used program now, so a broken shared source stops the start.
  if (!surfaces_[kGlProgramLit].Build(kGlSurfaceSources[kGlProgramLit].name, kGlSurfaceVertex, kGlSurfaceFragment,
                                      error, kGlSurfaceSources[kGlProgramLit].defines))
    return false;

  // Created before the meshes because each mesh's vertex array setup binds it. It gets its storage
  // in DrawScene.
  glGenBuffers(1, &instanceVbo_);
  for (int detail = 0; detail < kGlDetailCount; ++detail)
    for (PrimitiveMesh kind : {PrimitiveMesh::Box, PrimitiveMesh::Sphere, PrimitiveMesh::Capsule,
                               PrimitiveMesh::Cylinder, PrimitiveMesh::Quad, PrimitiveMesh::Plane}) {
      if (detail > 0 && !GlIsRound(kind)) continue;  // flat meshes have one detail
      const MeshData data = PrimitiveGeometry::Build(kind, kGlDetailSegments[detail]);
      // The enum value is used directly as the index, so a new mesh kind also needs a larger
      // second dimension of meshes_ and an entry in the loop above.
      GpuMesh& m = meshes_[detail][static_cast<int>(kind)];
      glGenVertexArrays(1, &m.vao);
      // The vertex array is bound first because it records the attribute setup and the element
      // buffer binding that follow. DrawItem then needs to bind just this one object to get the
      // mesh back.
      glBindVertexArray(m.vao);
      glGenBuffers(1, &m.vbo);
      glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                   data.vertices.data(), GL_STATIC_DRAW);
      glEnableVertexAttribArray(0);
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                            reinterpret_cast<void*>(offsetof(MeshVertex, position)));
      glEnableVertexAttribArray(1);
      glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                            reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
      glEnableVertexAttribArray(2);
      glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                            reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
      glGenBuffers(1, &m.ebo);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                   data.indices.data(), GL_STATIC_DRAW);
      m.indexCount = static_cast<GLsizei>(data.indices.size());
      // Each instance: its placement as four columns at locations 3 to 6,
      // its colour at 7.
      glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
      for (GLuint i = 0; i < 5; ++i) {
        // The attributes are enabled here without a pointer, since their offset depends on the
        // item being drawn; DrawItem sets it. Divisor 1 makes them advance once per instance
        // instead of once per vertex.
        glEnableVertexAttribArray(3 + i);
        glVertexAttribDivisor(3 + i, 1);
      }
    }

  glGenVertexArrays(1, &streamVao_);
  glBindVertexArray(streamVao_);
  glGenBuffers(1, &streamVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
  glEnableVertexAttribArray(0);
  // The pointer records streamVbo_ as its source. Later uploads replace that buffer's storage but
  // keep its name, so this setup stays valid for every frame.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kGlStreamStride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, kGlStreamStride, reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, kGlStreamStride, reinterpret_cast<void*>(7 * sizeof(float)));
  // Unbinding keeps later buffer bindings elsewhere from altering the stream vertex array.
  glBindVertexArray(0);
  return true;
}

// Appends the visible placements to instances_ and, if there are any, one item that covers them as
// a contiguous range. All placements in a call share one detail and one sorting depth. The item
// keeps a pointer to the material, so the material must stay in place until DrawItem has read it.
void GlRenderer::Add(PrimitiveMesh mesh, const Material& material, Color color, GLuint texture, const Mat4* matrices,
                     size_t count, int mode, const Camera& camera) {
  // Placements wholly outside the view are dropped here: a software
  // renderer would transform and clip every vertex of them.
  const size_t first = instances_.size();
  const float radius = GlMeshRadius(mesh);
  Vec3 centre(0);
  float pixels = 0;  // the largest diameter on screen
  for (size_t i = 0; i < count; ++i) {
    const Mat4& m = matrices[i];
    const Vec3 at(m[3]);
    // The longest of the three axis columns gives the scale, so a placement scaled by 1, 3 and 2
    // is tested with three times the mesh radius. The square root is taken once, after the
    // comparison.
    const float scale = std::sqrt(std::max(
        {glm::dot(Vec3(m[0]), Vec3(m[0])), glm::dot(Vec3(m[1]), Vec3(m[1])), glm::dot(Vec3(m[2]), Vec3(m[2]))}));
    if (!InView(at, radius * scale)) continue;
    instances_.push_back({m, color});
    centre += at;
    // Distance along the view direction to the nearest point of the bounding sphere, not to its
    // centre, so the size on screen is estimated on the large side.
    const float ahead = glm::dot(at - cameraPosition_, cameraForward_) - radius * scale;
    // A sphere of radius 0.5 with its near side 10 units ahead, at 500 pixels per unit, covers 2 *
    // 0.5 * 500 / 10 = 50 pixels. When the camera is inside or level with the bounding sphere the
    // division would fail or turn negative, so a huge value forces full detail. The largest result
    // counts, so the closest placement decides for the group.
    pixels = ahead > 1e-3f ? std::max(pixels, 2 * radius * scale * pixelsPerUnit_ / ahead) : 1e9f;
  }
  const size_t visible = instances_.size() - first;
  stats_.culled += static_cast<int>(count - visible);
  // Besides saving an empty draw, this avoids dividing by zero in the mean below and gives every
  // item a distinct firstInstance, which the sort uses to break ties.
  if (visible == 0) return;
  Item item;
  item.mesh = mesh;
  item.material = &material;
  item.texture = texture;
  item.firstInstance = first;
  item.instanceCount = visible;
  item.mode = mode;
  if (GlIsRound(mesh))
    while (item.detail + 1 < kGlDetailCount && pixels < kGlDetailMinPixels[item.detail]) ++item.detail;
  item.blended = mode != kGlLit && mode != kGlUnlit;
  // Ordered by the middle of the placements.
  item.depth = camera.WorldToScreenPoint(centre / static_cast<float>(visible)).z;
  items_.push_back(item);
}

// The planes are normalised in DrawScene, so the dot product is a signed distance in world units
// and can be compared with the radius. A sphere that touches a plane counts as visible. One near a
// corner may pass although it is outside, which costs a draw but loses nothing.
bool GlRenderer::InView(const Vec3& centre, float radius) const {
  for (const Vec4& plane : frustum_)
    if (glm::dot(Vec3(plane), centre) + plane.w < -radius) return false;
  return true;
}

// The lists hold plain pointers to live components. They are refilled by each Collect and read no
// later than the end of the same DrawScene, so nothing may destroy a component in between.
void GlRenderer::CollectRenderers() {
  // One pass for the three kinds, into lists kept from frame to frame.
  meshRenderers_.clear();
  spriteRenderers_.clear();
  particleSystems_.clear();
  for (Component* c : Scene::AllComponents()) {
    if (!c->isActiveAndEnabled()) continue;
    if (auto* mesh = dynamic_cast<MeshRenderer*>(c))
      meshRenderers_.push_back(mesh);
    else if (auto* sprite = dynamic_cast<SpriteRenderer*>(c))
      spriteRenderers_.push_back(sprite);
    else if (auto* particles = dynamic_cast<ParticleSystem*>(c))
      particleSystems_.push_back(particles);
  }
}

// Builds the frame's draw list from nothing: gather, cull through Add, sort, then Batch. The view
// values in DrawScene must be set beforehand, because Add reads the frustum, the camera position
// and the pixel scale.
void GlRenderer::Collect(const Camera& camera) {
  instances_.clear();
  items_.clear();
  auto textureOf = [this](const Material& m) {
    return m.texture.empty() ? textures_.White() : textures_.Texture(m.texture);
  };
  CollectRenderers();
  for (MeshRenderer* r : meshRenderers_) {
    const Mat4& placement = r->transform().localToWorld();
    // One item per material, all with the same mesh and placement. Their depths are equal, so the
    // tie rule of the sort keeps them in material order.
    for (size_t i = 0; i < r->materialCount(); ++i) {
      const Material& m = r->DrawnMaterial(i);
      Add(r->primitive(), m, GlMultiply(m.color, r->color), textureOf(m), &placement, 1, GlModeOf(m), camera);
    }
  }
  for (SpriteRenderer* s : spriteRenderers_) {
    const Material& m = Material::Find(s->material);
    GLuint texture = textures_.Sprite(s->sprite);
    // A sprite lookup that yields 0 falls back to the material's own texture, or to white when it
    // has none.
    if (!texture) texture = textureOf(m);
    // The size is applied first, in the quad's own space, so the transform's rotation and scale
    // act on the already sized sprite.
    const Mat4 placement = s->transform().localToWorld() * glm::scale(Mat4(1), Vec3(s->size, 1));
    Add(PrimitiveMesh::Quad, m, GlMultiply(m.color, s->color), texture, &placement, 1, kGlSprite, camera);
  }
  for (const RenderQueue::Submission& sub : RenderQueue::Submissions()) {
    const Material& m = sub.material;
    Add(sub.mesh, m, m.color, textureOf(m), sub.matrices.data(), sub.matrices.size(), GlModeOf(m), camera);
  }
  // Opaque from near to far, so the depth test turns away hidden fragments
  // before they are shaded (a wall behind its stones); blended from far to
  // near. Ties keep the order they were added in (a renderer's materials
  // stay in order): firstInstance grows with each item, and, unlike
  // std::stable_sort, the sort needs no buffer of its own.
  std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
    if (a.blended != b.blended) return !a.blended;
    if (a.depth != b.depth) return a.blended ? a.depth > b.depth : a.depth < b.depth;
    return a.firstInstance < b.firstInstance;
  });
  // Batch compares neighbours alone, so it has to follow the sort.
  Batch();
}

// Compacts items_ in place: `kept` never passes `i`, so no unread item is overwritten. For two
// matching boxes followed by a sphere, the boxes become one item with first 0 and count 2, and the
// sphere gets first 2 and count 1.
void GlRenderer::Batch() {
  // Neighbours in drawing order that differ only in placement and colour
  // become one instanced draw, in the same order: the wall's stones are a
  // hundred boxes, and each draw costs a software renderer's driver more
  // than drawing the box. The instances are laid out again in that order.
  sortedInstances_.clear();
  size_t kept = 0;
  for (size_t i = 0; i < items_.size(); ++i) {
    const Item& item = items_[i];
    // Taken before the insert, this is where the item's instances begin in the new order. A merged
    // item needs no new start, since its instances land directly behind those of the item it
    // joins.
    const size_t at = sortedInstances_.size();
    sortedInstances_.insert(sortedInstances_.end(),
                            instances_.begin() + static_cast<std::ptrdiff_t>(item.firstInstance),
                            instances_.begin() + static_cast<std::ptrdiff_t>(item.firstInstance + item.instanceCount));
    if (kept > 0 && SameDraw(items_[kept - 1], item)) {
      items_[kept - 1].instanceCount += item.instanceCount;
      continue;
    }
    items_[kept] = item;
    items_[kept].firstInstance = at;
    ++kept;
  }
  items_.resize(kept);
  // After the swap the firstInstance values refer to the new layout. The old vector keeps its
  // capacity for the next frame.
  instances_.swap(sortedInstances_);
}

// Colour is left out because it travels with the instance. Texture scale and offset are compared
// by value, so two different materials can share a draw. Any further material uniform that
// DrawItem sets for opaque items must be compared here too, or merged items would all take the
// first one's value.
bool GlRenderer::SameDraw(const Item& a, const Item& b) {
  // Blended items keep their own draws: their order within one is not by depth.
  if (a.blended || b.blended) return false;
  return a.mesh == b.mesh && a.detail == b.detail && a.mode == b.mode && a.texture == b.texture &&
         a.material->textureScale == b.material->textureScale &&
         a.material->mainTextureOffset() == b.material->mainTextureOffset();
}

// `failed` belongs to this one shader and stays set once a build fails. Without it, a broken
// program would be compiled and logged again at every draw that wants it.
GlShader* GlRenderer::Built(GlShader& shader, bool& failed, const char* name, const char* vertex, const char* fragment,
                            const char* defines) {
  if (shader.built()) return &shader;
  if (failed) return nullptr;
  std::string error;
  if (shader.Build(name, vertex, fragment, error, defines)) return &shader;
  Log::Error("desktop: {}; what needs it is not drawn", error);
  failed = true;
  return nullptr;
}

// Returns the program already in use, so callers can set their own uniforms at once. The surface
// programs share their source but not their uniform values, so each one needs the frame's values
// for itself.
GlShader* GlRenderer::Surface(int program) {
  GlShader* surface = Built(surfaces_[program], surfaceFailed_[program], kGlSurfaceSources[program].name,
                            kGlSurfaceVertex, kGlSurfaceFragment, kGlSurfaceSources[program].defines);
  if (!surface) return nullptr;
  surface->Use();
  // DrawScene raises frame_ before the first draw, so the initial 0 in surfaceFrame_ cannot match
  // and a new program gets its uniforms.
  if (surfaceFrame_[program] == frame_) return surface;
  surfaceFrame_[program] = frame_;
  const RenderSettings& env = RenderSettings::Current();
  // Normalising a zero vector would divide by zero, so an unset light direction becomes straight
  // down.
  const Vec3 toward = glm::length(env.lightDirection) > 0 ? glm::normalize(env.lightDirection) : Vec3(0, -1, 0);
  surface->Set("uViewProj", viewProj_);
  surface->Set("uTexture", 0);
  surface->Set("uLightDirection", toward);
  surface->Set("uLightColor", Vec3(env.lightColor.r, env.lightColor.g, env.lightColor.b) * env.lightIntensity);
  surface->Set("uAmbient", Vec3(env.ambientColor.r, env.ambientColor.g, env.ambientColor.b));
  surface->Set("uFog", env.fog ? 1 : 0);
  surface->Set("uFogColor", Vec3(env.fogColor.r, env.fogColor.g, env.fogColor.b));
  surface->Set("uFogRange", Vec2(env.fogStart, env.fogEnd));
  return surface;
}

// Sets all the state that differs between items, so it does not depend on which item came before.
// If the program cannot be built the item is skipped and not counted.
void GlRenderer::DrawItem(const Item& item) {
  const Material& m = *item.material;
  // White is what Collect hands out for a material without a texture, so comparing with it selects
  // the variant that skips the fetch.
  GlShader* program = Surface(GlProgramOf(item.mode, item.texture != textures_.White()));
  if (!program) return;
  GlShader& surface = *program;
  surface.Set("uTexScale", m.textureScale);
  surface.Set("uTexOffset", m.mainTextureOffset());
  if (item.mode == kGlClouds) {
    surface.Set("uCloudsPosition", m.GetFloat("_cloudsPosition"));
    surface.Set("uCloudsHeight", m.GetFloat("_cloudsHeight", 1));
  }
  glBindTexture(GL_TEXTURE_2D, item.texture);
  if (item.blended) {
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Blended surfaces are tested against depth but do not write it, so one drawn earlier cannot
    // hide another drawn later. Culling is off so that both of their sides show.
    glDepthMask(GL_FALSE);
  } else {
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  }
  const GpuMesh& mesh = meshes_[item.detail][static_cast<int>(item.mesh)];
  glBindVertexArray(mesh.vao);
  // The frame's instances went up in one buffer; each draw points into it.
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  // The byte offset takes the place of a base instance, which the OpenGL 3.3 draw call does not
  // accept. With an 80-byte Instance and firstInstance 2, the columns start at bytes 160, 176, 192
  // and 208 and the colour at 224.
  const size_t first = item.firstInstance * sizeof(Instance);
  for (GLuint i = 0; i < 4; ++i)
    glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(first + offsetof(Instance, model) + sizeof(Vec4) * i));
  glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                        reinterpret_cast<void*>(first + offsetof(Instance, color)));
  glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr,
                          static_cast<GLsizei>(item.instanceCount));
  ++stats_.drawCalls;
  stats_.instances += static_cast<int>(item.instanceCount);
}

// Expands each particle on the CPU into two triangles facing the camera, six vertices or 54
// floats, and draws them all at once in the order they are stored. It relies on the depth test and
// blend function set by DrawScene.
void GlRenderer::DrawParticles(const Camera& camera) {
  stream_.clear();
  const Vec3 right = camera.transform().right(), up = camera.transform().up();
  const Vec2 corners[6] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
  for (ParticleSystem* ps : particleSystems_) {
    for (const Particle& p : ps->particles()) {
      float alpha = p.color.a;
      // Alpha falls linearly with age: 0.8 at age 1 of a lifetime of 2 becomes 0.4. The lifetime
      // check prevents a division by zero, and the clamp holds the factor at 0 for a particle past
      // its end.
      if (ps->fadeOut && p.lifetime > 0) alpha *= std::clamp(1.0f - p.age / p.lifetime, 0.0f, 1.0f);
      for (const Vec2& c : corners) {
        // Moving the corners by half a unit centres the square on the particle's position, with
        // sides of length `size`.
        const Vec3 v = p.position + (right * (c.x - 0.5f) + up * (c.y - 0.5f)) * p.size;
        stream_.insert(stream_.end(), {v.x, v.y, v.z, p.color.r, p.color.g, p.color.b, alpha, c.x, c.y});
      }
      ++stats_.particles;
    }
  }
  // Leaving before Built means the particle program is not compiled until there is a particle to
  // draw.
  if (stream_.empty()) return;
  if (!Built(particles_, particlesFailed_, "particles", kGlParticleVertex, kGlParticleFragment, "")) return;
  particles_.Use();
  particles_.Set("uViewProj", viewProj_);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  glBindVertexArray(streamVao_);
  glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(stream_.size() * sizeof(float)), stream_.data(),
               GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(stream_.size() / 9));
  ++stats_.drawCalls;
}

void GlRenderer::DrawScene(int width, int height) {
  stats_ = {};
  glViewport(0, 0, width, height);
  const Camera* camera = Camera::Main();
  haveCamera_ = camera != nullptr;
  const Color sky = camera ? camera->backgroundColor : Color{0.1f, 0.1f, 0.12f, 1};
  // glClear obeys the depth mask, so with depth writes off the old depth values would remain.
  glDepthMask(GL_TRUE);
  glClearColor(sky.r, sky.g, sky.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!camera) {
    // Submissions are dropped even without a camera; otherwise they would pile up and all appear
    // once a camera exists.
    RenderQueue::Clear();
    return;
  }
  viewProj_ = camera->ProjectionMatrix() * camera->ViewMatrix();
  cameraPosition_ = camera->transform().position();
  cameraForward_ = camera->transform().forward();
  // For a perspective projection with a 60 degree vertical field of view, the matrix entry is
  // about 1.732; at a height of 720 that gives about 624 pixels for one unit at distance one.
  pixelsPerUnit_ = camera->ProjectionMatrix()[1][1] * static_cast<float>(height) * 0.5f;
  // The six planes bounding the view, inside where a.xyz . p + a.w >= 0.
  const Mat4 t = glm::transpose(viewProj_);
  // glm matrices are indexed by column, so the transpose makes t[i] row i. Clip space keeps -w <=
  // x <= w, so row 3 plus row 0 bounds the left side and row 3 minus row 0 the right; rows 1 and 2
  // do the same for y and z.
  const Vec4 planes[6] = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
  // Dividing by the normal's length turns the plane equation into a distance, as InView needs. The
  // lower limit avoids dividing by zero for a degenerate matrix.
  for (int i = 0; i < 6; ++i) frustum_[i] = planes[i] / std::max(glm::length(Vec3(planes[i])), 1e-6f);
  Collect(*camera);

  ++frame_;  // programs take the frame's uniforms at their first draw

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);  // a renderer's later material lies over its earlier one
  glFrontFace(GL_CW);      // outward faces wind clockwise on screen in a left-handed world
  glCullFace(GL_BACK);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glActiveTexture(GL_TEXTURE0);
  // One upload for the frame: replacing a buffer between draws makes a
  // software renderer finish the draws queued so far.
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  // This must follow Collect, because Batch rearranges the instances and the item offsets refer to
  // the final order.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance)), instances_.data(),
               GL_STREAM_DRAW);
  bool particlesDrawn = false;
  for (const Item& item : items_) {
    if (item.blended && !particlesDrawn) {
      // Particles among the blended items would need sorting per particle; they go first.
      DrawParticles(*camera);
      particlesDrawn = true;
    }
    DrawItem(item);
  }
  // With no blended item the loop never reaches the particles, so they are drawn here, after all
  // opaque items.
  if (!particlesDrawn) DrawParticles(*camera);
  // Items point at materials inside the submissions, so the queue may be emptied only once the
  // last item is drawn.
  RenderQueue::Clear();

  glBindVertexArray(0);
  // Returns the state to plain defaults for whatever draws next. Turning off the depth test is
  // also what lets the debug lines show through the scene.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glFlush();
}

// Call it after DrawScene in the same frame: the projection is the one left there, and the line
// count goes into the stats that DrawScene resets.
void GlRenderer::DrawDebugLines(float now) {
  const auto& lines = Debug::RecordedLines();
  if (haveCamera_ && !lines.empty() && Built(lines_, linesFailed_, "lines", kGlLineVertex, kGlLineFragment, "")) {
    stream_.clear();
    for (const Debug::RecordedLine& l : lines)
      for (const Vec3& p : {l.a, l.b})
        stream_.insert(stream_.end(), {p.x, p.y, p.z, l.color.r, l.color.g, l.color.b, l.color.a, 0, 0});
    lines_.Use();
    lines_.Set("uViewProj", viewProj_);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(streamVao_);
    glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(stream_.size() * sizeof(float)), stream_.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(lines.size() * 2));
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    stats_.lines = static_cast<int>(lines.size());
  }
  // Runs whether or not anything was drawn, so recorded lines also expire while there is no camera
  // or the line program has failed.
  Debug::Expire(now);
}

}  // namespace th
