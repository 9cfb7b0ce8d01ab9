#include "engine/ui/ui_raycast.h"

#include <limits>

#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {

struct Walk {
  Vector2 point;
  float scale;
  Graphic* hit = nullptr;
};

// Depth first, parents before children: a later hit is drawn above an
// earlier one.
void Visit(SceneObject& object, const Rect& parentRect, GroupState groups, Rect clip, Walk& walk) {
  if (!object.activeInHierarchy()) return;
  if (const Canvas* nested = object.GetComponent<Canvas>(); nested && !nested->enabled()) return;
  groups = CombineGroup(groups, object.GetComponent<CanvasGroup>());
  const RectTransform* rect = RectOf(object);
  const Rect canvasRect = rect ? rect->CanvasRectIn(parentRect) : parentRect;
  const Rect screenRect = canvasRect.Scaled(walk.scale);
  if (const RectMask2D* mask = object.GetComponent<RectMask2D>(); mask && mask->isActiveAndEnabled())
    clip = clip.Intersect(screenRect);
  if (rect && groups.blocksRaycasts && clip.Contains(walk.point) && screenRect.Contains(walk.point)) {
    Graphic* graphic = object.GetComponent<Graphic>();
    if (graphic && graphic->isActiveAndEnabled() && graphic->raycastTarget) walk.hit = graphic;
  }
  for (size_t i = 0; i < object.childCount(); ++i) Visit(object.GetChild(i), canvasRect, groups, clip, walk);
}

}  // namespace

Graphic* UiRaycaster::Raycast(Vector2 screenPoint) {
  Canvas::RootCanvasesTopmostFirst(canvases_);
  constexpr float kFar = std::numeric_limits<float>::max();
  const Rect everywhere{{-kFar, -kFar}, {kFar, kFar}};
  for (Canvas* canvas : canvases_) {
    Walk walk{screenPoint, canvas->EffectiveScaleFactor()};
    SceneObject& root = canvas->gameObject();
    const GroupState above = root.parent() ? GroupStateOf(*root.parent()) : GroupState{};
    Visit(root, ScreenCanvasRect(walk.scale), above, everywhere, walk);
    if (walk.hit) return walk.hit;
  }
  return nullptr;
}

}  // namespace engine
