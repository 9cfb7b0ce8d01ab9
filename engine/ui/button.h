#pragma once
// A widget that reacts to a click: while it is active and interactable, a
// click (press and release over it, without a drag taking over) runs the
// authored `clickReactions`, then raises `onClick` for code.
#include "engine/reflect/reaction_list.h"
#include "engine/ui/selectable.h"
#include "engine/ui/widget_event.h"

namespace engine {

class Button : public ComponentOf<Button, Selectable>, public IPointerClickHandler {
 public:
  ReactionList clickReactions;
  WidgetEvent<> onClick;

  // Reacts as to a click when the button is active and interactable.
  void Press();
  void OnPointerClick(PointerEventData& event) override;
};

}  // namespace engine
