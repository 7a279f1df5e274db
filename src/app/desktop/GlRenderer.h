#pragma once
// The 3D pass of the desktop front end: what the main camera of the current
// world sees, with the scene's light and fog. It draws, in this order, the
// opaque mesh renderers and submissions, then everything blended (sprite
// renderers, transparent and cloud materials, particles) from far to near,
// then the debug lines when asked.
#include <epoxy/gl.h>

#include <string>
#include <vector>

#include "app/desktop/GlShader.h"
#include "platform/Material.h"
#include "platform/Math.h"
#include "platform/Mesh.h"

namespace th {

class Camera;
class GlTextures;
class MeshRenderer;
class ParticleSystem;
class SpriteRenderer;

class GlRenderer {
 public:
  struct Stats {
    int drawCalls = 0;
    int instances = 0;
    int particles = 0;
    int lines = 0;
    int culled = 0;  // placements outside the view, not drawn
  };

  // The surface programs, by what their fragments compute. Only sprites
  // discard: a program that can discard makes a software rasteriser shade
  // every fragment before its depth test. Surfaces without a texture skip
  // the texture fetch, a fifth of a software rasteriser's frame.
  enum Program {
    kGlProgramLit,
    kGlProgramLitTextured,
    kGlProgramUnlit,
    kGlProgramUnlitTextured,
    kGlProgramSprite,
    kGlProgramClouds,
    kGlProgramCount
  };

  explicit GlRenderer(GlTextures& textures) : textures_(textures) {}
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Needs a current OpenGL 3.3 context. False with the reason in `error`.
  bool Init(std::string& error);
  // Into the bound framebuffer of width x height pixels. Consumes this
  // frame's Graphics submissions.
  void DrawScene(int width, int height);
  // The debug lines recorded so far, over the scene, then lets them expire at `now`.
  void DrawDebugLines(float now);

  const Stats& stats() const { return stats_; }

 private:
  struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei indexCount = 0;
  };
  struct Instance {
    Mat4 model;
    Color color;
  };
  struct Item {
    PrimitiveMesh mesh = PrimitiveMesh::Box;
    const Material* material = nullptr;
    GLuint texture = 0;
    size_t firstInstance = 0, instanceCount = 1;
    int mode = 0;
    int detail = 0;  // index into kGlDetailSegments
    bool blended = false;
    float depth = 0;  // in front of the camera: opaque near to far, blended far to near
  };

  void CollectRenderers();
  void Collect(const Camera& camera);
  void Batch();
  static bool SameDraw(const Item& a, const Item& b);
  void Add(PrimitiveMesh mesh, const Material& material, Color color, GLuint texture, const Mat4* matrices,
           size_t count, int mode, const Camera& camera);
  bool InView(const Vec3& centre, float radius) const;
  void DrawItem(const Item& item);
  void DrawParticles(const Camera& camera);
  // A program is compiled the first time something needs it (each costs the
  // driver half a megabyte), and gets the frame's uniforms once a frame.
  // Null, reported once, when it does not build.
  GlShader* Surface(int program);
  GlShader* Built(GlShader& shader, bool& failed, const char* name, const char* vertex, const char* fragment,
                  const char* defines);

  GlTextures& textures_;
  GlShader surfaces_[kGlProgramCount];
  bool surfaceFailed_[kGlProgramCount] = {};
  long surfaceFrame_[kGlProgramCount] = {};  // the frame whose uniforms it has
  GlShader particles_, lines_;
  bool particlesFailed_ = false, linesFailed_ = false;
  long frame_ = 0;
  // Round meshes at falling detail, chosen by how many pixels they cover.
  static constexpr int kGlDetailCount = 3;
  GpuMesh meshes_[kGlDetailCount][6];
  GLuint instanceVbo_ = 0;
  GLuint streamVao_ = 0, streamVbo_ = 0;  // particles and lines, rebuilt each frame
  std::vector<Instance> instances_, sortedInstances_;
  std::vector<Item> items_;
  std::vector<float> stream_;
  std::vector<MeshRenderer*> meshRenderers_;
  std::vector<SpriteRenderer*> spriteRenderers_;
  std::vector<ParticleSystem*> particleSystems_;
  Mat4 viewProj_{1};
  Vec4 frustum_[6];
  Vec3 cameraForward_{0, 0, 1};
  float pixelsPerUnit_ = 1;  // on screen, of a length one unit in front of the camera
  Vec3 cameraPosition_{0, 0, 0};
  bool haveCamera_ = false;
  Stats stats_;
};

}  // namespace th
