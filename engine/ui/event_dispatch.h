#pragma once
// Delivery of pointer and selection events to the handler interfaces of
// pointer_events.h. Handlers may disable, destroy or add components and
// objects while they run: objects are held by Ref and re-checked, and an
// exception from one handler is logged and does not stop the others.
#include <exception>

#include "engine/scene/scene_object.h"
#include "engine/ui/pointer_events.h"

namespace engine::ui {

void ReportHandlerException(const Component& component, const char* what);

template <class H>
H* HandlerOn(Component& component) {
  if (!component.isActiveAndEnabled()) return nullptr;
  return dynamic_cast<H*>(&component);
}

template <class H>
bool HasHandler(const SceneObject& object) {
  for (size_t i = 0; i < object.componentCount(); ++i)
    if (HandlerOn<H>(object.GetComponentAt(i))) return true;
  return false;
}

// The nearest object, from `start` upwards, with an enabled handler H.
template <class H>
SceneObject* FindHandler(SceneObject* start) {
  for (SceneObject* o = start; o; o = o->parent())
    if (o->activeInHierarchy() && HasHandler<H>(*o)) return o;
  return nullptr;
}

// Calls `call(handler)` on every enabled H of `target`; answers whether any
// was called.
template <class H, class F>
bool Execute(const Ref<SceneObject>& target, F&& call) {
  bool handled = false;
  for (size_t i = 0;; ++i) {
    SceneObject* object = target.get();
    if (!object || !object->activeInHierarchy() || i >= object->componentCount()) break;
    Component& component = object->GetComponentAt(i);
    H* handler = HandlerOn<H>(component);
    if (!handler) continue;
    handled = true;
    try {
      call(*handler);
    } catch (const std::exception& e) {
      ReportHandlerException(component, e.what());
    } catch (...) {
      ReportHandlerException(component, "unknown exception");
    }
  }
  return handled;
}

// Execute on the nearest object from `start` upwards that has a handler;
// answers that object, or none.
template <class H, class F>
SceneObject* ExecuteHierarchy(SceneObject* start, F&& call) {
  SceneObject* target = FindHandler<H>(start);
  if (target) Execute<H>(Ref<SceneObject>(target), call);
  return target;
}

}  // namespace engine::ui
