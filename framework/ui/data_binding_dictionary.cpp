/*
 * Feeds a dictionary's authored entries into the data-binding table, and forwards later writes to
 * it. Both routes convert through ToBoundValue and end in DataBindingManager::Set, which notifies
 * the bound components.
 */
#include "framework/ui/data_binding_dictionary.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "framework/ui/data_binding_manager.h"

namespace Quillon::DataBinding {

// The type is chosen at compile time, one branch per alternative of the variant.
std::optional<engine::Value> ToBoundValue(const AnyValue& value) {
  return std::visit(
      [](const auto& held) -> std::optional<engine::Value> {
        using T = std::decay_t<decltype(held)>;
        // None is a valid result, an empty Value, and differs from nullopt, which means the type
        // cannot be bound.
        if constexpr (std::is_same_v<T, std::monostate>) {
          return engine::Value();
        } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int32_t> ||
                             std::is_same_v<T, float> || std::is_same_v<T, double> ||
                             std::is_same_v<T, std::string> || std::is_same_v<T, engine::Vector2> ||
                             std::is_same_v<T, engine::Vector3> || std::is_same_v<T, engine::Vector4> ||
                             std::is_same_v<T, engine::Vector2Int> || std::is_same_v<T, engine::Vector3Int> ||
                             std::is_same_v<T, engine::Quaternion> || std::is_same_v<T, engine::Color>) {
          return engine::Value(held);
        } else if constexpr (std::is_same_v<T, ObjectRef>) {
          return engine::Value(engine::Ref<engine::Object>(held));
        } else if constexpr (std::is_same_v<T, KeyField>) {
          // The key is bound as a plain engine object, through its base class pointer.
          return engine::Value(static_cast<const engine::Object*>(KeyOf(held)));
        } else {
          return std::nullopt;
        }
      },
      value);
}

void DataBindingDictionary::Initialize() {
  Key::Initialize();  // clears the name cache
  for (const Information& entry : data) {
    // `data` gives the order and `dictionary` the value, so an entry missing from the lookup is
    // skipped.
    auto it = dictionary->find(entry.key);
    if (it == dictionary->end()) continue;
    if (std::optional<engine::Value> bound = ToBoundValue(it->second))
      DataBindingManager::Set(entry.key, *bound);
    else
      engine::Log::Warning(GetName() + ": the value of " + entry.key + " (" + TypeNameOf(it->second) +
                           ") cannot be bound");
  }
}

void DataBindingDictionary::Set(std::string_view key, const AnyValue& value) {
  // The dictionary is written before the table, so a component refreshed by the table's
  // notification already reads the new value from both. A value that cannot be bound stays in the
  // dictionary alone.
  DataDictionary::Set(key, value);
  if (std::optional<engine::Value> bound = ToBoundValue(value)) DataBindingManager::Set(key, *bound);
}

}  // namespace Quillon::DataBinding

using Quillon::DataBinding::DataBindingDictionary;
REFLECT_TYPE(DataBindingDictionary, Quillon::DataDictionary) {}
