// The frame's target on Mesa's software renderer: the multisample resolve
// averages its samples in linear light.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "engine/render/gl_program.h"
#include "engine/render/shader_sources.h"
#include "support/gl_test.h"

namespace {

using namespace engine;

class RenderTargetTest : public test_support::GlTest {};

// A pixel whose samples are half white and half black (the edge of a white
// shape on black) resolves to half the light, encoded: 188 of 255. An
// average of the stored codes would give 128, too dark, and every
// antialiased edge of the game would be drawn too dark with it.
TEST_F(RenderTargetTest, ResolveAveragesSamplesInLinearLight) {
  RenderTarget target;
  target.Resize(8, 8, 4);
  if (target.samples() < 4) GTEST_SKIP() << "no 4× multisampling on this context";
  GlProgram white;
  std::string error;
  ASSERT_TRUE(
      // The resolve's own vertex stage: one triangle over the target.
      white.Build("white", shaders::kResolveVertex,
                  "layout(location = 0) out vec4 o_color;\n"
                  "void main() { o_color = vec4(1.0); }\n",
                  error))
      << error;
  GLuint vao = 0;
  glGenVertexArrays(1, &vao);
  target.Bind();
  // White and black are the same in both encodings: the draw does not
  // depend on sRGB conversion, and leaving it off shows that the resolve
  // sets what it needs itself.
  glDisable(GL_FRAMEBUFFER_SRGB);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SAMPLE_MASK);
  glSampleMaski(0, 0x3);  // two samples of the four
  glUseProgram(white.id());
  glBindVertexArray(vao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDisable(GL_SAMPLE_MASK);
  glBindVertexArray(0);
  glDeleteVertexArrays(1, &vao);
  target.Resolve();
  std::vector<uint8_t> rgba;
  target.ReadPixels(rgba);
  ASSERT_EQ(rgba.size(), 8u * 8u * 4u);
  for (int channel = 0; channel < 3; ++channel) EXPECT_NEAR(rgba[4 * 27 + channel], 188, 2) << channel;
  EXPECT_EQ(rgba[4 * 27 + 3], 255);
}

}  // namespace
