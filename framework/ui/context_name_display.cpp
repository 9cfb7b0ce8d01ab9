/*
 * Keeps text components in step with a context manager's current context. Awake finds the targets
 * and subscribes; after that each context change, and each enabling, runs SetContextName, which
 * works out a name and hands it to SetName to write and pass on. OnDestroy ends the subscription.
 */
#include "framework/ui/context_name_display.h"

#include <stdexcept>

#include "engine/reflect/type_builder.h"
#include "framework/core/entity.h"

namespace Quillon::Context {

void ContextNameDisplay::Awake() {
  std::vector<engine::Text*> texts = gameObject().GetComponents<engine::Text>();
  // The two texts are told apart only by their order on the object; a third or later one is
  // ignored.
  if (!texts.empty()) text_ = engine::Ref<engine::Text>(texts[0]);
  if (texts.size() > 1) richText_ = engine::Ref<engine::Text>(texts[1]);
  inputField_ = engine::Ref<engine::InputField>(GetComponent<engine::InputField>());
  if (ContextManager* manager = context.get()) {
    // The callback holds a bare `this`, so it must be unsubscribed before the component goes.
    token_ = manager->onContextChanged().Subscribe([this] { SetContextName(); });
    subscribed_ = true;
  }
}

void ContextNameDisplay::OnDestroy() {
  // `subscribed_` is needed because the manager may have been absent in Awake, leaving a token
  // that belongs to no subscription.
  if (ContextManager* manager = context.get(); manager && subscribed_)
    manager->onContextChanged().Unsubscribe(token_);
}

void ContextNameDisplay::SetContextName() {
  ContextManager* manager = context.get();
  if (!manager) return;
  const AnyValue current = manager->Context();
  // Returning here leaves the previous name on screen.
  if (IsNone(current)) return;
  // Entities are tried first so that they show their display name, not their object name.
  if (auto* entity = dynamic_cast<Entity*>(ObjectOf(current))) SetName(entity->Name());
  else if (engine::Object* object = ObjectOf(current)) SetName(object->GetName());
}

void ContextNameDisplay::SetName(const std::string& value) {
  SetValue = value;
  if (engine::Text* t = text_.get()) t->SetText(value);
  if (engine::Text* t = richText_.get()) t->SetText(value);
  if (engine::InputField* f = inputField_.get()) f->SetText(value);
  InvokeOnSetDisplay(value);
}

std::string ContextNameDisplay::TextValue() const {
  if (engine::Text* t = text_.get()) return t->text;
  if (engine::Text* t = richText_.get()) return t->text;
  if (engine::InputField* f = inputField_.get()) return f->text();
  throw std::runtime_error("No text component exists on " + gameObject().GetName());
}

}  // namespace Quillon::Context

using Quillon::Context::ContextNameDisplay;
REFLECT_TYPE(ContextNameDisplay, Quillon::UI::BaseDisplaySetter<std::string>) {
  type.Field("context", &ContextNameDisplay::context);
  type.ReadOnly("TextValue", [](const ContextNameDisplay& d) { return d.TextValue(); });
  type.Operation("SetContextName", [](ContextNameDisplay& d) { d.SetContextName(); });
  type.Operation("SetName", [](ContextNameDisplay& d, const std::string& v) { d.SetName(v); });
}
