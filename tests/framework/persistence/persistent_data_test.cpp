/*
 * Checks that values passed through the PersistentData facade, a save-data mirror, a preference
 * control or a preference filter reach, or come from, the same preference store. The facade works
 * on the current world's store, so the KeyTest cases act through the higher class and then look
 * straight into `store`. A mirror moves one typed value between the store and a SaveDataMap, a
 * control edits one integer key, and a filter reads its control's key when its object is enabled
 * and then acts on the result. Error log texts are matched word for word, so rewording a message
 * breaks these tests.
 */
#include "framework/persistence/persistent_data.h"

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../core/key_test_support.h"
#include "engine/reflect/type_builder.h"
#include "engine/storage/memory_preference_store.h"
#include "engine/storage/sqlite_preference_store.h"
#include "engine/testing/headless_world.h"
#include "framework/core/application_manager.h"
#include "framework/preferences/persistent_data_control.h"
#include "framework/preferences/persistent_data_filter.h"
#include "framework/preferences/save_data_preference.h"
#include "support/temp_dir.h"

// The target of an authored reaction list in these tests.
struct ReactionCounter : engine::ComponentOf<ReactionCounter> {
  int count = 0;
  void Count() { ++count; }
};
// The custom action test binds its reaction by the text "Count", so the name registered here has
// to stay the same as the one passed to Add.
REFLECT_TYPE(ReactionCounter, engine::Component) { type.Operation<&ReactionCounter::Count>("Count"); }

