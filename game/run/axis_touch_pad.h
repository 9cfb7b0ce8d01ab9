#pragma once
// The run's touch pad: a touch area of the screen that writes the steering
// axis (a virtual axis of the engine's input) and starts the run on the
// first touch. Touches in the first `minTouchDelay` seconds after it is
// enabled are ignored; it starts the run once per enabling.
#include <memory>
#include <string>

#include "engine/core/types.h"
#include "engine/input/virtual_input.h"
#include "engine/scene/component.h"

class AxisTouchPad : public engine::ComponentOf<AxisTouchPad> {
 public:
  std::string axisName = "Horizontal";
  float sensitivity = 1.5f;
  // Seconds after enabling during which touches are ignored.
  float minTouchDelay = 1;
  // Shown until the first touch.
  engine::Ref<engine::SceneObject> tutorial;
  // The pad's screen rectangle in pixels (x, y from the bottom left, width,
  // height); a width or height of 0 stands for the whole screen.
  engine::Vector4 screenRect{0, 0, 0, 0};

  std::shared_ptr<engine::VirtualAxis> m_HorizontalVirtualAxis;
  bool m_Dragging = false;
  // The last raw value × sensitivity.
  float value = 0;
  float timer = 0;
  bool playing = false;
  // Pointer x at the last press (the anchor of drag steering).
  float startPositionX = 0;
  bool allowTappingControl = false;

  // Records the pointer x as the press position.
  void Tap();
  bool Contains(const engine::Vector2& point) const;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
};
