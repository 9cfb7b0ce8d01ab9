#pragma once
// Routes the primary pointer to the user interface. Each frame, while the
// component is enabled, it finds the topmost graphic under the pointer
// (ui_raycast.h) and sends the widgets there the events of pointer_events.h:
// enter and exit, press, release and click, initialise drag, begin drag,
// drag and end drag (handed to the nearest drag handler, such as a scroll
// view, once the pointer has moved `pixelDragThreshold` pixels), drop and
// scroll. It also keeps the selected object (the widget last pressed).
//
// One event system works at a time: the earliest enabled one (`current`).
// A disabled event system sends nothing; disabling it in the middle of a
// press ends the press (up, end drag, exit) without a click and clears the
// selection, so no widget stays pressed or dragging.
#include <vector>

#include "engine/scene/component.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/ui_raycast.h"

namespace engine {

class EventSystem : public ComponentOf<EventSystem> {
 public:
  int pixelDragThreshold = 10;
  double doubleClickTime = 0.3;  // seconds between presses that count as one more click

  static EventSystem* current();

  SceneObject* currentSelectedGameObject() const { return selected_.get(); }
  // Deselects the old object and selects the new one (none clears).
  void SetSelectedGameObject(SceneObject* selected);
  // Whether the pointer was over a user-interface graphic this frame.
  bool IsPointerOverGameObject() const { return data_.pointerCurrentRaycast.IsAlive(); }
  const PointerEventData& pointerEventData() const { return data_; }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void ProcessPress(SceneObject* hit);
  void ProcessDrag();
  void ProcessRelease(SceneObject* hit);
  void ProcessScroll(SceneObject* hit);
  void HandleEnterExit(SceneObject* newEnter);
  void ReleaseWithoutClick();

  PointerEventData data_;
  UiRaycaster raycaster_;
  Ref<SceneObject> selected_;
  bool selecting_ = false;
  std::vector<Ref<SceneObject>> chain_;  // enter/exit walk, reused
  bool walkingChain_ = false;
  bool hasLastPosition_ = false;
  Vector2 lastPosition_{0, 0};
};

}  // namespace engine
