/*
 * Saves RGBA8 images through stb_image_write and loads them through LoadTexture, turning the rows
 * over on the way in. ReadPng leaves the image untouched when loading fails.
 */
#include "engine/render/png_file.h"

#include <algorithm>
#include <system_error>

#include "engine/render/texture.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace engine {

bool WritePng(const std::filesystem::path& path, const RgbaImage& image, std::string& error) {
  // stb_image_write gets a bare pointer and no length, so the size must match exactly: 2 × 2
  // pixels take 16 bytes.
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
    error = "no image to write to " + path.string();
    return false;
  }
  // A bare file name has no parent to create. The error code is dropped because a missing
  // directory makes the write below fail and report.
  if (path.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
  }
  if (!stbi_write_png(path.string().c_str(), image.width, image.height, 4, image.pixels.data(),
                      image.width * 4)) {
    error = "cannot write " + path.string();
    return false;
  }
  return true;
}

bool ReadPng(const std::filesystem::path& path, RgbaImage& image, std::string& error) {
  std::shared_ptr<Texture2D> texture = LoadTexture(path, error);
  if (!texture) return false;
  // Textures keep the bottom row first.
  image.width = texture->width();
  image.height = texture->height();
  const size_t row = static_cast<size_t>(image.width) * 4;
  image.pixels.resize(row * static_cast<size_t>(image.height));
  const std::vector<uint8_t>& source = texture->pixels();
  // With height 3, row 0 is copied from source row 2.
  for (int y = 0; y < image.height; ++y)
    std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(image.height - 1 - y) * row),
                row, image.pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * row));
  return true;
}

}  // namespace engine
