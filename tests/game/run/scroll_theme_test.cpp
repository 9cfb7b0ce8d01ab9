/*
 * Checks a theme's progress, top score and unlock state, and their journey through save data. The
 * theme keeps these values in PersistentData under keys built from its id, 7, so tests can read
 * them back directly or through the theme. GetSaveData exports them with a label, and SetSaveData
 * writes them back, falling back to defaults for an empty map.
 */
#include "game/run/scroll_theme.h"

#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/testing/headless_world.h"
#include "framework/persistence/persistent_data.h"
#include "game/run/scroll_map.h"

namespace {
using Quillon::PersistentData;
using Quillon::SaveDataMap;

struct Theme : ::testing::Test {
  Theme() {
    for (int i = 0; i < 10; ++i) {
      levels.push_back(std::make_unique<ScrollMap>());
      theme.levels.emplace_back(levels.back().get());
    }
    theme.unlockedByDefault = true;
  }
  engine::HeadlessWorld h;
  std::vector<std::unique_ptr<ScrollMap>> levels;
  // Members are destroyed in reverse order, so the theme goes before the levels it refers to, and
  // the world goes last.
  ScrollTheme theme{"(Ice) Glacier", 7};
};

TEST_F(Theme, ProgressStartsAtTheFirstLevelAndStopsAtTheLast) {
  EXPECT_EQ(theme.LevelIndex(), 0);
  EXPECT_EQ(theme.CurrentLevel(), levels[0].get());
  EXPECT_EQ(theme.CompletionMessage(), "0/10");
  EXPECT_FALSE(theme.Complete());
  EXPECT_TRUE(theme.Unlocked());
  // Ten completions bring the index to 10, one past the last level, so CurrentLevel has to hold at
  // levels[9]. A further completion leaves the index at 10.
  for (int i = 0; i < 10; ++i) theme.CompleteCurrent();
  EXPECT_EQ(PersistentData::GetInt("Level7"), 10);
  EXPECT_TRUE(theme.Complete());
  EXPECT_EQ(theme.CurrentLevel(), levels[9].get());
  theme.CompleteCurrent();
  EXPECT_EQ(theme.LevelIndex(), 10);
  EXPECT_EQ(theme.CompletionMessage(), "10/10");
}

TEST_F(Theme, TopScoreUnlockColoursAndPlace) {
  theme.SaveScore(150);
  theme.SaveScore(120);
  EXPECT_EQ(theme.TopScore(), 150);
  theme.SaveScore(151);
  EXPECT_EQ(PersistentData::GetInt("TopScore7"), 151);
  theme.SetUnlocked(false);
  // The default of -1 tells a stored 0 from a key that was never written. That stored 0 overrides
  // unlockedByDefault.
  EXPECT_EQ(PersistentData::GetInt("7Unlocked", -1), 0);
  EXPECT_FALSE(theme.Unlocked());
  EXPECT_EQ(theme.GetColor(5), theme.tintColors[1]);
  EXPECT_EQ(theme.GetColor(-1), theme.tintColors[1]);
  // Both places fit rows of 64 spaced 100 apart: 65 = 64 + 1 gives column 1, row 1, and 3 stays in
  // row 0.
  theme.index = 65;
  EXPECT_EQ(theme.Position(), engine::Vector3(100, 100, 0));
  theme.index = 3;
  EXPECT_EQ(theme.Position(), engine::Vector3(300, 0, 0));
}

TEST_F(Theme, SaveDataCarriesTheThreeValuesAndRestoresThemOrTheDefaults) {
  theme.CompleteCurrent();
  theme.CompleteCurrent();
  theme.SaveScore(88);
  theme.SetUnlocked(true);
  SaveDataMap data;
  theme.GetSaveData(data);
  ASSERT_EQ(data.size(), 3u);
  EXPECT_EQ(data.at("Level7"), (Quillon::SaveDataKeyValuePair{"Glacier", int32_t{2}}));
  EXPECT_EQ(data.at("7Unlocked"), (Quillon::SaveDataKeyValuePair{"Glacier", int32_t{1}}));
  EXPECT_EQ(data.at("TopScore7"), (Quillon::SaveDataKeyValuePair{"Glacier", int32_t{88}}));

  theme.SetSaveData({});
  EXPECT_EQ(theme.LevelIndex(), 0);
  EXPECT_EQ(theme.TopScore(), 0);
  EXPECT_TRUE(theme.Unlocked());

  // Numbers come back from the profile's JSON as 64-bit integers or doubles.
  SaveDataMap fromProfile{{"Level7", {"Glacier", int64_t{4}}},
                          {"7Unlocked", {"Glacier", int64_t{0}}},
                          {"TopScore7", {"Glacier", 301.0}}};
  theme.SetSaveData(fromProfile);
  EXPECT_EQ(theme.LevelIndex(), 4);
  EXPECT_FALSE(theme.Unlocked());
  EXPECT_EQ(theme.TopScore(), 301);

  // A value that is no number keeps what is stored, with the error logged.
  theme.SetSaveData({{"Level7", {"Glacier", std::string("lots")}}});
  EXPECT_EQ(theme.LevelIndex(), 4);
  EXPECT_THAT(h.logs().Messages(engine::LogLevel::Error),
              testing::Contains(testing::StartsWith("Save data value for Level7 cannot be converted")));
}

}  // namespace
