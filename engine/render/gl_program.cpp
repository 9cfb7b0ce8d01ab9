/*
 * Builds GLSL programs from one pair of sources for desktop GL and GL ES. Build compiles both
 * stages behind a header chosen for the current context, links them, and replaces the held program
 * only when everything succeeded. A failed Build therefore leaves an earlier program usable.
 */
#include "engine/render/gl_program.h"

#include <epoxy/gl.h>

namespace engine {
namespace {

std::string Header(GLenum stage) {
  if (!ContextIsGles()) return "#version 330 core\n";
  std::string header = "#version 300 es\n";
  // GLSL ES gives fragment shaders no default precision for float or for sampler2DShadow, so both
  // are declared here.
  if (stage == GL_FRAGMENT_SHADER) header += "precision highp float;\nprecision highp sampler2DShadow;\n";
  return header;
}

// The compiler's or linker's log of a shader or program.
template <class GetLength, class GetLog>
std::string InfoLog(GLuint object, GetLength getLength, GetLog getLog) {
  GLint length = 0;
  getLength(object, GL_INFO_LOG_LENGTH, &length);
  // GL's length counts the terminating zero. At least one character is kept, even when there is no
  // log.
  std::string log(static_cast<size_t>(length > 0 ? length : 1), '\0');
  getLog(object, length, nullptr, log.data());
  return log;
}

GLuint Compile(GLenum stage, std::string_view source, std::string& log) {
  const std::string header = Header(stage);
  const char* parts[] = {header.c_str(), source.data()};
  // Explicit lengths let the source be a view that is not zero-terminated. The header goes first
  // because #version must precede the code.
  const GLint lengths[] = {static_cast<GLint>(header.size()), static_cast<GLint>(source.size())};
  GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 2, parts, lengths);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    log = InfoLog(shader, glGetShaderiv, glGetShaderInfoLog);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

bool ContextIsGles() { return !epoxy_is_desktop_gl(); }

GlProgram::~GlProgram() {
  if (program_) glDeleteProgram(program_);
}

bool GlProgram::Build(std::string_view name, std::string_view vertex, std::string_view fragment,
                      std::string& error) {
  std::string log;
  GLuint vs = Compile(GL_VERTEX_SHADER, vertex, log);
  if (!vs) {
    error = "shader '" + std::string(name) + "': vertex stage: " + log;
    return false;
  }
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, log);
  if (!fs) {
    glDeleteShader(vs);
    error = "shader '" + std::string(name) + "': fragment stage: " + log;
    return false;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Attached shaders are only marked for deletion here and go away with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    log = InfoLog(program, glGetProgramiv, glGetProgramInfoLog);
    glDeleteProgram(program);
    error = "shader '" + std::string(name) + "': link: " + log;
    return false;
  }
  if (program_) glDeleteProgram(program_);
  program_ = program;
  return true;
}

// Asks GL on each call. Locations belong to the current program, so look them up again after a
// successful Build.
int GlProgram::Uniform(const char* name) const { return glGetUniformLocation(program_, name); }

void GlProgram::SetSampler(const char* name, int unit) const { glUniform1i(Uniform(name), unit); }

}  // namespace engine
