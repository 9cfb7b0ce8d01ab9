#include "engine/render/gl_driver.h"

#include <algorithm>
#include <cstdlib>

#include <epoxy/gl.h>

namespace engine {

void PrepareGlDriver() {
  if (std::getenv("mesa_glthread")) return;  // the environment's own choice stands
  setenv("mesa_glthread", "true", /*overwrite=*/1);
  // Mesa announces each option that the environment sets on the error stream
  // ("ATTENTION: default value of option mesa_glthread overridden by
  // environment"), which a player would take for a fault. "silent" quiets
  // it; Mesa's release builds print no other message unless MESA_DEBUG asks
  // for one, and a MESA_DEBUG already set is left as it is.
  setenv("MESA_DEBUG", "silent", /*overwrite=*/0);
}

void StreamBufferData(uint32_t target, size_t& capacity, const void* data, size_t bytes) {
  if (bytes > capacity) capacity = std::max(bytes, capacity * 2);
  glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
  const auto* from = static_cast<const unsigned char*>(data);
  for (size_t offset = 0; offset < bytes; offset += kGlUploadChunkBytes) {
    const size_t piece = std::min(kGlUploadChunkBytes, bytes - offset);
    glBufferSubData(target, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(piece), from + offset);
  }
}

}  // namespace engine
