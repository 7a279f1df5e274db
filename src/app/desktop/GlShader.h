#pragma once
// One linked GLSL program with its uniform locations looked up by name.
#include <epoxy/gl.h>

#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/Math.h"

namespace th {

class GlShader {
 public:
  GlShader() = default;
  ~GlShader();
  GlShader(const GlShader&) = delete;
  GlShader& operator=(const GlShader&) = delete;

  // Compiles and links GLSL 3.30 sources (without their #version line),
  // each after `prelude` (say "#define LIT\n"). False with the driver's log
  // in `error`, prefixed by `name`.
  bool Build(std::string_view name, const char* vertexSource, const char* fragmentSource, std::string& error,
             std::string_view prelude = {});
  void Use() const { glUseProgram(program_); }
  bool built() const { return program_ != 0; }

  void Set(const char* uniform, int v);
  void Set(const char* uniform, float v);
  void Set(const char* uniform, Vec2 v);
  void Set(const char* uniform, Vec3 v);
  void Set(const char* uniform, Vec4 v);
  void Set(const char* uniform, const Color& c);
  void Set(const char* uniform, const Mat4& m);

 private:
  GLint Location(const char* uniform);

  GLuint program_ = 0;
  std::unordered_map<std::string, GLint> locations_;
};

}  // namespace th
