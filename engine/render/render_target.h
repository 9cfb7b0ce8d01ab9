#pragma once
// Where a frame is drawn: an sRGB colour buffer with depth, multisampled
// when the context allows it, resolved into a single-sample buffer that
// can be read back (screenshots, image tests) or copied to the window.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/gl_program.h"

namespace engine {

class RenderTarget {
 public:
  RenderTarget() = default;
  ~RenderTarget();
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  // (Re)makes the buffers when the size or the sample count changed.
  // `samples` is clamped to what the context offers (1: no multisampling).
  void Resize(int width, int height, int samples = 4);
  int width() const { return width_; }
  int height() const { return height_; }
  int samples() const { return samples_; }

  // Binds the drawing buffer over the whole target.
  void Bind();
  // Resolves the drawing buffer into the readable one (once per frame,
  // after drawing), averaging each pixel's samples in linear light.
  void Resolve();
  // Copies the resolved frame to the window's framebuffer (same size).
  void PresentToWindow(int windowWidth, int windowHeight);
  // The resolved frame as RGBA8 (sRGB), top row first: the order PNG files
  // and screenshots use.
  void ReadPixels(std::vector<uint8_t>& rgba);

 private:
  void Release();
  // The resolve by the averaging program; false where there is none.
  bool ResolveBySamples();
  int width_ = 0, height_ = 0, samples_ = 0;
  int requestedSamples_ = 0;  // as asked, before the driver's limit
  uint32_t drawFbo_ = 0, colorBuffer_ = 0, depthBuffer_ = 0;
  uint32_t resolveFbo_ = 0, resolveColor_ = 0;
  // Multisampled on desktop OpenGL: the colour is a texture that the
  // resolve program reads sample by sample.
  uint32_t colorTexture_ = 0;
  std::unique_ptr<GlProgram> resolveProgram_;
  int resolveSampleCount_ = -1;
  uint32_t emptyVao_ = 0;
};

}  // namespace engine
