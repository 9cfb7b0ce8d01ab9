/*
 * Two content rules that append to the caller's problem list and change nothing in the library.
 * Both first gather what exists across the whole library and then judge single documents against
 * it, so the order in which documents were loaded does not decide whether a problem is found. The
 * language rule compares tables with each other, then their texts with the fonts, then the keys of
 * fixed texts with the tables. The popup rule compares popup data with the panels found in object
 * trees. ForEachComponent supplies both with components, and with the path that the language rule
 * reports.
 */
#include "framework/ui/content_rules.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "engine/text/font.h"
#include "engine/text/font_library.h"
#include "engine/ui/utf8.h"
#include "framework/core/popup_data.h"
#include "framework/ui/localization.h"
#include "framework/ui/localized_text.h"
#include "framework/ui/popup.h"

namespace Quillon::UI {
namespace {

using engine::ContentLibrary;

// Calls `visit(component, path)` for every component of the document's
// objects, with the component's place in the document
// ("objects[0].children[1].components[2]").
template <class Visit>
void ForEachComponent(const ContentLibrary::LoadedDocument& document, Visit&& visit) {
  // The lambda receives itself as `self` because a lambda has no name by which to recurse. An
  // object's own components are visited before its children, depth first.
  auto walk = [&](auto&& self, engine::SceneObject& object, const std::string& path) -> void {
    std::vector<engine::Component*> components = object.GetComponents<engine::Component>();
    for (size_t i = 0; i < components.size(); ++i)
      visit(*components[i], path + ".components[" + std::to_string(i) + "]");
    for (size_t i = 0; i < object.childCount(); ++i)
      self(self, object.GetChild(i), path + ".children[" + std::to_string(i) + "]");
  };
  engine::SceneObject* objects = document.objects.get();
  if (!objects) return;
  // Outside a scene the loaded object is itself the root, giving paths such as
  // "root.children[0].components[1]". In a scene the top object only holds the scene's objects:
  // its own components are not visited and its children are numbered as "objects[i]".
  if (!document.scene) return walk(walk, *objects, "root");
  for (size_t i = 0; i < objects->childCount(); ++i)
    walk(walk, objects->GetChild(i), "objects[" + std::to_string(i) + "]");
}

// Joins words for a message: a and b give 'a', 'b', and an empty list gives an empty string.
std::string Quoted(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& word : words) out += (out.empty() ? "'" : ", '") + word + "'";
  return out;
}

// The first character of `text` that the fonts (the default one and its
// fallback chain, regular or bold) do not draw, or -1.
int FirstUndrawn(engine::FontLibrary& fonts, engine::Font* regular, engine::Font* bold,
                 std::string_view text) {
  // The header has no increment because Next moves `pos` past the character it reads.
  for (size_t pos = 0; pos < text.size();) {
    const int c = engine::utf8::Next(text, pos);
    // Text that cannot be decoded is reported as U+FFFD, the replacement character. Returning the
    // negative value itself would tell the caller that everything can be drawn.
    if (c < 0) return 0xFFFD;
    const auto cp = static_cast<uint32_t>(c);
    // Control characters, line breaks and the space need no glyph.
    if (cp <= 0x20) continue;
    // Both weights have to draw the character, since a text may be shown in either; one that only
    // the regular chain has is still reported.
    if (!fonts.FontFor(*regular, false, cp).HasGlyph(cp) || !fonts.FontFor(*bold, true, cp).HasGlyph(cp))
      return c;
  }
  return -1;
}

// Gives the character and its code point: 0xE9 becomes 'é' (U+00E9). The longest tail, for six hex
// digits, takes 13 bytes with its terminator, so 16 are enough.
std::string Describe(int c) {
  std::string text = "'";
  engine::utf8::Append(text, c);
  char code[16];
  std::snprintf(code, sizeof code, "' (U+%04X)", static_cast<unsigned>(c));
  return text + code;
}

}  // namespace

