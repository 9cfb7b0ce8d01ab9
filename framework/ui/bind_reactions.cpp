/*
 * Runs a list of reactions with the value of a slot, at the moment triggerMethod selects or when
 * InvokeWithBindData is called. The component does not register on the slot, so a change of the
 * value alone triggers nothing. Types are checked twice: Initialize compares the declared kinds
 * and only logs, while Invoke tests the actual value and throws.
 */
#include "framework/ui/bind_reactions.h"

#include <stdexcept>

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"

namespace Quillon::DataBinding {

void BindEventHandler::Initialize() {
  if (parameterType == VariableType::None) return;
  const engine::ValueKind kind = KindOf(parameterType);
  // Only entries that receive the passed value matter here; those with another kind of argument,
  // or that accept any kind, are skipped.
  for (const engine::ReactionEntry& entry : eventHandler.entries())
    if (entry.argument == engine::ReactionArgument::Passed && entry.passed != kind &&
        entry.passed != engine::ValueKind::Any)
      engine::Log::Error("The reaction '" + entry.operation + "' does not take a " +
                         VariableTypeName(parameterType));
}

void BindEventHandler::Invoke(const engine::Value& value) const {
  // Both tests come before the list is run, so on a mismatch no reaction runs at all.
  if (parameterType == VariableType::None) throw std::logic_error("Variable type None is not supported");
  // The advanced event handler's type test.
  if (!ValueFits(parameterType, value))
    throw std::invalid_argument("Type mismatch between selected parameter type " +
                                VariableTypeName(parameterType) + " and given value type " +
                                ValueTypeName(value));
  eventHandler.Invoke(value);
}

void BindReactions::Awake() {
  slot_ = &DataBindingManager::Slot(key);
  // Done before the possible invocation below, so a mismatched reaction is logged before it is
  // run.
  bindEvent.Initialize();
  if (triggerMethod == InitializeMethod::Create) InvokeWithBindData();
}

void BindReactions::Start() {
  if (triggerMethod == InitializeMethod::Start) InvokeWithBindData();
}

void BindReactions::OnEnable() {
  // Unlike the other two moments, this one comes again each time the component is enabled.
  if (triggerMethod == InitializeMethod::Enable) InvokeWithBindData();
}

void BindReactions::InvokeWithBindData() {
  // Covers a call that arrives before Awake; the slot found is kept for later calls.
  if (!slot_) slot_ = &DataBindingManager::Slot(key);
  bindEvent.Invoke(slot_->value());
}

}  // namespace Quillon::DataBinding

using Quillon::DataBinding::BindEventHandler;
using Quillon::DataBinding::BindReactions;
REFLECT_RECORD(BindEventHandler) {
  type.Field("parameterType", &BindEventHandler::parameterType);
  type.Field("eventHandler", &BindEventHandler::eventHandler);
}
REFLECT_TYPE(BindReactions, engine::Component) {
  type.Field("key", &BindReactions::key);
  type.Field("triggerMethod", &BindReactions::triggerMethod);
  type.Field("bindEvent", &BindReactions::bindEvent);
  type.Operation("InvokeWithBindData", [](BindReactions& b) { b.InvokeWithBindData(); });
}
