#pragma once
// A linked GLSL program. Sources are written once for both OpenGL 3.3 core
// and OpenGL ES 3 (the version line and default precision are prepended for
// the context in use). Attribute locations are fixed in the sources
// (layout(location = N)); uniforms are looked up by name once, at link time.
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  // Compiles and links; answers false with `error` naming the program and
  // the compiler's log.
  bool Build(std::string_view name, std::string_view vertex, std::string_view fragment, std::string& error);
  uint32_t id() const { return program_; }
  // The uniform's location (-1 when the program has none of that name).
  int Uniform(const char* name) const;
  // Binds a sampler uniform to a texture unit (the program must be in use).
  void SetSampler(const char* name, int unit) const;

 private:
  uint32_t program_ = 0;
};

// Whether the current context is OpenGL ES.
bool ContextIsGles();

}  // namespace engine
