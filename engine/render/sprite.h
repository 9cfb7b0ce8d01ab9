#pragma once
// Sprites: a rectangle of a texture drawn as a flat image, with a pivot and
// a scale from pixels to world units.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/core/types.h"
#include "engine/render/texture.h"

namespace engine {

// A rectangle in texture pixels, from the bottom-left corner.
struct PixelRect {
  float x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

class Sprite : public Object {
 public:
  std::string_view TypeName() const override { return "Sprite"; }

  // Answers null with `error` when there is no texture, the rectangle is
  // empty or leaves the texture, or pixelsPerUnit is not above 0.
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, const PixelRect& rect,
                                        Vector2 pivot, float pixelsPerUnit, std::string& error);
  // The whole texture, pivot in the centre, 100 pixels per unit.
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, std::string& error);

  const std::shared_ptr<Texture2D>& texture() const { return texture_; }
  const PixelRect& rect() const { return rect_; }
  Vector2 pivot() const { return pivot_; }  // 0..1 of the rectangle
  float pixelsPerUnit() const { return pixelsPerUnit_; }
  // Size in world units.
  Vector2 size() const { return Vector2(rect_.width, rect_.height) / pixelsPerUnit_; }
  // The 9-slice borders in pixels: left, bottom, right, top. A sliced image
  // keeps the border parts at their size and stretches the middle.
  Vector4 border() const { return border_; }
  // Kept within the rectangle (negative parts become 0).
  void SetBorder(Vector4 border);
  // Texture coordinates of the rectangle's corners.
  Vector2 uvMin() const;
  Vector2 uvMax() const;

 private:
  std::shared_ptr<Texture2D> texture_;
  PixelRect rect_;
  Vector2 pivot_{0.5f, 0.5f};
  float pixelsPerUnit_ = 100;
  Vector4 border_{0};
};

// Loads an image file as a sprite of the whole texture.
std::shared_ptr<Sprite> LoadSprite(const std::filesystem::path& path, std::string& error);

}  // namespace engine
