#pragma once
// Sprites: a rectangle of a texture drawn as a flat image, with a pivot and
// a scale from pixels to world units.
//
// A sprite is also an authored asset (icons, titles): its document names a
// PNG file inside the content folder and the whole image becomes the sprite,
// with the authored pivot, pixelsPerUnit and 9-slice border:
//   { "kind": "asset", "type": "engine::Sprite", "name": "CoinIcon",
//     "fields": { "file": "images/coin.png", "border": [4, 4, 4, 4] } }
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/asset.h"
#include "engine/core/types.h"
#include "engine/render/texture.h"

namespace engine {

// A rectangle in texture pixels, from the bottom-left corner.
struct PixelRect {
  float x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

class Sprite : public Asset {
 public:
  std::string file;  // authored: the image file, relative to the content folder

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
  // Kept within the rectangle (negative parts become 0); an authored
  // sprite's border is fitted once its image is loaded.
  void SetBorder(Vector4 border);
  void SetPivot(Vector2 pivot) { pivot_ = pivot; }
  void SetPixelsPerUnit(float pixelsPerUnit) { pixelsPerUnit_ = pixelsPerUnit; }

  // An authored sprite: loads `file` as its texture (the whole image is the
  // rectangle) and keeps the authored border within it.
  bool OnFieldsWritten(std::string& field, std::string& message) override;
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
