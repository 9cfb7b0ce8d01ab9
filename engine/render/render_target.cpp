#include "engine/render/render_target.h"

#include <algorithm>
#include <cstring>

#include <epoxy/gl.h>

#include "engine/core/log.h"
#include "engine/render/gl_program.h"
#include "engine/render/shader_sources.h"

namespace engine {

RenderTarget::~RenderTarget() { Release(); }

void RenderTarget::Release() {
  if (drawFbo_) glDeleteFramebuffers(1, &drawFbo_);
  if (colorBuffer_) glDeleteRenderbuffers(1, &colorBuffer_);
  if (colorTexture_) glDeleteTextures(1, &colorTexture_);
  if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
  resolveProgram_.reset();
  if (depthBuffer_) glDeleteRenderbuffers(1, &depthBuffer_);
  if (resolveFbo_) glDeleteFramebuffers(1, &resolveFbo_);
  if (resolveColor_) glDeleteRenderbuffers(1, &resolveColor_);
  drawFbo_ = colorBuffer_ = depthBuffer_ = resolveFbo_ = resolveColor_ = colorTexture_ = emptyVao_ = 0;
}

void RenderTarget::Resize(int width, int height, int samples) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  // Called every frame: the driver is asked for its sample limit only when
  // the buffers change (a query can make a driver wait for its queue).
  if (width == width_ && height == height_ && samples == requestedSamples_ && drawFbo_) return;
  Release();
  requestedSamples_ = samples;
  GLint maxSamples = 1;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  samples = std::clamp(samples, 1, std::max(1, static_cast<int>(maxSamples)));
  width_ = width;
  height_ = height;
  samples_ = samples;

  // Multisampled on desktop OpenGL, the colour is a texture for the resolve
  // program (OpenGL ES 3.0 has no multisample textures: a renderbuffer,
  // resolved by a blit, which averages as the driver does).
  const bool colorTexture = samples > 1 && !ContextIsGles();
  if (colorTexture) {
    glGenTextures(1, &colorTexture_);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, colorTexture_);
    glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, samples, GL_SRGB8_ALPHA8, width, height, GL_TRUE);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
  } else {
    glGenRenderbuffers(1, &colorBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples > 1 ? samples : 0, GL_SRGB8_ALPHA8, width,
                                     height);
  }
  glGenRenderbuffers(1, &depthBuffer_);
  glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples > 1 ? samples : 0, GL_DEPTH_COMPONENT24, width,
                                   height);
  glGenFramebuffers(1, &drawFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
  if (colorTexture)
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, colorTexture_, 0);
  else glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);

  glGenRenderbuffers(1, &resolveColor_);
  glBindRenderbuffer(GL_RENDERBUFFER, resolveColor_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_SRGB8_ALPHA8, width, height);
  glGenFramebuffers(1, &resolveFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor_);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void RenderTarget::Bind() {
  glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
  glViewport(0, 0, width_, height_);
}

bool RenderTarget::ResolveBySamples() {
  // A program that failed to build stays unlinked (id 0): the blit resolves
  // from then on.
  if (!colorTexture_ || (resolveProgram_ && !resolveProgram_->id())) return false;
  if (!resolveProgram_) {
    resolveProgram_ = std::make_unique<GlProgram>();
    std::string error;
    if (!resolveProgram_->Build("resolve", shaders::kResolveVertex, shaders::kResolveFragment, error)) {
      // The blit reads the multisample texture as well, though its average
      // may be of the stored codes. The texture stays: deleting it would
      // detach it from the bound drawing buffer and leave every later
      // frame without colour.
      Log::Error("Renderer: " + error);
      return false;
    }
    resolveSampleCount_ = resolveProgram_->Uniform("u_sampleCount");
    glUseProgram(resolveProgram_->id());
    resolveProgram_->SetSampler("u_samples", 0);
    glGenVertexArrays(1, &emptyVao_);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
  glViewport(0, 0, width_, height_);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_FRAMEBUFFER_SRGB);  // encodes the linear average on the way out
  glUseProgram(resolveProgram_->id());
  glUniform1i(resolveSampleCount_, samples_);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, colorTexture_);
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return true;
}

void RenderTarget::Resolve() {
  // Both buffers store sRGB, and the scene was blended in linear light; so
  // are the samples averaged. A blit's average is the driver's choice:
  // Mesa's software renderer averages the stored codes, with sRGB
  // conversion on or off, which draws every antialiased edge too dark
  // (half white on black gives 128 instead of 188). Where the colour is a
  // multisample texture, a program averages the decoded samples instead.
  if (ResolveBySamples()) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void RenderTarget::PresentToWindow(int windowWidth, int windowHeight) {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void RenderTarget::ReadPixels(std::vector<uint8_t>& rgba) {
  const size_t row = static_cast<size_t>(width_) * 4;
  rgba.resize(row * static_cast<size_t>(height_));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // OpenGL reads bottom row first.
  std::vector<uint8_t> swap(row);
  for (int y = 0; y < height_ / 2; ++y) {
    uint8_t* a = rgba.data() + static_cast<size_t>(y) * row;
    uint8_t* b = rgba.data() + static_cast<size_t>(height_ - 1 - y) * row;
    std::memcpy(swap.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, swap.data(), row);
  }
}

}  // namespace engine