void CheckLanguageTables(const ContentLibrary& library, std::vector<engine::ContentError>& problems) {
  struct Table {
    const ContentLibrary::LoadedDocument* document;
    const Localization::Localization* table;
  };
  std::vector<Table> tables;
  for (const ContentLibrary::LoadedDocument& document : library.Documents())
    if (auto* table = dynamic_cast<const Localization::Localization*>(document.asset))
      tables.push_back({&document, table});
  // Without language tables the whole rule ends here, so the keys of fixed texts are not checked
  // either.
  if (tables.empty()) return;

  // Every identifier, with the first table that holds it.
  std::map<std::string, const Localization::Localization*> everyId;
  bool english = false;
  for (const Table& t : tables) {
    english = english || t.table->GetName() == "English";
    for (const auto& entry : t.table->localizedStrings) everyId.try_emplace(entry.first, t.table);
  }
  // No single document is at fault for a missing table, so the problem is filed against the first
  // table found.
  if (!english)
    problems.push_back({tables.front().document->file, "name",
                        "there is no English table: English is shown when the device's language has none"});
  for (const Table& t : tables) {
    // Missing identifiers are grouped by the table they were first seen in, to give one message
    // per pair of tables and not one per identifier. If A holds x and y, and B holds x and z, then
    // A is told it lacks z, which B has, and B that it lacks y, which A has.
    std::map<std::string, std::vector<std::string>> missingBySource;
    for (const auto& [id, source] : everyId)
      if (!t.table->ContainsKey(id)) missingBySource[source->GetName()].push_back(id);
    for (const auto& [source, ids] : missingBySource)
      problems.push_back(
          {t.document->file, "fields._keys",
           "the " + t.table->GetName() + " table lacks " + Quoted(ids) + ", which " + source + " has"});
  }

  // Every text shows in the shipped fonts (checked when the content has them).
  engine::FontLibrary& fonts = library.world().Service<engine::FontLibrary>();
  // The error_code overload returns false for a missing folder where the other one could throw.
  // The font check is skipped when the default font's file is absent or either weight cannot be
  // fetched.
  std::error_code ec;
  if (std::filesystem::is_regular_file(fonts.fontFolder() / (std::string(engine::kDefaultFont) + ".ttf"), ec))
    if (engine::Font* regular = fonts.Get(engine::kDefaultFont, false))
      if (engine::Font* bold = fonts.Get(engine::kDefaultFont, true))
        for (const Table& t : tables) {
          // Reports at most one character per text, the first that fails; others in the same text
          // appear once that one is dealt with.
          auto check = [&](std::string_view text, const std::string& place) {
            if (int c = FirstUndrawn(fonts, regular, bold, text); c >= 0)
              problems.push_back({t.document->file, place, Describe(c) + " is in none of the shipped fonts"});
          };
          check(t.table->displayName, "fields.displayName");
          for (size_t i = 0; i < t.table->_values.size(); ++i)
            check(t.table->_values[i], "fields._values[" + std::to_string(i) + "]");
        }

  // Fixed texts name identifiers that every table must hold.
  for (const ContentLibrary::LoadedDocument& document : library.Documents())
    ForEachComponent(document, [&](engine::Component& component, const std::string& path) {
      auto* display = dynamic_cast<Localization::LocalizationDisplay*>(&component);
      // An empty key names no fixed text, so there is nothing to look up.
      if (!display || display->key.empty()) return;
      std::vector<std::string> lacking;
      for (const Table& t : tables)
        if (!t.table->ContainsKey(display->key)) lacking.push_back(t.table->GetName());
      // One problem per display, naming all the tables that lack its key.
      if (!lacking.empty())
        problems.push_back({document.file, path + ".fields.key",
                            "no text '" + display->key + "' in the language tables " + Quoted(lacking)});
    });
}

// Panel types are collected from all documents before any popup data is judged, because a panel
// may be in a later document than the data that needs it.
void CheckPopupPanels(const ContentLibrary& library, std::vector<engine::ContentError>& problems) {
  std::set<std::string> panelTypes;
  for (const ContentLibrary::LoadedDocument& document : library.Documents())
    ForEachComponent(document, [&](engine::Component& component, const std::string&) {
      if (auto* panel = dynamic_cast<Popup*>(&component)) panelTypes.insert(panel->popupType);
    });
  for (const ContentLibrary::LoadedDocument& document : library.Documents()) {
    // Popup data is recognised by its interface, whatever its concrete class; other assets and
    // documents without an asset give null.
    auto* data = dynamic_cast<const IPopupData*>(document.asset);
    if (!data) continue;
    const std::string type = data->PopupType();
    // Data with an empty type is passed over, not reported.
    if (type.empty() || panelTypes.count(type)) continue;
    problems.push_back({document.file, "fields.popupType",
                        "no popup panel of type '" + type +
                            "' in any template or scene: the popup would never show and the popups "
                            "queued after it would wait for ever"});
  }
}

// A further check with the same signature joins content-check by being added to this list.
std::vector<engine::ContentRule> InterfaceContentRules() { return {CheckLanguageTables, CheckPopupPanels}; }

}  // namespace Quillon::UI
