#pragma once
// The layout components of one interface element, found in one pass over its
// components: the walks of the pointer and of drawing visit every element of
// every canvas each frame, and a cast per component and kind costs more than
// the rest of the walk. Components are recognised by their exact type.
#include "engine/scene/scene_object.h"

namespace engine {

class Canvas;
class CanvasGroup;
class Graphic;
class RectMask2D;
class RectTransform;

struct ElementLayout {
  const RectTransform* rect = nullptr;
  const Canvas* canvas = nullptr;
  const CanvasGroup* group = nullptr;
  const RectMask2D* mask = nullptr;
  const Graphic* drawn = nullptr;  // the first Image, RawImage or Text
};

ElementLayout LayoutOf(const SceneObject& object);

}  // namespace engine
