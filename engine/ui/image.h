#pragma once
// A sprite tinted by the graphic's colour. A filled image shows the part
// `fillAmount` (0 to 1) of the sprite, grown along `fillMethod` from
// `fillOrigin` (for the radial methods, clockwise unless told otherwise).
#include <memory>

#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect.h"

namespace engine {

class Image : public ComponentOf<Image, Graphic> {
 public:
  enum class Type { Simple, Sliced, Tiled, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

  std::shared_ptr<Sprite> sprite;
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;

  float fillAmount() const { return fillAmount_; }
  // Kept within [0, 1].
  void SetFillAmount(float amount);
  // Out of line, so that programs using the type link its registration.
  ~Image() override;

 private:
  float fillAmount_ = 1;
};

// A texture drawn as it is, through the part `uvRect` of it (fractions).
class RawImage : public ComponentOf<RawImage, Graphic> {
 public:
  std::shared_ptr<Texture2D> texture;
  Rect uvRect{{0, 0}, {1, 1}};
  // Out of line, so that programs using the type link its registration.
  ~RawImage() override;
};

}  // namespace engine
