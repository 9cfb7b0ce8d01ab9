#pragma once
// Base of the widgets the player works (button, toggle, slider, scroll-bar
// free widgets, drop-down, input field). A widget is interactable when its
// own flag is on and every canvas group above it allows interaction; one
// that is not still covers what lies below it (its graphic does) but does
// nothing. Its state (normal, highlighted under the pointer, pressed,
// selected, disabled) picks the tint of `targetGraphic`.
#include "engine/core/types.h"
#include "engine/scene/component.h"
#include "engine/ui/pointer_events.h"

namespace engine {

class Graphic;
class RectTransform;

struct ColorBlock {
  Color normalColor = Color::White();
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color selectedColor{0.96f, 0.96f, 0.96f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1;
  float fadeDuration = 0.1f;
};

enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
 public:
  bool interactable = true;
  Ref<Graphic> targetGraphic;
  ColorBlock colors;

  bool IsInteractable() const;
  bool IsActive() const { return isActiveAndEnabled(); }
  SelectionState currentSelectionState() const;
  // The tint of the current state (times the multiplier, alpha kept).
  Color StateColor() const;
  bool IsPressed() const { return IsActive() && isPointerInside_ && isPointerDown_; }
  bool IsHighlighted() const { return IsActive() && isPointerInside_ && !isPointerDown_; }
  bool IsSelected() const { return hasSelection_; }
  RectTransform* rectTransform() const;
  // Makes this the event system's selected object.
  void Select();

  void OnPointerDown(PointerEventData& event) override;
  void OnPointerUp(PointerEventData& event) override;
  void OnPointerEnter(PointerEventData& event) override;
  void OnPointerExit(PointerEventData& event) override;
  void OnSelect() override { hasSelection_ = true; }
  void OnDeselect() override { hasSelection_ = false; }
  void OnDisable() override;

 private:
  bool isPointerInside_ = false;
  bool isPointerDown_ = false;
  bool hasSelection_ = false;
};

}  // namespace engine
