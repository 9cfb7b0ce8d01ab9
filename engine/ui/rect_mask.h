#pragma once
// Clips the elements below it to its own rectangle: outside it they are
// neither drawn nor hit by the pointer (a scroll view's viewport).
#include "engine/scene/component.h"

namespace engine {

class RectMask2D : public ComponentOf<RectMask2D> {
 public:
  // Out of line, so that programs using the type link its registration.
  ~RectMask2D() override;
};

}  // namespace engine
