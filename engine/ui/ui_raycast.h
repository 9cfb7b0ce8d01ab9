#pragma once
// Finds what the pointer touches: the topmost graphic with `raycastTarget`
// whose rectangle contains the point, over every enabled root canvas in draw
// order (canvas.h). Graphics under a canvas group that does not block
// raycasts, outside a RectMask2D above them, on inactive objects or below a
// disabled canvas are passed over.
#include <vector>

#include "engine/core/types.h"

namespace engine {

class Canvas;
class Graphic;

class UiRaycaster {
 public:
  // The topmost hit, or none.
  Graphic* Raycast(Vector2 screenPoint);

 private:
  std::vector<Canvas*> canvases_;  // reused: no allocation per frame
};

}  // namespace engine
