/*
 * Keeps three flags, pointer inside, pointer down and selected, and works out the widget's state
 * and tint from them on demand. The handlers just update flags, so there is no stored state to
 * refresh when a flag, the interactable setting or a canvas group changes. Selection goes through
 * the event system, and hasSelection_ follows in OnSelect and OnDeselect.
 */
#include "engine/ui/selectable.h"

#include "engine/reflect/type_builder.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine {

bool Selectable::IsInteractable() const { return interactable && GroupStateOf(gameObject()).interactable; }

// The order of the tests is the priority: a selected widget under the pointer reads Selected, not
// Highlighted. A press that slides off the widget still reads Pressed here, while IsPressed() also
// wants the pointer inside.
SelectionState Selectable::currentSelectionState() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  if (isPointerDown_) return SelectionState::Pressed;
  if (hasSelection_) return SelectionState::Selected;
  if (isPointerInside_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

Color Selectable::StateColor() const {
  Color c;
  switch (currentSelectionState()) {
    case SelectionState::Normal:
      c = colors.normalColor;
      break;
    case SelectionState::Highlighted:
      c = colors.highlightedColor;
      break;
    case SelectionState::Pressed:
      c = colors.pressedColor;
      break;
    case SelectionState::Selected:
      c = colors.selectedColor;
      break;
    case SelectionState::Disabled:
      c = colors.disabledColor;
      break;
  }
  // The product is not clamped: 0.78 with a multiplier of 1.5 gives 1.17.
  return {c.r * colors.colorMultiplier, c.g * colors.colorMultiplier, c.b * colors.colorMultiplier, c.a};
}

RectTransform* Selectable::rectTransform() const { return GetComponent<RectTransform>(); }

void Selectable::Select() {
  // Does nothing when there is no current event system.
  if (EventSystem* system = EventSystem::current()) system->SetSelectedGameObject(&gameObject());
}

void Selectable::OnPointerDown(PointerEventData&) {
  if (IsInteractable()) Select();
  // Recorded even when not interactable; Disabled hides it in the state, and a widget enabled
  // while still held reads Pressed at once.
  isPointerDown_ = true;
}

void Selectable::OnPointerUp(PointerEventData&) { isPointerDown_ = false; }
void Selectable::OnPointerEnter(PointerEventData&) { isPointerInside_ = true; }
void Selectable::OnPointerExit(PointerEventData&) { isPointerInside_ = false; }

void Selectable::OnDisable() {
  // Otherwise a widget switched off in mid-press could come back still pressed or highlighted.
  isPointerDown_ = isPointerInside_ = false;
  if (hasSelection_) {
    // Clears the event system's selection only if it is still this object, so one that has moved
    // elsewhere is kept.
    if (EventSystem* system = EventSystem::current();
        system && system->currentSelectedGameObject() == &gameObject())
      system->SetSelectedGameObject(nullptr);
    hasSelection_ = false;
  }
}

}  // namespace engine

REFLECT_RECORD(engine::ColorBlock) {
  using engine::ColorBlock;
  type.Field("normalColor", &ColorBlock::normalColor);
  type.Field("highlightedColor", &ColorBlock::highlightedColor);
  type.Field("pressedColor", &ColorBlock::pressedColor);
  type.Field("selectedColor", &ColorBlock::selectedColor);
  type.Field("disabledColor", &ColorBlock::disabledColor);
  type.Field("colorMultiplier", &ColorBlock::colorMultiplier);
  type.Field("fadeDuration", &ColorBlock::fadeDuration);
}

REFLECT_TYPE(engine::Selectable, engine::Component) {
  using engine::Selectable;
  type.Field("interactable", &Selectable::interactable);
  type.Field("targetGraphic", &Selectable::targetGraphic);
  type.Field("colors", &Selectable::colors);
  type.Operation("Select", &Selectable::Select);
}
