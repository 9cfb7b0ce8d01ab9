/*
 * Checks that save data survives the way from the store through a SaveDataMap to JSON text and
 * back, and that malformed documents are refused. All owners fill one shared map; after the store
 * is cleared, the same owners restore themselves from the map that was parsed. JSON does not keep
 * the C++ number type, so each owner converts the generic value to its own type on restoring.
 */
#include "framework/persistence/save_data_json.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "../core/key_test_support.h"
#include "framework/core/entity.h"
#include "framework/preferences/save_data_preference.h"

namespace Quillon {
namespace {

TEST_F(KeyTest, SaveDataSurvivesTheProfileJson) {
  Entity dragon("(Rare) Dragon", 5);
  // Locked by default, so the 1 found at the end has to come from the saved data.
  dragon.unlockedByDefault = false;
  PreferenceSaveData volume("Volume", 30), name("Player name", 31);
  volume.prefsKey = "Volume";
  volume.valueType = PreferenceSaveData::ValueType::Float;
  name.prefsKey = "PlayerName";
  store.SetInt("Unlocked5", 1);
  store.SetFloat("Volume", 0.75f);
  // The quotation marks check that text is escaped on the way out and restored on the way in.
  // `name` sets no valueType and relies on the default being text.
  store.SetString("PlayerName", "Ada \"the\" Bouncer");
  std::vector<ISaveData*> owners{&dragon, &volume, &name};

  SaveDataMap saved;
  for (ISaveData* owner : owners) owner->GetSaveData(saved);
  const std::string text = SaveDataToJson(saved).dump();
  // The map is indexed by the preference key, while the "key" field holds the entity's name
  // without its "(Rare) " prefix.
  EXPECT_EQ(nlohmann::json::parse(text)["Unlocked5"], (nlohmann::json{{"key", "Dragon"}, {"value", 1}}));

  store.DeleteAll();
  std::string error;
  std::optional<SaveDataMap> read = SaveDataFromJson(nlohmann::json::parse(text), error);
  ASSERT_TRUE(read) << error;
  EXPECT_TRUE(std::holds_alternative<int64_t>(read->at("Unlocked5").value));  // a generic JSON number
  for (ISaveData* owner : owners) owner->SetSaveData(*read);
  EXPECT_EQ(store.GetInt("Unlocked5"), 1);
  EXPECT_FLOAT_EQ(store.GetFloat("Volume"), 0.75f);
  EXPECT_EQ(store.GetString("PlayerName"), "Ada \"the\" Bouncer");
}

TEST(SaveDataJson, HostileDocumentsAreRefusedWhole) {
  struct Case {
    const char* json;
    const char* error;
  };
  // In the second case "a" is valid and only "b" is wrong, yet no map is returned, so a caller
  // cannot restore half a document.
  for (Case c : {Case{"[]", "save data is not a JSON object"},
                 Case{R"({"a": {"key": "A", "value": 1}, "b": 3})", "save data entry \"b\" is not an object"},
                 Case{R"({"a": {"value": 1}})", "save data entry \"a\" has no text \"key\""},
                 Case{R"({"a": {"key": 2, "value": 1}})", "save data entry \"a\" has no text \"key\""},
                 Case{R"({"a": {"key": "A", "value": [1]}})",
                      "save data entry \"a\" has a \"value\" that is no number or text"},
                 Case{R"({"a": {"key": "A", "value": {"x": 1}}})",
                      "save data entry \"a\" has a \"value\" that is no number or text"}}) {
    std::string error;
    EXPECT_FALSE(SaveDataFromJson(nlohmann::json::parse(c.json), error)) << c.json;
    EXPECT_EQ(error, c.error);
  }
  std::string error;
  // A null value and a missing one both read as monostate. 18446744073709551615 is beyond the
  // int64 maximum of 9223372036854775807, so it is held as a double instead of wrapping to a
  // negative number.
  auto read = SaveDataFromJson(
      nlohmann::json::parse(
          R"({"n": {"key": "N", "value": null}, "u": {"key": "U", "value": 18446744073709551615},
                                       "f": {"key": "F", "value": 2.5}, "m": {"key": "M"}})"),
      error);
  ASSERT_TRUE(read) << error;
  EXPECT_TRUE(std::holds_alternative<std::monostate>(read->at("n").value));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(read->at("m").value));
  EXPECT_TRUE(std::holds_alternative<double>(read->at("u").value));
  EXPECT_EQ(read->at("f").value, SaveDataValue(2.5));
}

}  // namespace
}  // namespace Quillon
