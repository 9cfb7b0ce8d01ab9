/*
 * Keeps keyed values in two forms: `data`, the ordered list of records, and `dictionary`, the map
 * used for look-up. OnAfterDeserialize rebuilds the map from the list, and Initialize the list
 * from a map. Set, Remove and UpdateKey change the list alone, so the map reflects them only after
 * the next rebuild.
 */
#include "framework/core/data_dictionary.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"

namespace Quillon {

void DataDictionary::OnAfterDeserialize() {
  // Must come before the loop: CheckKey tests against this map, so leftover entries would make
  // unchanged keys look like duplicates.
  dictionary->clear();
  for (Information& record : data) {
    // The unique key is written back to the record, so list and map agree. Records "hp", "hp",
    // "hp" become "hp", "hp1", "hp11".
    record.key = CheckKey(record.key);
    dictionary->emplace(record.key, record.value.Value());
  }
}

std::vector<std::string> DataDictionary::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(data.size());
  for (const Information& record : data) keys.push_back(record.key);
  return keys;
}

void DataDictionary::Initialize(std::shared_ptr<Map> set) {
  // The given map is shared, not copied, so a later rebuild clears and refills the caller's map as
  // well. Null gives a fresh empty map.
  dictionary = set ? std::move(set) : std::make_shared<Map>();
  data.clear();
  for (const auto& [key, value] : *dictionary) data.push_back({key, DynamicValue(value)});
}

std::string DataDictionary::GetType(std::string_view key) const {
  auto it = dictionary->find(std::string(key));
  // An unknown key gives an empty string.
  return it == dictionary->end() ? std::string() : TypeNameOf(it->second);
}

void DataDictionary::Set(std::string_view key, const AnyValue& value) {
  auto it = std::find_if(data.begin(), data.end(), [&](const Information& r) { return r.key == key; });
  if (it != data.end()) it->value = DynamicValue(value);
  else data.push_back({std::string(key), DynamicValue(value)});
}

void DataDictionary::Remove(std::string_view key) {
  auto it = std::find_if(data.begin(), data.end(), [&](const Information& r) { return r.key == key; });
  if (it != data.end()) data.erase(it);
}

bool DataDictionary::UpdateKey(std::string_view oldKey, std::string_view newKey) {
  auto it = std::find_if(data.begin(), data.end(), [&](const Information& r) { return r.key == oldKey; });
  if (it == data.end()) return false;
  // The new name is not compared with other records; if it is taken, the next rebuild renames
  // whichever record comes later in the list.
  it->key = std::string(newKey);
  return true;
}

std::string DataDictionary::CheckKey(std::string key) const {
  while (dictionary->count(key)) key += "1";
  return key;
}

void DataDictionary::WarnMissing(std::string_view key) const {
  if (debug) engine::Log::Warning(GetName() + " does not contain a value with key " + std::string(key));
}

}  // namespace Quillon

namespace Quillon {

bool DataDictionary::OnFieldsWritten(std::string& field, std::string& message) {
  // The rebuild goes through RunAfterLoad, whose result is returned together with whatever it puts
  // in `field` and `message`.
  return RunAfterLoad([this] { OnAfterDeserialize(); }, field, message);
}

}  // namespace Quillon

using Quillon::DataDictionary;
REFLECT_RECORD(DataDictionary::Information) {
  type.Field("key", &DataDictionary::Information::key);
  type.Field("value", &DataDictionary::Information::value);
}
REFLECT_TYPE(DataDictionary, Quillon::Key) {
  type.Field("data", &DataDictionary::data);
  type.Operation("Remove", [](DataDictionary& d, const std::string& key) { d.Remove(key); });
}
