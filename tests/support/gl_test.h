#pragma once
// Tests that draw: one offscreen OpenGL context (Mesa's software renderer
// when there is no GPU) per test suite, and a helper that draws a world's
// frame into an image.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/graphics/frame_renderer.h"
#include "engine/render/offscreen_context.h"
#include "engine/render/png_file.h"
#include "engine/render/render_target.h"
#include "engine/world/world.h"

namespace test_support {

class GlTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { context_ = engine::OffscreenContext::Create(contextError_); }
  static void TearDownTestSuite() { context_.reset(); }
  void SetUp() override {
    ASSERT_TRUE(context_) << "no offscreen OpenGL context: " << contextError_;
    context_->MakeCurrent();
  }

  // Lays the world's interface out for a screen of that size and draws one
  // frame of it (as it stands: step the world first).
  static engine::RgbaImage RenderFrame(engine::World& world, int width, int height, int samples = 4) {
    world.platform().screenWidth = width;
    world.platform().screenHeight = height;
    engine::RenderTarget target;
    target.Resize(width, height, samples);
    world.Service<engine::FrameRenderer>().Render(target);
    engine::RgbaImage image{width, height, {}};
    target.ReadPixels(image.pixels);
    return image;
  }

  static inline std::unique_ptr<engine::OffscreenContext> context_;
  static inline std::string contextError_;
};

}  // namespace test_support
