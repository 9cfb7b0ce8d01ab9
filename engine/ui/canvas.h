#pragma once
// The root of a user interface. A root canvas (one with no canvas above it)
// covers the whole screen; its elements are laid out in canvas units, the
// screen's pixels divided by `scaleFactor`. A canvas below another one is
// nested: it is laid out like any element and draws with its root.
//
// Render modes: an overlay canvas draws over everything the cameras draw; a
// camera canvas sits `planeDistance` in front of `worldCamera` and fills its
// view. The pointer meets both in screen pixels. Draw order, topmost first:
// overlay canvases, then camera canvases (the camera of greater depth draws
// later, so on top); then the higher `sortingOrder`, then (camera canvases)
// the nearer plane, then the canvas enabled later; within a canvas, later in
// the hierarchy is on top.
#include <vector>

#include "engine/render/camera.h"
#include "engine/scene/component.h"
#include "engine/ui/rect.h"

namespace engine {

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera };

class Canvas : public ComponentOf<Canvas> {
 public:
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  int sortingOrder = 0;
  float scaleFactor = 1;  // screen pixels per canvas unit
  float planeDistance = 100;
  Ref<Camera> worldCamera;  // the camera of a camera canvas

  bool isRootCanvas() const;
  Canvas* rootCanvas();
  // scaleFactor, kept above zero.
  float EffectiveScaleFactor() const;

  void OnEnable() override;
  void OnDisable() override;

  // Enabled root canvases, topmost first (see the draw order above).
  static void RootCanvasesTopmostFirst(std::vector<Canvas*>& out);
  static bool DrawsAbove(const Canvas& a, const Canvas& b);

 private:
  uint64_t enableOrder_ = 0;
};

// The topmost canvas on the object or its ancestors, or none.
Canvas* RootCanvasOf(const SceneObject& object);
// The screen in canvas units at the given scale.
Rect ScreenCanvasRect(float scaleFactor);

}  // namespace engine
