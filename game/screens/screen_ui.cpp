/*
 * Builds the scene objects that the game's screens are made of, and sets the evening sky. There
 * are two kinds of child: AddElement gives one a size at an anchor, and AddLayer stretches one
 * over its parent. Labels and buttons start from the first, backdrops from the second. Each
 * builder attaches its object to the given parent and returns a reference, so the caller can go on
 * to adjust it or hang children on it.
 */
#include "game/screens/screen_ui.h"

#include "engine/render/render_settings.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/rect_transform.h"
#include "engine/world/world.h"

namespace bouncer {

using engine::SceneObject;

SceneObject& AddScreenCanvas(const std::string& name, int sortingOrder) {
  SceneObject& o = SceneObject::Create(name);
  o.AddComponent<engine::RectTransform>();
  o.AddComponent<engine::Canvas>().sortingOrder = sortingOrder;
  engine::CanvasScaler& scaler = o.AddComponent<engine::CanvasScaler>();
  scaler.uiScaleMode = engine::ScaleMode::ScaleWithScreenSize;
  scaler.referenceResolution = kScreenReference;
  // Halfway between following the width and following the height, so neither alone decides the
  // scale when the window is not 540:960.
  scaler.matchWidthOrHeight = 0.5f;
  return o;
}

SceneObject& AddElement(SceneObject& parent, const std::string& name, engine::Vector2 anchor,
                        engine::Vector2 position, engine::Vector2 size) {
  SceneObject& o = SceneObject::Create(name);
  o.SetParent(&parent, false);
  engine::RectTransform& rect = o.AddComponent<engine::RectTransform>();
  // With both anchors on one point the element does not stretch with its parent, so sizeDelta is
  // its whole size. The pivot is the same point: with anchor.x 1 and position.x -20, the right
  // edge ends 20 inside the parent's right edge.
  rect.anchorMin = rect.anchorMax = rect.pivot = anchor;
  rect.anchoredPosition = position;
  rect.sizeDelta = size;
  return o;
}

SceneObject& AddLayer(SceneObject& parent, const std::string& name) {
  SceneObject& o = SceneObject::Create(name);
  o.SetParent(&parent, false);
  o.AddComponent<engine::RectTransform>().StretchToParent();
  return o;
}

engine::Image& AddBackdrop(SceneObject& parent, const std::string& name, engine::Color color) {
  SceneObject& o = AddLayer(parent, name);
  engine::Image& image = o.AddComponent<engine::Image>();
  image.color = color;
  // The image covers the whole parent, so as a raycast target it could take presses meant for
  // buttons behind it.
  image.raycastTarget = false;
  return image;
}

engine::Text& AddLabel(SceneObject& parent, const std::string& name, engine::Vector2 anchor,
                       engine::Vector2 position, engine::Vector2 size, const std::string& content,
                       int fontSize, engine::Color color) {
  SceneObject& o = AddElement(parent, name, anchor, position, size);
  engine::Text& text = o.AddComponent<engine::Text>();
  text.text = content;
  text.fontSize = fontSize;
  text.color = color;
  text.alignment = engine::TextAnchor::MiddleCenter;
  text.raycastTarget = false;
  return text;
}

engine::Button& AddButton(SceneObject& parent, const std::string& name, engine::Vector2 anchor,
                          engine::Vector2 position, engine::Vector2 size, const std::string& caption,
                          engine::Color color) {
  SceneObject& o = AddElement(parent, name, anchor, position, size);
  o.AddComponent<engine::Image>().color = color;
  engine::Button& button = o.AddComponent<engine::Button>();
  SceneObject& label = SceneObject::Create("Caption");
  label.SetParent(&o, false);
  label.AddComponent<engine::RectTransform>().StretchToParent();
  engine::Text& text = label.AddComponent<engine::Text>();
  text.text = "<b>" + caption + "</b>";
  text.fontSize = 26;
  text.alignment = engine::TextAnchor::MiddleCenter;
  // The caption is stretched over the whole button and must leave the press to the button under
  // it.
  text.raycastTarget = false;
  return button;
}

bool PointerOver(const SceneObject& element) {
  const auto* rect = element.GetComponent<engine::RectTransform>();
  // A hidden element still has a rectangle, so being active is asked as well; an element without a
  // RectTransform answers false.
  return element.activeInHierarchy() && rect &&
         rect->ContainsScreenPoint(engine::World::Current().input().pointer().position);
}

void ApplyEveningSky(float fogStart, float fogEnd) {
  engine::RenderSettingsData& settings = engine::RenderSettings::Current();
  settings.ambientLight = {0.42f, 0.45f, 0.58f, 1};
  settings.skyTopColor = {0.20f, 0.36f, 0.72f, 1};
  settings.skyHorizonColor = {0.98f, 0.78f, 0.62f, 1};
  settings.skyBottomColor = {0.22f, 0.20f, 0.38f, 1};
  settings.fog = true;
  settings.fogMode = engine::FogMode::Linear;
  settings.fogStartDistance = fogStart;
  settings.fogEndDistance = fogEnd;
  // Copied after the horizon colour is set above, so that far scenery fades into the sky without
  // an edge. Moving this line up would copy the previous look's horizon.
  settings.fogColor = settings.skyHorizonColor;
}

}  // namespace bouncer
