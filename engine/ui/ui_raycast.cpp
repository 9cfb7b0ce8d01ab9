/*
 * Finds the graphic under a screen point by walking the object trees of the root canvases, topmost
 * canvas first. Visit places each rectangle from its parent's and passes group state and clip down
 * by value, so they affect just the subtree below. The shared Walk keeps the latest hit, and the
 * first canvas that yields one ends the search.
 */
#include "engine/ui/ui_raycast.h"

#include <limits>

#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/element_layout.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {

struct Walk {
  Vector2 point;
  float scale;
  const SceneObject* root;  // the root canvas's object: it covers the screen
  Graphic* hit = nullptr;
};

// Depth first, parents before children: a later hit is drawn above an
// earlier one.
void Visit(SceneObject& object, const Rect& parentRect, GroupState groups, Rect clip, Walk& walk) {
  if (!object.activeInHierarchy()) return;
  const ElementLayout layout = LayoutOf(object);
  if (layout.canvas && !layout.canvas->enabled()) return;  // a disabled nested canvas hides its part
  groups = CombineGroup(groups, layout.group);
  // The root takes the passed rectangle as its own; others are placed inside their parent in
  // canvas units.
  const Rect canvasRect = layout.rect && &object != walk.root ? layout.rect->PlaceIn(parentRect) : parentRect;
  const Rect screenRect = canvasRect.Scaled(walk.scale);
  if (layout.mask && layout.mask->isActiveAndEnabled()) {
    clip = clip.Intersect(screenRect);
    if (!clip.Contains(walk.point)) return;  // nothing below can be hit
  }
  // A miss here does not end the walk, since children may reach outside their parent's rectangle.
  if (layout.rect && groups.blocksRaycasts && clip.Contains(walk.point) && screenRect.Contains(walk.point)) {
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
    SceneObject& root = canvas->gameObject();
    Walk walk{screenPoint, canvas->EffectiveScaleFactor(), &root};
    // Canvas groups on objects above the root canvas still count.
    const GroupState above = root.parent() ? GroupStateOf(*root.parent()) : GroupState{};
    Visit(root, ScreenCanvasRect(walk.scale), above, everywhere, walk);
    if (walk.hit) return walk.hit;
  }
  return nullptr;
}

}  // namespace engine
