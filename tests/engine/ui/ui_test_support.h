#pragma once
// Builders for user-interface tests: a screen-space canvas covering the
// 1080 x 1920 screen, elements placed by their rectangle in the parent
// (pixels from the parent's lower-left corner), and an event system.
#include <string>

#include "engine/testing/headless_world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace engine::testing {

inline RectTransform& Place(SceneObject& object, Rect rect) {
  RectTransform* t = RectOf(object);
  if (!t) t = &object.AddComponent<RectTransform>();
  t->anchorMin = t->anchorMax = {0, 0};
  t->pivot = {0, 0};
  t->anchoredPosition = rect.min;
  t->sizeDelta = rect.size();
  return *t;
}

inline Rect At(float x, float y, float w, float h) { return Rect::FromPositionSize({x, y}, {w, h}); }

inline SceneObject& MakeElement(HeadlessWorld& h, const std::string& name, SceneObject& parent, Rect rect) {
  SceneObject& o = h.CreateObject(name);
  o.SetParent(&parent, false);
  Place(o, rect);
  return o;
}

inline Canvas& MakeCanvas(HeadlessWorld& h, const std::string& name = "Canvas") {
  SceneObject& o = h.CreateObject(name);
  o.AddComponent<RectTransform>();
  return o.AddComponent<Canvas>();
}

// An element with an image (what the pointer hits) and a button counting
// its clicks.
inline Button& MakeButton(HeadlessWorld& h, const std::string& name, SceneObject& parent, Rect rect,
                          int* clicks) {
  SceneObject& o = MakeElement(h, name, parent, rect);
  o.AddComponent<Image>();
  Button& b = o.AddComponent<Button>();
  if (clicks) b.onClick.Subscribe([clicks] { ++*clicks; });
  return b;
}

inline EventSystem& MakeEventSystem(HeadlessWorld& h) {
  return h.CreateObject("EventSystem").AddComponent<EventSystem>();
}

// Press at `from`, move to `to` in `steps` frames, release there.
inline void Drag(HeadlessWorld& h, Vector2 from, Vector2 to, int steps = 4) {
  h.PointerDown(from);
  h.Step();
  for (int i = 1; i <= steps; ++i) {
    h.PointerMove(from + (to - from) * (float(i) / float(steps)));
    h.Step();
  }
  h.PointerUp(to);
  h.Step();
}

}  // namespace engine::testing
