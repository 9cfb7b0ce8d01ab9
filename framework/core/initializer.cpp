/*
 * Gathers IInitializable receivers and initialises them at the moment initializeMethod selects.
 * Awake, Start and OnEnable each test for their own value, so at most one of them acts, and None
 * leaves it to explicit calls. Initialize rebuilds the receiver list on every call, from the
 * object's hierarchy or from the authored references by way of Convert, and then walks it.
 */
#include "framework/core/initializer.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"

namespace Quillon {

void Initializer::Awake() {
  if (initializeMethod == InitializeMethod::Create) Initialize();
}
void Initializer::Start() {
  if (initializeMethod == InitializeMethod::Start) Initialize();
}
void Initializer::OnEnable() {
  if (initializeMethod == InitializeMethod::Enable) Initialize();
}

IInitializable* Initializer::Convert(engine::Object& entry) const {
  if (auto* direct = dynamic_cast<IInitializable*>(&entry)) return direct;
  engine::SceneObject* object = dynamic_cast<engine::SceneObject*>(&entry);
  // A component that is not a receiver itself stands for its whole object, so a sibling may be
  // chosen; the first match in component order wins.
  if (auto* component = dynamic_cast<engine::Component*>(&entry)) object = &component->gameObject();
  if (!object) return nullptr;
  for (size_t i = 0; i < object->componentCount(); ++i)
    if (auto* found = dynamic_cast<IInitializable*>(&object->GetComponentAt(i))) return found;
  return nullptr;
}

void Initializer::Initialize() {
  // With the Enable method this runs repeatedly; without the clear, receivers would pile up.
  receivers.clear();
  if (findReceiversOnInitialize) {
    // This component is left out because its Initialized is always false, so finding itself would
    // recurse without end.
    for (engine::Component* c : gameObject().GetComponentsInChildren<engine::Component>(true))
      if (auto* receiver = dynamic_cast<IInitializable*>(c); receiver && receiver != this)
        receivers.push_back(receiver);
  } else {
    for (auto& entry : receiverObjects) {
      engine::Object* object = entry.get();
      IInitializable* receiver = object ? Convert(*object) : nullptr;
      if (object && !receiver) {
        engine::Log::Error("Cannot convert" + object->GetName() + " to IInitializable");
        // Emptying the reference means the error is logged once, not at each later run.
        entry = nullptr;
      }
      receivers.push_back(receiver);
    }
  }
  for (IInitializable* receiver : receivers)
    if (receiver && (forceReceiverInitialization || !receiver->Initialized())) receiver->Initialize();
}

}  // namespace Quillon

// Registered for authored scenes and reaction lists.
using Quillon::Initializer;

REFLECT_TYPE(Initializer, engine::Component) {
  type.Field("forceReceiverInitialization", &Initializer::forceReceiverInitialization);
  type.Field("findReceiversOnInitialize", &Initializer::findReceiversOnInitialize);
  type.Field("initializeMethod", &Initializer::initializeMethod);
  type.Field("receiverObjects", &Initializer::receiverObjects);
  type.Operation("Initialize", &Initializer::Initialize);
}
