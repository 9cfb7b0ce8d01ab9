/*
 * Sorts an object's components into the slots of an ElementLayout by comparing dynamic types.
 */
#include "engine/ui/element_layout.h"

#include <typeinfo>

#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine {

// A class derived from one of these types is not matched. The first RectTransform and the first
// drawn graphic win, but the last Canvas, CanvasGroup and RectMask2D. Disabled components are
// reported too, so callers must check for that themselves.
ElementLayout LayoutOf(const SceneObject& object) {
  ElementLayout layout;
  for (size_t i = 0; i < object.componentCount(); ++i) {
    const Component& c = object.GetComponentAt(i);
    const std::type_info& type = typeid(c);
    if (type == typeid(RectTransform))
      layout.rect = layout.rect ? layout.rect : static_cast<const RectTransform*>(&c);
    else if (type == typeid(Canvas)) layout.canvas = static_cast<const Canvas*>(&c);
    else if (type == typeid(CanvasGroup)) layout.group = static_cast<const CanvasGroup*>(&c);
    else if (type == typeid(RectMask2D)) layout.mask = static_cast<const RectMask2D*>(&c);
    else if (!layout.drawn && (type == typeid(Image) || type == typeid(RawImage) || type == typeid(Text)))
      layout.drawn = static_cast<const Graphic*>(&c);
  }
  return layout;
}

}  // namespace engine