namespace Quillon {
namespace {
using engine::LogLevel;
using Utility::PreferenceControl;
using Utility::PreferenceFilter;
using Utility::StateMethod;

TEST_F(KeyTest, FacadeGoesStraightToTheStore) {
  EXPECT_EQ(PersistentData::GetInt("k", 5), 5);
  // A stored 0 has to win over the default 5. That shows the facade tells a key that holds zero
  // from a key that is absent.
  PersistentData::SetInt("k", 0);
  EXPECT_EQ(PersistentData::GetInt("k", 5), 0);
  EXPECT_EQ(store.GetInt("k", 5), 0);
  PersistentData::SetFloat("f", 1.25f);
  PersistentData::SetString("s", "text");
  EXPECT_FLOAT_EQ(PersistentData::GetFloat("f"), 1.25f);
  EXPECT_EQ(PersistentData::GetString("s"), "text");
  EXPECT_EQ(PersistentData::GetString("S", "case"), "case");  // keys are case-sensitive
  EXPECT_TRUE(PersistentData::HasKey("s"));
  PersistentData::DeleteKey("s");
  EXPECT_FALSE(store.HasKey("s"));
  PersistentData::DeleteAll();
  EXPECT_FALSE(store.HasKey("k"));
  EXPECT_FALSE(store.HasKey("f"));
}

TEST(PersistentData, UsesTheCurrentWorldsStore) {
  engine::HeadlessWorld h;
  PersistentData::SetInt("world", 3);
  EXPECT_EQ(h->prefs().GetInt("world"), 3);
  EXPECT_EQ(&PersistentData::Store(), &h->prefs());
}

TEST(PersistentData, SaveSyncsTheStore) {
  test_support::TempDir dir;
  engine::HeadlessWorld h;
  // The raw reference is taken before ownership moves into the world. It stays usable because the
  // world holds the store until the end of the test, and it gives access to SyncCount, which the
  // facade does not offer here.
  auto owned = std::make_unique<engine::SqlitePreferenceStore>(dir.File("prefs.db"));
  engine::SqlitePreferenceStore& store = *owned;
  h->SetPreferenceStore(std::move(owned));
  EXPECT_TRUE(PersistentData::Save());
  // Save answers true even when there was nothing to write, so its result means "nothing was lost"
  // and not "a sync took place". One write followed by Save then makes the count exactly 1.
  EXPECT_EQ(store.SyncCount(), 0u);  // nothing to sync yet
  PersistentData::SetInt("Score1", 4);
  EXPECT_TRUE(PersistentData::Save());
  EXPECT_EQ(store.SyncCount(), 1u);
  EXPECT_FALSE(PersistentData::SavingFailed());
}

// The application manager writes the screen orientation every frame; on a
// store that cannot be written that is one error line, not one a frame, and
// the player is told once.
TEST(PersistentData, UnwritableStoreIsReportedOnce) {
  test_support::TempDir dir;
  const std::string path = dir.File("prefs.db");
  // A directory under the database's own name makes opening the file fail, without depending on
  // file permissions.
  std::filesystem::create_directory(path);  // nothing can be stored there
  engine::HeadlessWorld h;
  h->SetPreferenceStore(std::make_unique<engine::SqlitePreferenceStore>(path));
  int told = 0;
  PersistentData::InvokeOnSavingFailed([&] { ++told; });
  h.CreateObject("Application").AddComponent<ApplicationManager>();
  // The orientation flips on every frame, so there is a changed value to store each time. Ten
  // frames with a constant value would not show that repeated failures stay quiet.
  for (int frame = 0; frame < 600; ++frame) {
    h->platform().orientation =
        frame % 2 ? engine::DeviceOrientation::Portrait : engine::DeviceOrientation::LandscapeLeft;
    h.Step();
  }
  EXPECT_TRUE(PersistentData::SavingFailed());
  EXPECT_EQ(told, 1);
  // ElementsAre fixes the number and the order of the lines: one for the store that cannot be
  // opened, then one for the first key that was lost. A line repeated on any of the 600 frames
  // would fail the match.
  EXPECT_THAT(h.logs().Messages(LogLevel::Error),
              ::testing::ElementsAre(
                  "Preference store " + path +
                      " cannot be opened (a folder is in its place); preferences will not be saved",
                  "Preference store " + path +
                      " could not save \"LastScreenOrientation\" (the store could not be opened)"));
}

// Builds a mirror for the key "Volume" with a different default for each value type (7, 0.5 and
// "loud"), so a test can tell from the value alone which default was used.
PreferenceSaveData Mirror(PreferenceSaveData::ValueType type) {
  PreferenceSaveData mirror("(Audio) Volume", 30);
  mirror.hasSaveData = true;
  mirror.prefsKey = "Volume";
  mirror.valueType = type;
  mirror.defaultIntValue = 7;
  mirror.defaultFloatValue = 0.5f;
  mirror.defaultStringValue = "loud";
  return mirror;
}

TEST_F(KeyTest, PreferenceSaveDataReadsWithItsTypesDefault) {
  using VT = PreferenceSaveData::ValueType;
  struct Case {
    VT type;
    SaveDataValue unset, set;
  };
  for (const Case& c : {Case{VT::Int, int32_t{7}, int32_t{3}}, Case{VT::Float, 0.5f, 3.0f},
                        Case{VT::String, std::string("loud"), std::string("3")}}) {
    // Each round starts from an empty store. Otherwise the entry left by the previous type would
    // hide the default that the first read is meant to return.
    store.DeleteAll();
    PreferenceSaveData mirror = Mirror(c.type);
    SaveDataMap data;
    mirror.GetSaveData(data);
    EXPECT_EQ(data.at("Volume"), (SaveDataKeyValuePair{"Volume", c.unset}));
    // A restore from a map whose value is the JSON number 3 stores it as the mirror's type.
    mirror.SetSaveData({{"Volume", {"Volume", int64_t{3}}}});
    mirror.GetSaveData(data);
    EXPECT_EQ(data.at("Volume").value, c.set) << static_cast<int>(c.type);
  }
  // The last round was the string one, so the entry now holds the text "3". A float read does not
  // convert it and falls back to -1.
  EXPECT_FLOAT_EQ(store.GetFloat("Volume", -1), -1);  // the string mirror wrote a string
  EXPECT_TRUE(Mirror(VT::Int).HasSaveData());
}

// A key missing from the save data does not mean "leave it alone": the local 0.9 is replaced by
// the mirror's float default 0.5.
TEST_F(KeyTest, RestoreWithoutTheKeyWritesTheDefault) {
  PreferenceSaveData mirror = Mirror(PreferenceSaveData::ValueType::Float);
  store.SetFloat("Volume", 0.9f);
  mirror.SetSaveData({});
  EXPECT_FLOAT_EQ(store.GetFloat("Volume"), 0.5f);
}

TEST_F(KeyTest, RestoreConversions) {
  PreferenceSaveData ints = Mirror(PreferenceSaveData::ValueType::Int);
  struct Case {
    SaveDataValue value;
    int32_t stored;  // 99: the local value is kept
  };
  // Halves round to the even neighbour, so 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Text may
  // have blanks around the number but nothing else, and a null value becomes 0. 2147483647 is the
  // largest value that fits; one more is refused, as are 1e300, "12abc" and empty text.
  for (const Case& c :
       {Case{2.5, 2}, Case{3.5, 4}, Case{-2.5f, -2}, Case{std::string(" 12 "), 12}, Case{std::monostate{}, 0},
        Case{int64_t{2147483647}, 2147483647}, Case{int64_t{2147483648LL}, 99}, Case{1e300, 99},
        Case{std::string("12abc"), 99}, Case{std::string(""), 99}}) {
    // Reset for every case, so that a 99 afterwards proves the refused value left the store
    // untouched.
    store.SetInt("Volume", 99);
    ints.SetSaveData({{"Volume", {"Volume", c.value}}});
    EXPECT_EQ(store.GetInt("Volume"), c.stored) << SaveDataToText(c.value);
  }
  EXPECT_TRUE(
      logs.Contains(LogLevel::Error, "Save data value for Volume cannot be converted to Int32: 2147483648"));

  PreferenceSaveData floats = Mirror(PreferenceSaveData::ValueType::Float);
  store.SetFloat("Volume", 0.25f);
  // 1e300 is a valid double but lies beyond the range of a float. It is refused and 0.25 stays,
  // instead of infinity being stored.
  floats.SetSaveData({{"Volume", {"Volume", 1e300}}});
  EXPECT_FLOAT_EQ(store.GetFloat("Volume"), 0.25f);
  EXPECT_TRUE(
      logs.Contains(LogLevel::Error, "Save data value for Volume cannot be converted to Single: 1e+300"));
  floats.SetSaveData({{"Volume", {"Volume", std::string("1.5")}}});
  EXPECT_FLOAT_EQ(store.GetFloat("Volume"), 1.5f);

  PreferenceSaveData texts = Mirror(PreferenceSaveData::ValueType::String);
  // The float is written in its short form. Widening it to double first would give digits such as
  // 0.10000000149 in the text.
  texts.SetSaveData({{"Volume", {"Volume", 0.1f}}});
  EXPECT_EQ(store.GetString("Volume"), "0.1");
}

TEST_F(KeyTest, PreferenceControlEditsOneIntegerSetting) {
  PreferenceControl control("VibrationToggle", 40);
  EXPECT_EQ(control.PreferenceKey(), "VibrationToggle");
  // The key is absent at this point, so counting starts from 0. Reading back with the default -1
  // shows that the value was really written.
  control.Increment(2);
  EXPECT_EQ(store.GetInt("VibrationToggle", -1), 2);
  control.Deccrement(2);
  EXPECT_EQ(store.GetInt("VibrationToggle", -1), 0);
  control.SetInt(2147483647);
  control.Increment(1);  // wraps like the 32-bit value it mirrors
  // The smallest 32-bit value is spelled as a subtraction because the literal 2147483648 does not
  // fit in an int.
  EXPECT_EQ(store.GetInt("VibrationToggle"), -2147483647 - 1);

  bool toggle = true;
  store.DeleteKey("VibrationToggle");
  control.ApplyToToggle(toggle);  // absent: the toggle's own state stays
  EXPECT_TRUE(toggle);
  control.SetBool(false);
  EXPECT_EQ(store.GetInt("VibrationToggle", -1), 0);
  control.ApplyToToggle(toggle);
  EXPECT_FALSE(toggle);
  control.SetBool(true);
  control.ApplyToToggle(toggle);
  EXPECT_TRUE(toggle);

  store.SetString("other", "x");
  // DeleteAll is not limited to the control's own key: it empties the whole store, including the
  // unrelated "other".
  control.DeleteAll();
  EXPECT_FALSE(store.HasKey("other"));
}

// Fixture for filters that all watch the key "Tutorial1". A test sets that key in `store` first
// and then calls Filtered, since the outcome is decided when the object is activated.
class PreferenceFilterTest : public KeyTest {
 protected:
  // Adds an inactive object with a filter, lets `setup` tune it, then activates it.
  template <class Setup>
  engine::SceneObject& Filtered(Setup setup) {
    engine::SceneObject& object = world.objects().CreateObject("Filtered");
    // The object must be inactive before the filter is added. On an active one the check could run
    // before `filter` and the fields tuned by `setup` are in place.
    object.SetActive(false);
    auto& filter = object.AddComponent<PreferenceFilter>();
    filter.filter = &control;
    setup(filter);
    object.SetActive(true);
    return object;
  }

