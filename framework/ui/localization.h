#pragma once
// Language tables. Each language is a Localization key whose asset name is
// the language's English name ("English", "German", ...) and which maps text
// identifiers to translated texts. One language is current: the one the
// player chose (saved under "SelectedLanguage"), else the device's language
// when an active table has its name, else English.
//
//   Localization::Get("menu.play");                   // "Play", "Spielen", ...
//   Localization::Get("level.title", std::nullopt, {Formatting::Arg(3)});  // "Level 3"
//   Localization::SetLanguage("German");              // saved; OnLanguageChanged raised
//
// The current language and the change notification belong to the current
// world (a service); `Localization::...` statics are its facade.
//
// Authored as { "type": "Quillon::Localization::Localization", "name": "German",
//   "fields": { "id": 9002, "displayName": "Deutsch", "_keys": [...], "_values": [...] } }:
// the table is the first min(len(_keys), len(_values)) pairs. A table whose
// name is no language the device can report fails its document.
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/callback_list.h"
#include "framework/core/key.h"
#include "framework/format/format.h"

namespace Quillon::Localization {

class Localization : public Key {
 public:
  static constexpr std::string_view PREFS_KEY = "SelectedLanguage";
  static constexpr std::string_view kDefaultLanguage = "English";

  bool active = true;       // offered to the player
  std::string displayName;  // shown in the language list
  std::vector<std::string> _keys;
  std::vector<std::string> _values;
  // The table, sorted by identifier; rebuilt from _keys/_values when loaded.
  std::map<std::string, std::string, std::less<>> localizedStrings;

  using Key::Key;

  // Rebuilds the table from the stored lists / refills the lists from it.
  void OnAfterDeserialize();
  void OnBeforeSerialize();
  bool OnFieldsWritten(std::string& field, std::string& message) override;

  // The table's text for `id`; else `defaultString` when given; else `id`
  // itself, and a warning "Missing text '<id>' in <language>" logged once
  // per identifier.
  std::string GetLocalizedString(std::string_view id, std::optional<std::string_view> defaultString = {});
  // The same with the numbered placeholders ({0}, {1}, ...) filled.
  std::string GetLocalizedString(std::string_view id, std::optional<std::string_view> defaultString,
                                 std::initializer_list<Formatting::Arg> args);
  bool ContainsKey(std::string_view id) const { return localizedStrings.find(id) != localizedStrings.end(); }
  // The table's text, without fallback (null when absent).
  const std::string* Find(std::string_view id) const;

  // --- The current language (the current world's) ---------------------------
  // The first registered active table named CurrentLanguage(), once chosen.
  static Localization* Current();
  // The saved choice, else the device's language when an active table has
  // its name, else "English".
  static std::string CurrentLanguage();
  // Saves the choice, makes the first table of that name current (active or
  // not) and raises OnLanguageChanged; nothing when it is the current one.
  static void SetLanguage(std::string_view language);
  // GetLocalizedString of the current language; none without one.
  static std::optional<std::string> Get(std::string_view id,
                                        std::optional<std::string_view> defaultString = {});
  static std::optional<std::string> Get(std::string_view id, std::optional<std::string_view> defaultString,
                                        std::initializer_list<Formatting::Arg> args);
  static bool ContainsID(std::string_view id);
  // Once every key is ready, raises OnLanguageChanged so that every text
  // translates itself with the loaded tables.
  static void Init();
  static engine::CallbackList<>& OnLanguageChanged();

 private:
  std::set<std::string, std::less<>> reportedMissing_;
};

}  // namespace Quillon::Localization
