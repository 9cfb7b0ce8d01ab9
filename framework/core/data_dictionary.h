#pragma once
// A key asset holding a named table of typed values: `data` is the authored,
// ordered list; `dictionary` the decoded table built from it when the stored
// form is loaded (repeated keys are made unique: speed, speed1, speed11, ...).
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/core/dynamic_value.h"
#include "framework/core/key.h"
#include "framework/values/serialize_errors.h"

namespace Quillon {

class DataDictionary : public Key {
 public:
  struct Information {
    std::string key;
    DynamicValue value;
  };
  using Map = std::unordered_map<std::string, AnyValue>;

  std::vector<Information> data;
  std::shared_ptr<Map> dictionary = std::make_shared<Map>();

  using Key::Key;

  virtual void OnBeforeSerialize() {}
  // Rebuilds `dictionary` from `data`, renaming repeated keys in `data` too.
  virtual void OnAfterDeserialize();
  // Authored data: the after-load step runs once the document's fields are written.
  bool OnFieldsWritten(std::string& field, std::string& message) override;

  size_t Count() const { return dictionary->size(); }
  // The keys of `data` in list order.
  std::vector<std::string> Keys() const;

  // `dictionary` becomes `set` itself (shared, not copied); `data` is rebuilt
  // from it, one record per entry.
  void Initialize(std::shared_ptr<Map> set);
  using Key::Initialize;

  bool ContainsKey(std::string_view key) const { return dictionary->count(std::string(key)) > 0; }
  // The type name of the value; empty when absent.
  std::string GetType(std::string_view key) const;
  // The value as a T (a stored none as none). A value of another type throws
  // Serialization::InvalidCastException; an absent key answers the default,
  // with the warning "<asset name> does not contain a value with key <key>"
  // when `debug` is set.
  template <class T>
  T Get(std::string_view key, T defaultValue) const {
    auto it = dictionary->find(std::string(key));
    if (it == dictionary->end()) {
      WarnMissing(key);
      return defaultValue;
    }
    if (std::optional<T> value = Unbox<T>(it->second)) return *value;
    throw Serialization::InvalidCastException("Unable to cast object of type " + TypeNameOf(it->second) +
                                              " to type " + TypeNameFor<T>());
  }
  // Updates the first record with this key in `data`, or appends one. The
  // table follows when the stored form is loaded again.
  virtual void Set(std::string_view key, const AnyValue& value);
  template <class T>
  void Set(std::string_view key, const T& value) {
    Set(key, Box(value));
  }
  void Remove(std::string_view key);
  bool UpdateKey(std::string_view oldKey, std::string_view newKey);
  // `key` with "1" appended while the table already has it.
  std::string CheckKey(std::string key) const;

 private:
  void WarnMissing(std::string_view key) const;
};

}  // namespace Quillon
