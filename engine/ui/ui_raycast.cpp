#include "engine/ui/ui_raycast.h"

#include <limits>
#include <typeinfo>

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
  const SceneObject* root;  // the root canvas's object: it covers the screen
  Graphic* hit = nullptr;
};

// The layout components of one object. They are recognised by their exact
// type in one pass over the components: the walk visits every element of
// every canvas each frame, and a cast per component and kind costs more
// than the rest of the walk.
struct Layout {
  const RectTransform* rect = nullptr;
  const Canvas* canvas = nullptr;
  const CanvasGroup* group = nullptr;
  const RectMask2D* mask = nullptr;
};

Layout LayoutOf(const SceneObject& object) {
  Layout layout;
  for (size_t i = 0; i < object.componentCount(); ++i) {
    const Component& c = object.GetComponentAt(i);
    const std::type_info& type = typeid(c);
    if (type == typeid(RectTransform))
      layout.rect = layout.rect ? layout.rect : static_cast<const RectTransform*>(&c);
    else if (type == typeid(Canvas)) layout.canvas = static_cast<const Canvas*>(&c);
    else if (type == typeid(CanvasGroup)) layout.group = static_cast<const CanvasGroup*>(&c);
    else if (type == typeid(RectMask2D)) layout.mask = static_cast<const RectMask2D*>(&c);
  }
  return layout;
}

// Depth first, parents before children: a later hit is drawn above an
// earlier one.
void Visit(SceneObject& object, const Rect& parentRect, GroupState groups, Rect clip, Walk& walk) {
  if (!object.activeInHierarchy()) return;
  const Layout layout = LayoutOf(object);
  if (layout.canvas && !layout.canvas->enabled()) return;  // a disabled nested canvas hides its part
  groups = CombineGroup(groups, layout.group);
  const Rect canvasRect = layout.rect && &object != walk.root ? layout.rect->PlaceIn(parentRect) : parentRect;
  const Rect screenRect = canvasRect.Scaled(walk.scale);
  if (layout.mask && layout.mask->isActiveAndEnabled()) {
    clip = clip.Intersect(screenRect);
    if (!clip.Contains(walk.point)) return;  // nothing below can be hit
  }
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
    const GroupState above = root.parent() ? GroupStateOf(*root.parent()) : GroupState{};
    Visit(root, ScreenCanvasRect(walk.scale), above, everywhere, walk);
    if (walk.hit) return walk.hit;
  }
  return nullptr;
}

}  // namespace engine
