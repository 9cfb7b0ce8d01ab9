#pragma once
// Data binding: a table of named values with change notification. Producers
// set values by name; bound components (texts, switches, colours, members,
// reaction lists) are told when a name they watch changes and refresh.
//
//   DataBindingManager::Set("coins", engine::Value(2.5f));    // every bound refresher of "coins" runs
//   DataBindingManager::Get<bool>("AllowTappingControl");      // false until set to a bool
//
// Values are the engine's registry values (engine::Value), so members read
// through member paths and arguments of reaction lists go in and out as
// they are. A bound component resolves its names once, when it binds, to a
// slot (`Slot(name)`) whose address never changes; refreshing and setting
// through a slot look nothing up, and a value of the kind a slot already
// holds is replaced without allocating (strings within their capacity).
//
// The table is the current world's (a service).
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/reflect/value.h"

namespace Quillon::DataBinding {

class IBindable {
 public:
  virtual ~IBindable() = default;
  virtual void UpdateBindData() = 0;
};

// One name of the table: its value (none until set) and its bound refreshers.
class BindingSlot {
 public:
  const engine::Value& value() const { return value_; }
  bool hasValue() const { return hasValue_; }
  const std::string& name() const { return name_; }
  size_t BoundCount() const;

 private:
  friend class DataBindingManager;
  std::string name_;
  engine::Value value_;
  bool hasValue_ = false;
  std::vector<IBindable*> bound_;  // removed entries are null while a notification runs
  int depth_ = 0;
  bool dirty_ = false;
};

class DataBindingManager {
 public:
  // The stored value, or none.
  static const engine::Value& Get(std::string_view key);
  // The stored value when it is a T, else T's default (false, 0, 0.0, the
  // colour with all channels 0, ""): a value of another kind is not converted.
  template <class T>
  static T Get(std::string_view key) {
    return GetFrom<T>(Get(key));
  }
  template <class T>
  static T GetFrom(const engine::Value& value) {
    if (const T* held = value.TryGet<T>()) return *held;
    if constexpr (std::is_same_v<T, engine::Color>) return engine::Color{0, 0, 0, 0};
    else return T{};
  }
  // Stores the value (replacing any), then DataChanged(key).
  static void Set(std::string_view key, const engine::Value& value);
  static void Set(BindingSlot& slot, const engine::Value& value);
  // Stores a plain value in place (reusing the slot's storage), then DataChanged.
  template <class T>
  static void SetValue(BindingSlot& slot, const T& value) {
    slot.value_.Set(value);
    slot.hasValue_ = true;
    DataChanged(slot);
  }
  static bool ContainsKey(std::string_view key);
  // Adds the bindable's refresher to the name's notification; binding does
  // not call it. Unbind removes one such entry.
  static void Bind(std::string_view key, IBindable& bindable);
  static void Unbind(std::string_view key, IBindable& bindable);
  static void Bind(BindingSlot& slot, IBindable& bindable);
  static void Unbind(BindingSlot& slot, IBindable& bindable);
  // Makes sure the name has a notification entry, then calls every bound
  // refresher of it, in binding order.
  static void DataChanged(std::string_view key);
  static void DataChanged(BindingSlot& slot);

  // The slot of a name, made empty when absent; it lives as long as the world.
  static BindingSlot& Slot(std::string_view key);
  // The slot when the name has one, else null (makes nothing).
  static BindingSlot* FindSlot(std::string_view key);
};

}  // namespace Quillon::DataBinding
