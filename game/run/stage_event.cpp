/*
 * Passes each raised stage event to one listener list kept as a service of the current world. The
 * list is looked up on each call, so a subscription belongs to the world that was current when it
 * was made.
 */
#include "game/run/stage_event.h"

#include "engine/reflect/type_builder.h"
#include "engine/world/world.h"

namespace {
struct StageEventListeners {
  engine::CallbackList<StageEvent&> raised;
};
}  // namespace

void StageEvent::InvokeGlobal() { Raised().Invoke(*this); }

engine::CallbackList<StageEvent&>& StageEvent::Raised() {
  return engine::World::Current().Service<StageEventListeners>().raised;
}

REFLECT_TYPE(StageEvent, Quillon::Key) { type.Operation<&StageEvent::InvokeGlobal>("InvokeGlobal"); }
