/*
 * Makes state behaviours by type name through the global type registry; the registration check
 * makes one and drops it.
 */
#include "engine/animation/state_behaviour.h"

#include "engine/reflect/type_builder.h"

namespace engine {

bool IsStateBehaviourRegistered(std::string_view name) { return CreateStateBehaviour(name) != nullptr; }

std::shared_ptr<StateBehaviour> CreateStateBehaviour(std::string_view name, std::string* error) {
  const TypeRegistry& types = TypeRegistry::Global();
  std::string why;
  TypeRegistry::MadeRecord made = types.MakeRecord(name, *types.Find<StateBehaviour>(), why);
  if (!made.record) {
    if (error) *error = why;
    return nullptr;
  }
  // The result shares ownership of the whole record but points at its StateBehaviour part, which
  // may lie at another address.
  return std::shared_ptr<StateBehaviour>(std::move(made.record), static_cast<StateBehaviour*>(made.asBase));
}

}  // namespace engine

// The base of every behaviour type documents name; it has no fields.
REFLECT_RECORD(engine::StateBehaviour) {}
