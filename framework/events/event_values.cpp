/*
 * Converts between the framework's value box and engine event arguments by visiting the held
 * alternative and choosing the conversion at compile time. Plain values pass through unchanged,
 * while object references and keys change their wrapper. What has no counterpart becomes an empty
 * value, which a raise treats as no argument.
 */
#include "framework/events/event_values.h"

#include "engine/core/type_name.h"

namespace Quillon::Events {

engine::Value ToValue(const AnyValue& value) {
  // An int32_t 5 becomes Value(5) and comes back as int32_t 5 through ToAnyValue. A list comes out
  // as none, so an event machine passing it on raises without argument.
  return std::visit(
      [](const auto& v) -> engine::Value {
        using T = std::decay_t<decltype(v)>;
        // The decayed type must match one of these exactly; a new alternative that is not named
        // here falls through to the empty result.
        if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int32_t> || std::is_same_v<T, float> ||
                      std::is_same_v<T, double> || std::is_same_v<T, std::string> ||
                      std::is_same_v<T, engine::Vector2> || std::is_same_v<T, engine::Vector3> ||
                      std::is_same_v<T, engine::Vector4> || std::is_same_v<T, engine::Vector2Int> ||
                      std::is_same_v<T, engine::Vector3Int> || std::is_same_v<T, engine::Quaternion> ||
                      std::is_same_v<T, engine::Color> || std::is_same_v<T, engine::AnimationCurve>) {
          return engine::Value(v);
        } else if constexpr (std::is_same_v<T, ObjectRef>) {
          return engine::Value(engine::Ref<engine::Object>(v));
        } else if constexpr (std::is_same_v<T, KeyField>) {
          return engine::Value(engine::KeyRef{v.keyID});
        } else {
          return engine::Value();  // lists and records have no event form
        }
      },
      value);
}

AnyValue ToAnyValue(const engine::Value& value) {
  return std::visit(
      [](const auto& v) -> AnyValue {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, engine::Ref<engine::Object>>) {
          return ObjectRef(v);
        } else if constexpr (std::is_same_v<T, engine::KeyRef>) {
          // Only the id crosses over, as in the other direction.
          KeyField field;
          field.keyID = v.id;
          return field;
        } else if constexpr (std::is_same_v<T, engine::ValueArray> || std::is_same_v<T, std::monostate>) {
          return std::monostate{};
        } else {
          return v;
        }
      },
      value.storage());
}

}  // namespace Quillon::Events
