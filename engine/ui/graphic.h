#pragma once
// Base of the elements that draw: a colour over the element's rectangle.
// Graphics are what the pointer hits: a widget answers the pointer through a
// graphic with `raycastTarget` on its own object or below it, and a graphic
// on top hides the widgets under it from the pointer.
#include "engine/core/types.h"
#include "engine/scene/component.h"

namespace engine {

class RectTransform;
class Canvas;

class Graphic : public Component {
 public:
  Color color = Color::White();
  bool raycastTarget = true;
  // Out of line, so that programs using the type link its registration.
  ~Graphic() override;

  RectTransform* rectTransform() const;
  Canvas* canvas() const;
};

}  // namespace engine
