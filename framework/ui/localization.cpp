/*
 * Holds the translated texts of each language and decides which language is current. Lookups
 * through the statics go to the table cached in the world's LanguageState, which is found by name
 * among the registered keys when first needed. A language change saves the name, replaces the
 * cached table and then notifies the listeners, which read their texts again through the same
 * statics.
 */
#include "framework/ui/localization.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/platform/system_language.h"
#include "engine/reflect/type_builder.h"
#include "engine/world/world.h"
#include "framework/persistence/persistent_data.h"

namespace Quillon::Localization {
namespace {

// The current language of a world and its change notification.
struct LanguageState {
  // Empty until Current() finds a table, or when SetLanguage found none of that name.
  engine::Ref<Localization> current;
  engine::CallbackList<> onLanguageChanged;
};

LanguageState& State() { return engine::World::Current().Service<LanguageState>(); }

// The first registered table with this name, optionally only active ones.
Localization* FindTable(std::string_view name, bool activeOnly) {
  for (Key* key : Key::AllKeys())
    if (auto* table = dynamic_cast<Localization*>(key); table && table->GetName() == name)
      if (!activeOnly || table->active) return table;
  return nullptr;
}

}  // namespace

// A later duplicate wins: keys a, b, a with values 1, 2, 3 give a = 3 and b = 2.
void Localization::OnAfterDeserialize() {
  localizedStrings.clear();
  const size_t pairs = std::min(_keys.size(), _values.size());
  for (size_t i = 0; i < pairs; ++i) localizedStrings.insert_or_assign(_keys[i], _values[i]);
}

// The lists come back sorted by identifier and without duplicates, whatever order they were
// authored in.
void Localization::OnBeforeSerialize() {
  _keys.clear();
  _values.clear();
  for (const auto& [id, text] : localizedStrings) {
    _keys.push_back(id);
    _values.push_back(text);
  }
}

bool Localization::OnFieldsWritten(std::string& /*field*/, std::string& message) {
  // The name is checked before the rebuild, so a rejected table keeps its former localizedStrings.
  if (!engine::IsKnownLanguage(GetName())) {
    message = "'" + GetName() + "' is not a language name (a table is named after its language in English)";
    return false;
  }
  OnAfterDeserialize();
  return true;
}

const std::string* Localization::Find(std::string_view id) const {
  auto it = localizedStrings.find(id);
  return it == localizedStrings.end() ? nullptr : &it->second;
}

std::string Localization::GetLocalizedString(std::string_view id,
                                             std::optional<std::string_view> defaultString) {
  if (const std::string* text = Find(id)) return *text;
  if (defaultString) return std::string(*defaultString);
  // The insertion succeeds only the first time, which keeps a text that is read repeatedly from
  // flooding the log. The set belongs to the table, so another language reports the same
  // identifier again.
  if (reportedMissing_.insert(std::string(id)).second)
    engine::Log::Warning("Missing text '" + std::string(id) + "' in " + GetName());
  return std::string(id);
}

std::string Localization::GetLocalizedString(std::string_view id,
                                             std::optional<std::string_view> defaultString,
                                             std::initializer_list<Formatting::Arg> args) {
  std::string pattern = GetLocalizedString(id, defaultString);
  std::string filled;
  // Filled into a separate string, so that a failure returns the whole pattern and not a partly
  // filled text.
  if (!Formatting::AppendComposite(filled, pattern, args)) return pattern;
  return filled;
}

Localization* Localization::Current() {
  LanguageState& state = State();
  // A failed lookup is not remembered, so a table registered later is found by a later call.
  if (!state.current) state.current = engine::Ref<Localization>(FindTable(CurrentLanguage(), true));
  return state.current.get();
}

std::string Localization::CurrentLanguage() {
  // A saved choice is returned without looking for its table, so Current() can still be null.
  if (PersistentData::HasKey(PREFS_KEY)) return PersistentData::GetString(PREFS_KEY);
  const std::string& device = engine::World::Current().platform().systemLanguage;
  // A device set to French with no active French table gets English.
  if (FindTable(device, true)) return device;
  return std::string(kDefaultLanguage);
}

void Localization::SetLanguage(std::string_view language) {
  if (language == CurrentLanguage()) return;
  PersistentData::SetString(PREFS_KEY, language);
  // Replaced before the notification, because listeners translate through Current() while it runs.
  State().current = engine::Ref<Localization>(FindTable(language, false));
  State().onLanguageChanged.Invoke();
}

std::optional<std::string> Localization::Get(std::string_view id,
                                             std::optional<std::string_view> defaultString) {
  Localization* current = Current();
  // No current table gives nullopt, whereas a table that lacks the identifier still answers with
  // the default or the identifier.
  if (!current) return std::nullopt;
  return current->GetLocalizedString(id, defaultString);
}

std::optional<std::string> Localization::Get(std::string_view id,
                                             std::optional<std::string_view> defaultString,
                                             std::initializer_list<Formatting::Arg> args) {
  Localization* current = Current();
  if (!current) return std::nullopt;
  return current->GetLocalizedString(id, defaultString, args);
}

bool Localization::ContainsID(std::string_view id) {
  Localization* current = Current();
  return current && current->ContainsKey(id);
}

void Localization::Init() {
  Key::InvokeOnKeysReady([] { State().onLanguageChanged.Invoke(); });
}

engine::CallbackList<>& Localization::OnLanguageChanged() { return State().onLanguageChanged; }

}  // namespace Quillon::Localization

using Quillon::Localization::Localization;
REFLECT_TYPE(Localization, Quillon::Key) {
  type.Field("active", &Localization::active);
  type.Field("displayName", &Localization::displayName);
  type.Field("_keys", &Localization::_keys);
  type.Field("_values", &Localization::_values);
  type.Operation("SetLanguage", [](Localization& l) { Localization::SetLanguage(l.GetName()); });
}
