/*
 * Connects scene objects to context managers. ContextEvents and ContextIdentification subscribe to
 * a manager's change list and respond by invoking reactions or by taking over the context's
 * entity. NodeSelector works the other way: a trigger contact picks a target, Update moves towards
 * it and, after a delay, writes its key into the display context, and SelectCurrent copies that
 * context into the selection context. Subscriptions capture `this`, so OnDestroy has to remove
 * them while the manager still exists.
 */
#include "framework/core/context_components.h"

#include <glm/glm.hpp>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/reflect/type_builder.h"
#include "engine/time/time.h"
#include "engine/world/world.h"
#include "framework/core/initializer.h"

namespace Quillon::Context {

// --- ContextEvents ------------------------------------------------------------

void ContextEvents::Start() {
  if (ContextManager* manager = contextManager.get()) {
    token_ = manager->onContextChanged().Subscribe([this] { CheckContext(); });
    subscribed_ = true;
  }
}

void ContextEvents::OnDestroy() {
  // The manager may be gone before this component; its callback list went with it, so there is
  // nothing left to unsubscribe from.
  if (ContextManager* manager = contextManager.get(); manager && subscribed_)
    manager->onContextChanged().Unsubscribe(token_);
}

void ContextEvents::CheckContext() {
  ContextManager* manager = contextManager.get();
  // While disabled, inContext_ keeps its last value and no reaction runs, even though the
  // subscription stays in place.
  if (!manager || !isActiveAndEnabled()) return;
  AnyValue mine;
  try {
    mine = contextObject.Value();
  } catch (const std::exception& e) {
    // After a failed read the check goes on with `mine` as it was default-constructed.
    engine::Log::Warning(gameObject().GetName() + ": the context object cannot be read: " + e.what());
  }
  const bool matches = SameContext(mine, manager->Context());
  // inContext_ makes the reactions fire on transitions only: a second change notice with the same
  // outcome invokes nothing. The flag is set before Invoke, so a reaction that calls CheckContext
  // again does not select twice.
  if (matches && !inContext_) {
    inContext_ = true;
    onSelected.Invoke();
    if (debug) engine::Log::Info(gameObject().GetName() + " selected and is in context");
  } else if (!matches && inContext_) {
    inContext_ = false;
    onDeselected.Invoke();
  }
}

// --- ContextIdentification ----------------------------------------------------

void ContextIdentification::OnEnable() {
  // Runs before the base class's OnEnable, so that one already finds the key taken from the
  // context.
  if (initializeOnEnable) UpdateID();
  // OnEnable can run many times, but OnDisable keeps the subscription; without the flag each
  // enabling would add another callback and overwrite the only token.
  if (ContextManager* manager = context.get(); manager && !subscribed_) {
    token_ = manager->onContextChanged().Subscribe([this] { UpdateID(); });
    subscribed_ = true;
  }
  Identification::OnEnable();
}

void ContextIdentification::OnDisable() { Identification::OnDisable(); }

void ContextIdentification::OnDestroy() {
  if (ContextManager* manager = context.get(); manager && subscribed_)
    manager->onContextChanged().Unsubscribe(token_);
}

void ContextIdentification::UpdateID() {
  ContextManager* manager = context.get();
  // Notices still arrive while the object is inactive and are ignored here. A context of none
  // leaves the previous key in place.
  if (!manager || !gameObject().activeInHierarchy() || IsNone(manager->Context())) return;
  // GetContextObject yields null when neither the context nor its fallback is an Entity, and that
  // null is passed to SetKey. The key must be set before the loop, since the components rebuild
  // from it.
  SetKey(manager->GetContextObject<Entity>());
  for (engine::Component* component : gameObject().GetComponentsInChildren<engine::Component>(true))
    if (auto* initializable = dynamic_cast<IInitializable*>(component)) initializable->Initialize();
}

// --- NodeSelector -------------------------------------------------------------

void NodeSelector::Update() {
  if (engine::World::Current().input().pointer().held) {
    // Holding the pointer suspends both the snapping and the delay, so the full contextDelay has
    // to pass after release.
    timer = 0;
    return;
  }
  const float delta = engine::Time::DeltaTime();
  if (Identification* target = targetingNode.get()) {
    engine::Transform& self = transform();
    // Moves a share of the remaining distance each frame: with snapSpeed 5 and a 0.02 s frame, t
    // is 0.1. The clamp stops a frame longer than 0.2 s from overshooting the target.
    const float t = glm::clamp(delta * snapSpeed, 0.0f, 1.0f);
    self.SetPosition(glm::mix(self.position(), target->transform().position(), t));
  }
  if (currentNode_.get() != targetingNode.get()) {
    timer += delta;
    if (timer > contextDelay) {
      currentNode_ = targetingNode;
      if (ContextManager* display = displayContext.get()) {
        // The target may have vanished during the delay, in which case a null object is displayed.
        Identification* node = currentNode_.get();
        display->Set(ObjectRef(node ? node->GetKey() : nullptr));
      }
    }
  }
}

void NodeSelector::OnTriggerEnter(engine::Collider& other) {
  if (!other.CompareTag(nodeTag)) return;
  // A tagged collider without an Identification leaves the current target as it is.
  if (auto* identification = other.GetComponent<Identification>())
    targetingNode = engine::Ref<Identification>(identification);
}

void NodeSelector::SelectCurrent() {
  ContextManager* selection = selectionContext.get();
  ContextManager* display = displayContext.get();
  // Context() may answer with the display manager's default, and that value is then set explicitly
  // on the selection.
  if (selection && display) selection->Set(display->Context());
}

}  // namespace Quillon::Context

using Quillon::Context::ContextEvents;
using Quillon::Context::ContextIdentification;
using Quillon::Context::NodeSelector;
REFLECT_TYPE(ContextEvents, engine::Component) {
  type.Field("contextManager", &ContextEvents::contextManager);
  type.Field("contextObject", &ContextEvents::contextObject);
  type.Field("debug", &ContextEvents::debug);
  type.Field("onSelected", &ContextEvents::onSelected);
  type.Field("onDeselected", &ContextEvents::onDeselected);
  type.ReadOnly("InContext", [](const ContextEvents& c) { return c.InContext(); });
  type.Operation("CheckContext", [](ContextEvents& c) { c.CheckContext(); });
}
REFLECT_TYPE(ContextIdentification, Quillon::Identification) {
  type.Field("initializeOnEnable", &ContextIdentification::initializeOnEnable);
  type.Field("context", &ContextIdentification::context);
  type.Operation("UpdateID", [](ContextIdentification& c) { c.UpdateID(); });
}
REFLECT_TYPE(NodeSelector, engine::Component) {
  type.Field("displayContext", &NodeSelector::displayContext);
  type.Field("selectionContext", &NodeSelector::selectionContext);
  type.Field("snapSpeed", &NodeSelector::snapSpeed);
  type.Field("contextDelay", &NodeSelector::contextDelay);
  type.Field("nodeTag", &NodeSelector::nodeTag);
  type.Field("targetingNode", &NodeSelector::targetingNode);
  type.Operation("SelectCurrent", [](NodeSelector& n) { n.SelectCurrent(); });
}
