#pragma once
// Textures: RGBA8 pixel data with sampling settings, uploaded to the GPU by
// the renderer. Decoded from PNG or JPEG files with stb_image.
//
// Pixel (0, 0) is the bottom-left corner, as texture coordinates count, and
// rows are stored bottom row first (the order OpenGL uploads them in).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/types.h"

namespace engine {

enum class FilterMode : uint8_t { Point, Bilinear, Trilinear };
enum class TextureWrapMode : uint8_t { Repeat, Clamp, Mirror };

inline constexpr int kTextureMaxSize = 8192;                   // pixels per side
inline constexpr uint64_t TEXTURE_FILE_MAX_BYTES = 64u << 20;  // encoded file

class Texture2D : public Object {
 public:
  // A texture of the given size, every pixel transparent black. Sizes are
  // clamped to [1, kTextureMaxSize].
  Texture2D(int width, int height);
  std::string_view TypeName() const override { return "Texture2D"; }

  int width() const { return width_; }
  int height() const { return height_; }
  // width × height × 4 bytes, bottom row first.
  const std::vector<uint8_t>& pixels() const { return pixels_; }

  // Out-of-range coordinates are clamped to the edge.
  Color GetPixel(int x, int y) const;
  void SetPixel(int x, int y, const Color& color);
  // Replaces every pixel; `rgba` must hold width × height × 4 bytes
  // (answers false otherwise, changing nothing).
  bool SetPixels(std::span<const uint8_t> rgba);

  FilterMode filterMode = FilterMode::Bilinear;
  TextureWrapMode wrapMode = TextureWrapMode::Repeat;

  // Grows with every change of the pixels, so the renderer knows to upload.
  uint64_t version() const { return version_; }

 private:
  int width_;
  int height_;
  std::vector<uint8_t> pixels_;
  uint64_t version_ = 1;
};

// Decodes a PNG or JPEG image. `name` names the image in errors and becomes
// the texture's name. Answers null with `error` for bytes that are not such
// an image, a damaged or truncated one, or one larger than kTextureMaxSize
// on a side.
std::shared_ptr<Texture2D> DecodeTexture(std::span<const uint8_t> bytes, std::string_view name,
                                         std::string& error);
// Reads and decodes a file (at most TEXTURE_FILE_MAX_BYTES); the texture is
// named after the file's stem.
std::shared_ptr<Texture2D> LoadTexture(const std::filesystem::path& path, std::string& error);

}  // namespace engine
