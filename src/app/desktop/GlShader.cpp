/*
 * Builds a GLSL program in two stages and then feeds it uniforms. Build compiles the vertex and
 * fragment sources, links them and keeps the result in program_, which stays 0 after a failure so
 * that built() tells the outcome. The Set overloads share Location, which asks the driver for each
 * name once and remembers the answer. They write to whichever program is in use, so Use must come
 * before Set.
 */
#include "app/desktop/GlShader.h"

#include <fmt/format.h>

#include <glm/gtc/type_ptr.hpp>
#include <vector>

namespace th {

namespace {
// The driver's log of a shader or program that failed.
std::string GlInfoLog(GLuint object, bool isProgram) {
  GLint length = 0;
  (isProgram ? glGetProgramiv : glGetShaderiv)(object, GL_INFO_LOG_LENGTH, &length);
  // The reported length counts the terminating zero. At least one zeroed byte is kept, so a driver
  // that reports 0 yields an empty string instead of a read from an empty buffer.
  std::vector<char> text(static_cast<size_t>(length > 1 ? length : 1));
  (isProgram ? glGetProgramInfoLog : glGetShaderInfoLog)(object, static_cast<GLsizei>(text.size()), nullptr,
                                                         text.data());
  return text.data();
}

GLuint GlShaderCompile(GLenum kind, std::string_view prelude, const char* source, std::string& log) {
  const GLuint shader = glCreateShader(kind);
  // GLSL wants #version ahead of everything else, so the prelude's defines go between it and the
  // source.
  const std::string full = "#version 330 core\n" + std::string(prelude) + source;
  const char* all = full.c_str();
  glShaderSource(shader, 1, &all, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return shader;
  log = GlInfoLog(shader, false);
  glDeleteShader(shader);
  return 0;
}
}  // namespace

GlShader::~GlShader() {
  if (program_) glDeleteProgram(program_);
}

bool GlShader::Build(std::string_view name, const char* vertexSource, const char* fragmentSource, std::string& error,
                     std::string_view prelude) {
  std::string log;
  const GLuint vs = GlShaderCompile(GL_VERTEX_SHADER, prelude, vertexSource, log);
  if (!vs) {
    error = fmt::format("{} vertex shader: {}", name, log);
    return false;
  }
  const GLuint fs = GlShaderCompile(GL_FRAGMENT_SHADER, prelude, fragmentSource, log);
  if (!fs) {
    glDeleteShader(vs);
    error = fmt::format("{} fragment shader: {}", name, log);
    return false;
  }
  program_ = glCreateProgram();
  glAttachShader(program_, vs);
  glAttachShader(program_, fs);
  glLinkProgram(program_);
  // A deleted shader that is still attached is only marked for deletion; OpenGL frees it along
  // with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program_, GL_LINK_STATUS, &ok);
  if (ok) return true;
  // The log belongs to the program object, so it has to be read before the delete below.
  error = fmt::format("{} program: {}", name, GlInfoLog(program_, true));
  glDeleteProgram(program_);
  program_ = 0;
  return false;
}

GLint GlShader::Location(const char* uniform) {
  auto it = locations_.find(uniform);
  // A name the linked program does not use gives -1, which is cached too; glUniform calls silently
  // ignore that location.
  if (it == locations_.end()) it = locations_.emplace(uniform, glGetUniformLocation(program_, uniform)).first;
  return it->second;
}

void GlShader::Set(const char* uniform, int v) {
  glUniform1i(Location(uniform), v);
}
void GlShader::Set(const char* uniform, float v) {
  glUniform1f(Location(uniform), v);
}
void GlShader::Set(const char* uniform, Vec2 v) {
  glUniform2f(Location(uniform), v.x, v.y);
}
void GlShader::Set(const char* uniform, Vec3 v) {
  glUniform3f(Location(uniform), v.x, v.y, v.z);
}
void GlShader::Set(const char* uniform, Vec4 v) {
  glUniform4f(Location(uniform), v.x, v.y, v.z, v.w);
}
void GlShader::Set(const char* uniform, const Color& c) {
  glUniform4f(Location(uniform), c.r, c.g, c.b, c.a);
}
void GlShader::Set(const char* uniform, const Mat4& m) {
  glUniformMatrix4fv(Location(uniform), 1, GL_FALSE, glm::value_ptr(m));
}

}  // namespace th
