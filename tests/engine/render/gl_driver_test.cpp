// Streaming per-frame data into a buffer in pieces that the driver's thread
// can take without stopping: every byte lands where a single upload would
// put it, whatever the size's place against the piece size, and a stream
// larger than the store grows it.
#include "engine/render/gl_driver.h"

#include <cstdint>
#include <vector>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "support/gl_test.h"

namespace {

using namespace engine;

class GlDriverTest : public test_support::GlTest {};

TEST_F(GlDriverTest, StreamBufferDataFillsTheStoreInPieces) {
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  const size_t sizes[] = {0,
                          1,
                          kGlUploadChunkBytes - 1,
                          kGlUploadChunkBytes,
                          kGlUploadChunkBytes + 1,
                          3 * kGlUploadChunkBytes + 17};
  for (size_t bytes : sizes) {
    std::vector<uint8_t> data(bytes);
    for (size_t i = 0; i < bytes; ++i) data[i] = static_cast<uint8_t>(i * 7 + i / 251);
    size_t capacity = bytes + 64;
    StreamBufferData(GL_ARRAY_BUFFER, capacity, data.data(), bytes);
    EXPECT_EQ(capacity, bytes + 64) << bytes << " bytes";
    GLint size = 0;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    EXPECT_EQ(static_cast<size_t>(size), capacity) << bytes << " bytes";
    std::vector<uint8_t> read(bytes);
    if (bytes) glGetBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), read.data());
    EXPECT_EQ(read, data) << bytes << " bytes";
  }
  // A stream larger than the store grows it to the stream, or to twice the
  // store when that is more.
  const std::vector<uint8_t> stream(150, 7);
  size_t capacity = 10;
  const size_t grown[][2] = {{100, 100}, {150, 200}, {150, 200}};
  for (const auto& [bytes, expected] : grown) {
    StreamBufferData(GL_ARRAY_BUFFER, capacity, stream.data(), bytes);
    EXPECT_EQ(capacity, expected) << bytes << " bytes";
    GLint size = 0;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    EXPECT_EQ(static_cast<size_t>(size), expected) << bytes << " bytes";
  }
  glDeleteBuffers(1, &buffer);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
