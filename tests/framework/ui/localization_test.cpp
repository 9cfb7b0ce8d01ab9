// Language tables, the current language (saved choice, device language,
// English), self-translating texts and the shipped tables.
#include "framework/ui/localization.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../core/key_test_support.h"
#include "engine/content/content_library.h"
#include "engine/platform/system_language.h"
#include "engine/reflect/reaction_list.h"
#include "engine/ui/dropdown.h"
#include "framework/ui/language_options.h"
#include "framework/ui/localized_text.h"

namespace Quillon::Localization {
namespace {
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Keys and values are parallel lists, where entry i of one belongs to entry i of the other.
// OnAfterDeserialize must come last, as it turns them into the table used for lookups.
void Fill(Localization& table, std::vector<std::pair<std::string, std::string>> entries) {
  for (auto& [id, text] : entries) {
    table._keys.push_back(id);
    table._values.push_back(text);
  }
  table.OnAfterDeserialize();
}

class LocalizationTest : public KeyTest {
 protected:
  LocalizationTest() {
    // The tables differ on purpose: only English has "blank", whose text is two spaces, and
    // Russian has a single text.
    Fill(english, {{"menu.play", "Play"}, {"level.title", "Level {0}"}, {"blank", "  "}});
    Fill(german, {{"menu.play", "Spielen"}, {"level.title", "Level {0}"}});
    Fill(russian, {{"menu.play", "Играть"}});
    // Set before Register, so that the table is already inactive when it becomes known.
    russian.active = false;
    Register(english, german, russian);
    // Fixes the device language, so that the results do not depend on the machine that runs the
    // tests.
    world->platform().systemLanguage = "English";
    token = Localization::OnLanguageChanged().Subscribe([this] { ++changes; });
  }
  Localization english{"English", 9001};
  Localization german{"German", 9002};
  Localization russian{"Russian", 9004};
  int changes = 0;
  engine::CallbackToken token = 0;
};

TEST_F(LocalizationTest, TheDeviceLanguageServesWhenAnActiveTableHasItElseEnglish) {
  struct Case {
    const char* device;
    const char* expected;
  };
  // French has no table and Russian has only an inactive one, so both fall back to English. No
  // choice has been saved at this point, so the device language decides.
  for (Case c : {Case{"German", "German"}, Case{"French", "English"}, Case{"Russian", "English"}}) {
    world->platform().systemLanguage = c.device;
    EXPECT_EQ(Localization::CurrentLanguage(), c.expected) << c.device;
  }
  world->platform().systemLanguage = "German";
  EXPECT_EQ(Localization::Current(), &german);
  EXPECT_EQ(Localization::Get("menu.play"), "Spielen");
}

TEST(SystemLanguage, LocaleNamesGiveEnglishLanguageNames) {
  EXPECT_EQ(engine::LanguageOfLocale("de_DE.UTF-8"), "German");
  EXPECT_EQ(engine::LanguageOfLocale("ru_RU"), "Russian");
  EXPECT_EQ(engine::LanguageOfLocale("es"), "Spanish");
  EXPECT_EQ(engine::LanguageOfLocale("C"), "Unknown");
  EXPECT_EQ(engine::LanguageOfLocale(""), "Unknown");
  // Empty variables count as not set: detection passes over LC_ALL and LC_MESSAGES and takes the
  // language from LANG.
  setenv("LC_ALL", "", 1);
  setenv("LC_MESSAGES", "", 1);
  setenv("LANG", "es_ES.UTF-8", 1);
  EXPECT_EQ(engine::DetectSystemLanguage(), "Spanish");
  setenv("LC_ALL", "ru_RU.UTF-8", 1);  // LC_ALL wins over LANG
  EXPECT_EQ(engine::DetectSystemLanguage(), "Russian");
  // The environment belongs to the whole process, so the variables are removed to keep them from
  // reaching later tests.
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  unsetenv("LANG");
}

TEST_F(LocalizationTest, TheChoiceIsSavedAndAnUnchangedChoiceRaisesNothing) {
  // English is already current through the device language, so choosing it neither raises a change
  // nor writes a preference.
  Localization::SetLanguage("English");
  EXPECT_EQ(changes, 0);
  EXPECT_FALSE(store.HasKey("SelectedLanguage"));
  Localization::SetLanguage("German");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(store.GetString("SelectedLanguage", ""), "German");
  EXPECT_EQ(Localization::Get("menu.play"), "Spielen");
  // An inactive table can be chosen for this run ...
  Localization::SetLanguage("Russian");
  // Choosing a language by name also works for an inactive table, which the automatic selection
  // from the device language would skip.
  EXPECT_EQ(Localization::Get("menu.play"), "Играть");
}

TEST(LocalizationRestart, AnInactiveChoiceFindsNoTableAfterARestart) {
  engine::HeadlessWorld world;
  // Stored before the keys are initialised, as if an earlier run had saved the choice.
  world->prefs().SetString("SelectedLanguage", "Russian");
  Localization russian{"Russian", 9004};
  russian.active = false;
  Key* keys[] = {&russian};
  Key::InitializeKeys(keys);
  EXPECT_EQ(Localization::CurrentLanguage(), "Russian");
  // The saved name is kept as the current language, but the inactive table is not used for it, and
  // there is no fallback to English.
  EXPECT_EQ(Localization::Current(), nullptr);
  // With no table at all the result is empty. This differs from a text missing in an existing
  // table, where the identifier itself comes back.
  EXPECT_EQ(Localization::Get("menu.play"), std::nullopt);
  EXPECT_FALSE(Localization::ContainsID("menu.play"));
}

TEST_F(LocalizationTest, MissingTextsFallBackToTheDefaultThenToTheIdentifierLoggedOnce) {
  EXPECT_EQ(Localization::Get("nope", "Default"), "Default");
  EXPECT_EQ(Localization::Get("nope"), "nope");
  EXPECT_EQ(Localization::Get("nope"), "nope");
  // Three lookups of the same missing text leave exactly one message in the log.
  EXPECT_THAT(logs.Messages(), ElementsAre(HasSubstr("Missing text 'nope' in English")));
  // The arguments fill the placeholders of the translated text: "Level {0}" with 3 gives "Level
  // 3".
  EXPECT_EQ(Localization::Get("level.title", std::nullopt, {Formatting::Arg(3)}), "Level 3");
  EXPECT_TRUE(Localization::ContainsID("menu.play"));
  EXPECT_FALSE(Localization::ContainsID("nope"));
}

TEST_F(LocalizationTest, TextsTranslateWhenTheyStartAndOnEveryChange) {
  engine::SceneObject& fixed = world.CreateObject("Fixed");
  fixed.AddComponent<engine::Text>();
  auto& display = fixed.AddComponent<LocalizationDisplay>();
  display.key = "menu.play";
  display.forceUpperCase = true;
  engine::SceneObject& button = world.CreateObject("Button");
  auto& label = button.AddComponent<engine::Text>();
  // LocalizedText has no key field set here: it takes the element's own text as the identifier and
  // keeps it in OriginalValue, so it can translate again after the visible text has changed.
  label.text = "menu.play";
  auto& translated = button.AddComponent<LocalizedText>();
  world.Step();
  EXPECT_EQ(fixed.GetComponent<engine::Text>()->text, "PLAY");
  EXPECT_EQ(label.text, "Play");
  EXPECT_EQ(translated.OriginalValue, "menu.play");

  Localization::SetLanguage("German");
  // No frame is stepped after SetLanguage: the texts are updated within the call itself.
  EXPECT_EQ(fixed.GetComponent<engine::Text>()->text, "SPIELEN");
  EXPECT_EQ(label.text, "Spielen");
  // Code writing another identifier into the element gets it translated; an
  // unknown one and a blank translation stay as written.
  label.SetText("level.title");
  // No arguments are supplied on this path, so the placeholder stays visible in the result.
  EXPECT_EQ(label.text, "Level {0}");
  label.SetText("Score: 12");
  EXPECT_EQ(label.text, "Score: 12");
  // The same through the registered operation, as an authored reaction writes it.
  engine::ReactionList reactions;
  ASSERT_TRUE(reactions.AddFixed(label, "SetText", engine::Value(std::string("menu.play"))));
  reactions.Invoke();
  EXPECT_EQ(label.text, "Spielen");
  // Back to English first, because "blank" exists only there. In German the test would merely
  // repeat the case of an unknown identifier.
  Localization::SetLanguage("English");
  label.SetText("blank");
  EXPECT_EQ(label.text, "blank");
}

TEST_F(LocalizationTest, AFixedTextWithoutALanguageShowsItsKey) {
  engine::HeadlessWorld bare;  // no table registered in this world
  engine::SceneObject& fixed = bare.CreateObject("Fixed");
  auto& text = fixed.AddComponent<engine::Text>();
  fixed.AddComponent<LocalizationDisplay>().key = "menu.play";
  bare.Step();
  EXPECT_EQ(text.text, "menu.play");
}

TEST_F(LocalizationTest, TheLanguageListOffersActiveTablesAndSelectsTheCurrentOne) {
  english.displayName = "English";
  german.displayName = "Deutsch";
  // Set before the Step in which the options are filled, so that German is the current language
  // when the list picks its selection.
  world->platform().systemLanguage = "German";
  engine::SceneObject& object = world.CreateObject("Languages");
  auto& dropdown = object.AddComponent<engine::Dropdown>();
  auto& options = object.AddComponent<LanguageOptions>();
  options.dropdown = engine::Ref<engine::Dropdown>(&dropdown);
  world.Step();
  ASSERT_EQ(dropdown.options.size(), 2u);  // Russian is not offered
  EXPECT_EQ(dropdown.options[1].text, "Deutsch");
  // The list follows the active tables, English at 0 and German at 1, and the entry for the
  // current language is selected.
  EXPECT_EQ(dropdown.value(), 1);
  // Picking an entry goes all the way through: the dropdown reports the index, the language
  // changes and the choice is saved.
  dropdown.SetValue(0);
  EXPECT_EQ(Localization::CurrentLanguage(), "English");
  EXPECT_EQ(store.GetString("SelectedLanguage", ""), "English");
  options.OnLanguageSelected(7);  // ignored
  // The single change comes from SetValue(0). Neither the initial selection nor the index 7, which
  // is outside the list of two, raised one.
  EXPECT_EQ(changes, 1);
}

TEST(LocalizationContent, ShippedTablesCoverEveryTextInEveryLanguage) {
  engine::HeadlessWorld h;
  engine::AssetRegistry assets;
  engine::ContentLibrary library{h.world(), assets};
  ASSERT_THAT(library.LoadFolder(std::string(PROJECT_SOURCE_DIR) + "/content/resources/languages"),
              IsEmpty());
  std::map<std::string, Localization*> tables;
  for (const char* name : {"English", "German", "Spanish", "Russian"}) {
    // The cast gives null both when the asset is missing and when it is of another type, and the
    // assertion stops the test before the pointer is used.
    tables[name] = dynamic_cast<Localization*>(assets.Find(name));
    ASSERT_NE(tables[name], nullptr) << name;
  }
  for (auto& [name, table] : tables) {
    // Equal size together with the check that each English identifier is present means that the
    // sets of identifiers are the same, so a table cannot have extra ones either.
    EXPECT_EQ(table->localizedStrings.size(), tables["English"]->localizedStrings.size()) << name;
    for (auto& [id, text] : tables["English"]->localizedStrings) {
      EXPECT_TRUE(table->ContainsKey(id)) << name << " lacks " << id;
      EXPECT_FALSE(table->GetLocalizedString(id).empty()) << name << " " << id;
    }
  }
  // A sample text, since the loop would also accept a table filled with untranslated English.
  EXPECT_EQ(*tables["Russian"]->Find("common.play"), "Играть");
}

TEST(LocalizationContent, ATableNamedAfterNoLanguageFailsItsDocument) {
  engine::HeadlessWorld h;
  engine::AssetRegistry assets;
  engine::ContentLibrary library{h.world(), assets};
  auto errors =
      library.Load({{"lang.json", R"({ "kind": "asset", "type": "Quillon::Localization::Localization",
    "name": "Englsh", "fields": { "id": 5, "_keys": ["a"], "_values": ["b"] } })"}});
  // Apart from its name the table is well formed, with one key and one value, so the single error
  // must be about the name.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_THAT(errors[0].ToString(), HasSubstr("'Englsh' is not a language name"));
}

}  // namespace
}  // namespace Quillon::Localization
