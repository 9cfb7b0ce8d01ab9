/*
 * Keeps a list of the enabled canvases for each world and sorts its root canvases for drawing and
 * hit order. OnEnable and OnDisable maintain the list, and RootCanvasesTopmostFirst filters it and
 * sorts it with DrawsAbove. Nested canvases stay in the list but are left out of the result.
 */
#include "engine/ui/canvas.h"

#include <algorithm>

#include "engine/reflect/type_builder.h"
#include "engine/world/world.h"

namespace engine {
namespace {

// The enabled canvases of a world, in enabling order (a world service).
struct EnabledCanvases {
  std::vector<Ref<Canvas>> list;
  uint64_t lastOrder = 0;
};

EnabledCanvases& Canvases() { return World::Current().Service<EnabledCanvases>(); }
std::vector<Ref<Canvas>>& Enabled() { return Canvases().list; }
uint64_t NextEnableOrder() { return ++Canvases().lastOrder; }

}  // namespace

Canvas* RootCanvasOf(const SceneObject& object) {
  Canvas* root = nullptr;
  // The walk goes on to the top of the hierarchy, so the last canvas found is the outermost.
  for (const SceneObject* o = &object; o; o = o->parent())
    if (Canvas* c = o->GetComponent<Canvas>()) root = c;
  return root;
}

Rect ScreenCanvasRect(float scaleFactor) {
  Vector2 screen{1, 1};
  if (World* world = World::TryCurrent())
    screen = {float(world->platform().screenWidth), float(world->platform().screenHeight)};
  // A 1920 × 1080 screen at a scale of 2 is 960 × 540 units. The lower bound prevents a division
  // by zero.
  return {{0, 0}, screen / std::max(scaleFactor, 1e-6f)};
}

bool Canvas::isRootCanvas() const { return RootCanvasOf(gameObject()) == this; }

Canvas* Canvas::rootCanvas() {
  Canvas* root = RootCanvasOf(gameObject());
  return root ? root : this;
}

float Canvas::EffectiveScaleFactor() const { return std::max(scaleFactor, 1e-6f); }

void Canvas::OnEnable() {
  enableOrder_ = NextEnableOrder();
  Enabled().push_back(Ref<Canvas>(this));
}

void Canvas::OnDisable() {
  // References whose canvas is gone are swept out as well.
  std::erase_if(Enabled(), [this](const Ref<Canvas>& c) { return !c || c.get() == this; });
}

// std::sort needs a strict order. Each enabling draws a fresh number, so two enabled canvases of
// one world do not tie.
bool Canvas::DrawsAbove(const Canvas& a, const Canvas& b) {
  if (a.renderMode != b.renderMode) return a.renderMode == RenderMode::ScreenSpaceOverlay;
  if (a.renderMode == RenderMode::ScreenSpaceCamera) {
    // Without a camera the canvas sorts as if its depth were 0.
    const float depthA = a.worldCamera ? a.worldCamera->depth : 0;
    const float depthB = b.worldCamera ? b.worldCamera->depth : 0;
    if (depthA != depthB) return depthA > depthB;
  }
  if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
  if (a.renderMode == RenderMode::ScreenSpaceCamera && a.planeDistance != b.planeDistance)
    return a.planeDistance < b.planeDistance;
  return a.enableOrder_ > b.enableOrder_;
}

void Canvas::RootCanvasesTopmostFirst(std::vector<Canvas*>& out) {
  out.clear();
  for (const Ref<Canvas>& ref : Enabled())
    if (Canvas* c = ref.get(); c && c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
  std::sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) { return DrawsAbove(*a, *b); });
}

}  // namespace engine

REFLECT_TYPE(engine::Canvas, engine::Component) {
  using engine::Canvas;
  type.Field("renderMode", &Canvas::renderMode);
  type.Field("sortingOrder", &Canvas::sortingOrder);
  type.Field("scaleFactor", &Canvas::scaleFactor);
  type.Field("planeDistance", &Canvas::planeDistance);
  type.Field("worldCamera", &Canvas::worldCamera);
}
