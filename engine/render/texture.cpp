/*
 * Holds RGBA8 pixels in memory and fills them from encoded images. LoadTexture reads a file and
 * passes its bytes to DecodeTexture, which checks the header, decodes through stb_image and copies
 * the result into a new Texture2D. Failures come back as null with a message in error. Each
 * accepted pixel write raises the version.
 */
#include "engine/render/texture.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/assets/file_io.h"

// stb_image, private to this file, reading only the formats the game ships
// or downloads.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace engine {

// The buffer is sized from the clamped members, not the arguments, which relies on width_ and
// height_ being declared before pixels_.
Texture2D::Texture2D(int width, int height)
    : width_(std::clamp(width, 1, kTextureMaxSize)),
      height_(std::clamp(height, 1, kTextureMaxSize)),
      pixels_(static_cast<size_t>(width_) * height_ * 4, 0) {}

Color Texture2D::GetPixel(int x, int y) const {
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  // Four bytes per pixel, row by row: in a texture 4 wide, pixel (1, 2) starts at byte (2 * 4 + 1)
  // * 4 = 36.
  const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture2D::SetPixel(int x, int y, const Color& color) {
  // Unlike GetPixel, a write outside the texture is dropped rather than moved to the edge, and the
  // version stays the same.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  const float channels[4] = {color.r, color.g, color.b, color.a};
  for (int i = 0; i < 4; ++i)
    p[i] = static_cast<uint8_t>(std::lround(std::clamp(channels[i], 0.0f, 1.0f) * 255.0f));
  ++version_;
}

bool Texture2D::SetPixels(std::span<const uint8_t> rgba) {
  if (rgba.size() != pixels_.size()) return false;
  std::copy(rgba.begin(), rgba.end(), pixels_.begin());
  ++version_;
  return true;
}

std::shared_ptr<Texture2D> DecodeTexture(std::span<const uint8_t> bytes, std::string_view name,
                                         std::string& error) {
  const std::string label(name);
  // stb_image takes the length as an int, so a larger size must be refused before the cast below.
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) {
    error = label + ": " + (bytes.empty() ? "empty image file" : "image file too large");
    return nullptr;
  }
  const int length = static_cast<int>(bytes.size());
  int w = 0, h = 0, channels = 0;
  // The header first: a hostile size is refused before anything is allocated.
  if (!stbi_info_from_memory(bytes.data(), length, &w, &h, &channels)) {
    error = label + ": not a PNG or JPEG image (" + stbi_failure_reason() + ")";
    return nullptr;
  }
  // The same limit as the constructor's clamp, so the texture made below keeps exactly w by h and
  // the decoded buffer fits it.
  if (w <= 0 || h <= 0 || w > kTextureMaxSize || h > kTextureMaxSize) {
    error = label + ": " + std::to_string(w) + "x" + std::to_string(h) + " pixels is larger than " +
            std::to_string(kTextureMaxSize) + "x" + std::to_string(kTextureMaxSize);
    return nullptr;
  }
  // The flag is per thread, so it is set before each decode on whichever thread runs it.
  stbi_set_flip_vertically_on_load_thread(1);  // bottom row first
  // The final 4 asks for RGBA whatever the file holds; channels still reports the file's own
  // count.
  stbi_uc* decoded = stbi_load_from_memory(bytes.data(), length, &w, &h, &channels, 4);
  if (!decoded) {
    error = label + ": damaged image (" + stbi_failure_reason() + ")";
    return nullptr;
  }
  auto texture = std::make_shared<Texture2D>(w, h);
  // SetPixels copies the bytes, so the decoder's buffer can be freed right after.
  texture->SetPixels({decoded, static_cast<size_t>(w) * h * 4});
  stbi_image_free(decoded);
  texture->SetName(label);
  return texture;
}

std::shared_ptr<Texture2D> LoadTexture(const std::filesystem::path& path, std::string& error) {
  std::string bytes;
  if (!ReadWholeFile(path, TEXTURE_FILE_MAX_BYTES, bytes, error)) return nullptr;
  // Errors carry the full file name, such as coin.png, while the finished texture is renamed to
  // the stem, coin.
  auto texture = DecodeTexture({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()},
                               path.filename().string(), error);
  if (texture) texture->SetName(path.stem().string());
  return texture;
}

}  // namespace engine
