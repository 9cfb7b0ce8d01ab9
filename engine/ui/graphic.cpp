/*
 * Looks up a graphic's rectangle and canvas among the scene's components at each call, storing
 * neither, and registers its colour and raycast flag for reflection.
 */
#include "engine/ui/graphic.h"

#include "engine/reflect/type_builder.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine {

Graphic::~Graphic() = default;

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

Canvas* Graphic::canvas() const { return GetComponentInParent<Canvas>(true); }

}  // namespace engine

REFLECT_TYPE(engine::Graphic, engine::Component) {
  type.Field("color", &engine::Graphic::color);
  type.Field("raycastTarget", &engine::Graphic::raycastTarget);
}
