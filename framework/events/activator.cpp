/*
 * Turns events into show and hide calls on a panel. Awake initializes each handler with a
 * callback; a raise then reaches SetActive or SetInActive, which look for a boolean in the value
 * and end in Show or HideIfActive. OnDestroy takes the handlers out of the registry again.
 */
#include "framework/events/activator.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"

namespace Quillon::Events {
namespace {

// The boolean a raise carried, or none.
const bool* BoolOf(const engine::Value& value) {
  // The pointer lets callers tell a missing boolean from a false one; it points into value and
  // must not outlive it.
  return value.kind() == engine::ValueKind::Bool ? &value.Get<bool>() : nullptr;
}

}  // namespace

void Activator::Awake() {
  DisplayBehaviour::Awake();
  // The callbacks hold this Ref and resolve it on each raise, so they do nothing when it yields no
  // activator.
  engine::Ref<Activator> self(this);
  for (EventHandlerBasic& handler : showHandlers)
    handler.Initialize(*this, {[self](const engine::Value& v) {
      if (Activator* a = self.get()) a->SetActive(v);
    }});
  for (EventHandlerBasic& handler : hideHandlers)
    handler.Initialize(*this, {[self](const engine::Value& v) {
      if (Activator* a = self.get()) a->SetInActive(v);
    }});
}

void Activator::OnDestroy() {
  for (EventHandlerBasic& handler : showHandlers) handler.Destroy();
  for (EventHandlerBasic& handler : hideHandlers) handler.Destroy();
  // Mirrors Awake: the base is set up first and torn down last.
  DisplayBehaviour::OnDestroy();
}

void Activator::SetActive(const engine::Value& value) {
  const bool* flag = BoolOf(value);
  // An Int 0 is no boolean, so flag is null and show is true; only a Bool false gives false.
  const bool show = !flag || *flag;
  if (debug)
    engine::Log::Info("Setting " + gameObject().GetName() + " active = " + (show ? "True" : "False"));
  if (show) Show();
  else HideIfActive();
}

void Activator::SetInActive(const engine::Value& value) {
  const bool* flag = BoolOf(value);
  const bool hide = !flag || *flag;
  // The message states the resulting active state, hence True and False are swapped against
  // SetActive.
  if (debug)
    engine::Log::Info("Setting " + gameObject().GetName() + " active = " + (hide ? "False" : "True"));
  if (hide) HideIfActive();
  else Show();
}

}  // namespace Quillon::Events

using Quillon::Events::Activator;
REFLECT_TYPE(Activator, Quillon::DisplayBehaviour) {
  type.Field("showHandlers", &Activator::showHandlers);
  type.Field("hideHandlers", &Activator::hideHandlers);
  type.Operation<&Activator::SetActive>("SetActive");
  type.Operation<&Activator::SetInActive>("SetInActive");
}