  PreferenceControl control{"Tutorial1", 50};
};

TEST_F(PreferenceFilterTest, BooleanCheckPassesOnTheDefaultWhenNothingIsStored) {
  for (bool fallback : {true, false}) {
    engine::SceneObject& object = Filtered([&](PreferenceFilter& f) {
      f.checkValue = DynamicValue::Of(false);  // its content is not used
      f.defaultValue = DynamicValue::Of(fallback);
    });
    EXPECT_EQ(object.activeSelf(), fallback);
  }
  // No default is set here, so the pass comes from the stored value. Using 2 shows that a nonzero
  // number other than 1 also counts as true.
  store.SetInt("Tutorial1", 2);
  engine::SceneObject& stored = Filtered([](PreferenceFilter& f) { f.checkValue = DynamicValue::Of(true); });
  EXPECT_TRUE(stored.activeSelf());
}

TEST_F(PreferenceFilterTest, NumberAndTextChecks) {
  using M = ComparisonMode;
  store.SetInt("Tutorial1", 5);
  struct Case {
    AnyValue check;
    M mode;
    bool pass;
  };
  // The stored value stands on the left of the comparison: 5 > 3 passes and 5 > 7 fails. The type
  // of the check value selects how the key is read, so 2.0f fails against the integer entry
  // although 5 is greater, and the text "5" does not equal the number 5. A Vector3 has no matching
  // preference type and fails.
  for (const Case& c : {Case{int32_t{3}, M::GreaterThan, true}, Case{int32_t{7}, M::GreaterThan, false},
                        Case{int32_t{7}, M::LessThan, true}, Case{int32_t{5}, M::Equal, true},
                        Case{int32_t{5}, M::NotEqual, false}, Case{2.0f, M::GreaterThan, false},
                        Case{std::string("5"), M::Equal, false}, Case{engine::Vector3(1), M::Equal, false}}) {
    engine::SceneObject& object = Filtered([&](PreferenceFilter& f) {
      f.checkValue = DynamicValue(c.check);
      f.compareMode = c.mode;
    });
    EXPECT_EQ(object.activeSelf(), c.pass) << TypeNameOf(c.check) << " " << static_cast<int>(c.mode);
  }
  store.SetFloat("Tutorial1", 2.5f);  // the float read sees the float entry
  EXPECT_TRUE(Filtered([](PreferenceFilter& f) {
                f.checkValue = DynamicValue::Of(2.0f);
                f.compareMode = ComparisonMode::GreaterThan;
              }).activeSelf());
  // compareMode stays at its default here, which behaves as equality for text.
  store.SetString("Tutorial1", "done");
  EXPECT_TRUE(Filtered([](PreferenceFilter& f) {
                f.checkValue = DynamicValue::Of(std::string("done"));
              }).activeSelf());
}

// Nothing is stored and no default is set, so the integer reads as 0: the check against 1 fails
// and the check against 0 passes.
TEST_F(PreferenceFilterTest, DestroyAndCustomActions) {
  engine::SceneObject& failing = Filtered([](PreferenceFilter& f) {
    f.filterPassAction = StateMethod::Destroy;
    f.checkValue = DynamicValue::Of(int32_t{1});
  });
  engine::SceneObject& passing = Filtered([](PreferenceFilter& f) {
    f.filterPassAction = StateMethod::Destroy;
    f.checkValue = DynamicValue::Of(int32_t{0});
  });
  // Ref is used because the failing object goes away during the step. A Ref then tests as false,
  // whereas touching the plain reference would be undefined.
  engine::Ref<engine::SceneObject> failingRef(failing), passingRef(passing);
  ReactionCounter* counter = nullptr;
  engine::SceneObject& custom = Filtered([&](PreferenceFilter& f) {
    f.filterPassAction = StateMethod::None;
    f.checkValue = DynamicValue::Of(int32_t{0});
    // The counter is added inside `setup`, before activation, so the reaction is already bound
    // when the first check runs.
    counter = &f.gameObject().AddComponent<ReactionCounter>();
    ASSERT_TRUE(f.onFilterCustomPass.Add(*counter, "Count"));
  });
  world.Step();
  EXPECT_FALSE(failingRef);
  EXPECT_TRUE(passingRef);
  // One count after a full step: the check belongs to the enabling and is not repeated by the
  // frame.
  EXPECT_EQ(counter->count, 1);
  custom.SetActive(false);
  custom.SetActive(true);  // every enabling checks again
  EXPECT_EQ(counter->count, 2);
}

// A filter without a preference fails even though its default would pass. The default covers a
// missing stored value, not a missing preference, and the error names the object.
TEST_F(PreferenceFilterTest, WithoutAPreferenceItFails) {
  engine::SceneObject& object = Filtered([](PreferenceFilter& f) {
    f.filter = nullptr;
    f.checkValue = DynamicValue::Of(true);
    f.defaultValue = DynamicValue::Of(true);
  });
  EXPECT_FALSE(object.activeSelf());
  EXPECT_TRUE(logs.Contains(LogLevel::Error, "PreferenceFilter on Filtered has no preference to check"));
}

}  // namespace
}  // namespace Quillon
