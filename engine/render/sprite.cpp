/*
 * Builds sprites from a texture and a pixel rectangle, either from code through Create and
 * LoadSprite or from an authored document through OnFieldsWritten. Both Create overloads end in
 * the one that checks the rectangle and scale, and nothing is constructed until those checks pass.
 * An authored sprite instead exists before its image: its setters store values first, and
 * OnFieldsWritten then loads the texture and fits the border to it.
 */
#include "engine/render/sprite.h"

#include <algorithm>
#include <cmath>

#include "engine/reflect/type_builder.h"
#include "engine/world/content_file.h"

namespace engine {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, const PixelRect& rect,
                                       Vector2 pivot, float pixelsPerUnit, std::string& error) {
  if (!texture) {
    error = "a sprite needs a texture";
    return nullptr;
  }
  // NaN fails every comparison, so the range tests below would let it through without this check.
  const bool finite = std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.width) &&
                      std::isfinite(rect.height);
  if (!finite || rect.width <= 0 || rect.height <= 0 || rect.x < 0 || rect.y < 0 ||
      rect.x + rect.width > texture->width() || rect.y + rect.height > texture->height()) {
    error = "sprite rectangle lies outside the " + std::to_string(texture->width()) + "x" +
            std::to_string(texture->height()) + " texture '" + texture->GetName() + "'";
    return nullptr;
  }
  if (!(pixelsPerUnit > 0) || !std::isfinite(pixelsPerUnit)) {
    error = "pixels per unit must be above 0";
    return nullptr;
  }
  auto sprite = std::make_shared<Sprite>();
  // The name is read before the next line moves the texture pointer away.
  sprite->SetName(texture->GetName());
  sprite->texture_ = std::move(texture);
  sprite->rect_ = rect;
  sprite->pivot_ = pivot;
  sprite->pixelsPerUnit_ = pixelsPerUnit;
  return sprite;
}

// Checks for null itself because the size is read before the other overload runs. A 200x100
// texture gives a sprite of 2x1 world units.
std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, std::string& error) {
  if (!texture) {
    error = "a sprite needs a texture";
    return nullptr;
  }
  const PixelRect whole{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  return Create(std::move(texture), whole, {0.5f, 0.5f}, 100, error);
}

void Sprite::SetBorder(Vector4 border) {
  if (!texture_) {  // an authored sprite before its image: fitted once it is loaded
    border_ = border;
    return;
  }
  border = glm::max(border, Vector4(0));
  // One infinite or NaN part makes the sum non-finite, and then all four borders become 0.
  if (!std::isfinite(border.x + border.y + border.z + border.w)) border = Vector4(0);
  // Left and bottom are fitted first, and right and top get what remains: with width 10, left 8
  // and right 5 become 8 and 2.
  border.x = std::min(border.x, rect_.width);
  border.z = std::min(border.z, rect_.width - border.x);
  border.y = std::min(border.y, rect_.height);
  border.w = std::min(border.w, rect_.height - border.y);
  border_ = border;
}

Vector2 Sprite::uvMin() const { return {rect_.x / texture_->width(), rect_.y / texture_->height()}; }

// A rectangle at x 32, 16 wide, in a 128 pixel texture spans u from 0.25 to 0.375.
Vector2 Sprite::uvMax() const {
  return {(rect_.x + rect_.width) / texture_->width(), (rect_.y + rect_.height) / texture_->height()};
}

bool Sprite::OnFieldsWritten(std::string& field, std::string& message) {
  // Set up front so that a bad path and a failed load both blame this field.
  field = "file";
  std::filesystem::path path;
  if (!ContentFilePath(file, path, message)) return false;
  std::shared_ptr<Texture2D> texture = LoadTexture(path, message);
  if (!texture) return false;
  if (!(pixelsPerUnit_ > 0) || !std::isfinite(pixelsPerUnit_)) {
    field = "pixelsPerUnit";
    message = "pixels per unit must be above 0";
    return false;
  }
  texture_ = std::move(texture);
  rect_ = {0, 0, static_cast<float>(texture_->width()), static_cast<float>(texture_->height())};
  // Must follow the two assignments above: without a texture SetBorder stores the value unfitted,
  // and it clamps against rect_.
  SetBorder(border_);
  return true;
}

std::shared_ptr<Sprite> LoadSprite(const std::filesystem::path& path, std::string& error) {
  auto texture = LoadTexture(path, error);
  return texture ? Sprite::Create(std::move(texture), error) : nullptr;
}

}  // namespace engine

REFLECT_TYPE(engine::Sprite, engine::Asset) {
  using engine::Sprite;
  type.Field("file", &Sprite::file);
  type.Property("pivot", &Sprite::pivot, &Sprite::SetPivot);
  type.Property("pixelsPerUnit", &Sprite::pixelsPerUnit, &Sprite::SetPixelsPerUnit);
  type.Property("border", &Sprite::border, &Sprite::SetBorder);
}
