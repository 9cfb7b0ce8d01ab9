/*
 * Looks up the CanvasGroup once on state entry and hands the animator three setters that write
 * curve values into it.
 */
#include "engine/animation/canvas_group_curves.h"

#include "engine/animation/animator.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas_group.h"

namespace engine {

void CanvasGroupCurves::OnStateEnter(Animator& animator, const AnimatorStateInfo&) {
  Ref<CanvasGroup> group(animator.gameObject().GetComponent<CanvasGroup>());
  if (!group) return;
  // The setters outlive this call, so they hold a Ref and ask it again on each write; a null
  // answer skips the write.
  animator.BindProperty("alpha", [group](float v) {
    if (CanvasGroup* g = group.get()) g->alpha = v;
  });
  animator.BindProperty("interactable", [group](float v) {
    if (CanvasGroup* g = group.get()) g->interactable = v >= 0.5f;
  });
  animator.BindProperty("blocksRaycasts", [group](float v) {
    if (CanvasGroup* g = group.get()) g->blocksRaycasts = v >= 0.5f;
  });
}

}  // namespace engine

REFLECT_TYPE(engine::CanvasGroupCurves, engine::StateBehaviour) {}
