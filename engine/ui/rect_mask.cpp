/*
 * Registers a component that has no fields of its own to reflect.
 */
#include "engine/ui/rect_mask.h"

#include "engine/reflect/type_builder.h"

namespace engine {

RectMask2D::~RectMask2D() = default;

}  // namespace engine

REFLECT_TYPE(engine::RectMask2D, engine::Component) {}
