#include "engine/ui/button.h"

#include "engine/reflect/type_builder.h"

namespace engine {

void Button::Press() {
  if (!IsActive() || !IsInteractable()) return;
  // The button may be destroyed by a reaction: the lists go on safely, but
  // nothing of this object is touched between them except through a Ref.
  Ref<Button> self(this);
  clickReactions.Invoke();
  if (Button* still = self.get()) still->onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData&) { Press(); }

}  // namespace engine

REFLECT_TYPE(engine::Button, engine::Selectable) {
  type.Field("onClick", &engine::Button::clickReactions);
  type.Operation("Press", &engine::Button::Press);
}
