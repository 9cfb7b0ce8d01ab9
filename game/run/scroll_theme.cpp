/*
 * Stores a theme's progress in PersistentData under keys built from its id, and answers questions
 * about its levels, map position and colours. The level index drives progress: CompleteCurrent
 * raises it, CurrentLevel turns it into a map, and Complete compares it with the level count.
 * GetSaveData and SetSaveData carry the same three values out and back in.
 */
#include "game/run/scroll_theme.h"

#include <algorithm>

#include "engine/reflect/type_builder.h"
#include "framework/persistence/persistent_data.h"
#include "game/run/scroll_map.h"

using Quillon::PersistentData;

std::string ScrollTheme::LevelKey() const { return CURRENT_LEVEL_KEY + std::to_string(id); }
std::string ScrollTheme::UnlockedKey() const { return std::to_string(id) + kUnlockedSuffix; }
std::string ScrollTheme::TopScoreKey() const { return SCORE_KEY + std::to_string(id); }

// unlockedByDefault counts only until a state has been stored; after that the stored value
// decides.
bool ScrollTheme::Unlocked() { return PersistentData::GetInt(UnlockedKey(), unlockedByDefault ? 1 : 0) == 1; }
void ScrollTheme::SetUnlocked(bool unlocked) { PersistentData::SetInt(UnlockedKey(), unlocked ? 1 : 0); }
int32_t ScrollTheme::TopScore() { return PersistentData::GetInt(TopScoreKey(), 0); }
int32_t ScrollTheme::LevelIndex() { return PersistentData::GetInt(LevelKey(), 0); }
bool ScrollTheme::Complete() { return LevelIndex() == LevelCount(); }

// The stored index equals the level count once the theme is complete, so it is clamped: with 10
// levels, a stored 10 gives the last one, at 9.
ScrollMap* ScrollTheme::CurrentLevel() {
  if (levels.empty()) return nullptr;
  return levels[static_cast<size_t>(std::clamp(LevelIndex(), 0, LevelCount() - 1))].get();
}

std::string ScrollTheme::CompletionMessage() {
  return std::to_string(LevelIndex()) + "/" + std::to_string(LevelCount());
}

// Fills a grid row by row: if MAX_MAP_AXIS were 5, index 7 would land in column 2, row 1.
engine::Vector3 ScrollTheme::Position() const {
  return {static_cast<float>(index % MAX_MAP_AXIS) * MAP_SIZE,
          static_cast<float>(index / MAX_MAP_AXIS) * MAP_SIZE, 0.0f};
}

// Stops at the level count, the value Complete tests for, so further calls change nothing.
void ScrollTheme::CompleteCurrent() {
  PersistentData::SetInt(LevelKey(), std::clamp(LevelIndex() + 1, 0, LevelCount()));
}

void ScrollTheme::SaveScore(int32_t score) {
  if (TopScore() < score) PersistentData::SetInt(TopScoreKey(), score);
}

engine::Color ScrollTheme::GetColor(int32_t colorIndex) const {
  if (tintColors.empty()) return engine::Color::White();
  const int32_t count = static_cast<int32_t>(tintColors.size());
  // The second modulo brings negative indices into range: with 4 colours, -1 gives -1 + 4 = 3, and
  // 5 gives 1.
  return tintColors[static_cast<size_t>(((colorIndex % count) + count) % count)];
}

void ScrollTheme::GetSaveData(Quillon::SaveDataMap& data) {
  // The save-data values hold no boolean: the unlock state travels as 1 or 0.
  data[LevelKey()] = {Name(), LevelIndex()};
  data[UnlockedKey()] = {Name(), Unlocked() ? 1 : 0};
  data[TopScoreKey()] = {Name(), TopScore()};
}

// Writes restored values directly, so a lower top score replaces a higher stored one, unlike in
// SaveScore.
void ScrollTheme::SetSaveData(const Quillon::SaveDataMap& data) {
  // A value that cannot be read as a number keeps what is stored (logged).
  if (std::optional<int32_t> level = Quillon::RestoredInt(data, LevelKey(), 0))
    PersistentData::SetInt(LevelKey(), *level);
  if (std::optional<int32_t> unlocked = Quillon::RestoredInt(data, UnlockedKey(), unlockedByDefault ? 1 : 0))
    SetUnlocked(*unlocked != 0);
  if (std::optional<int32_t> top = Quillon::RestoredInt(data, TopScoreKey(), 0))
    PersistentData::SetInt(TopScoreKey(), *top);
}

// Reports the first empty list only, levels before tintColors.
bool ScrollTheme::OnFieldsWritten(std::string& field, std::string& message) {
  if (levels.empty()) {
    field = "levels";
    message = "a theme needs at least one level";
    return false;
  }
  if (tintColors.empty()) {
    field = "tintColors";
    message = "a theme needs at least one tint colour";
    return false;
  }
  return true;
}

REFLECT_TYPE(ScrollTheme, Quillon::Key) {
  type.Field("index", &ScrollTheme::index);
  type.Field("unlockedByDefault", &ScrollTheme::unlockedByDefault);
  type.Field("cost", &ScrollTheme::cost);
  type.Field("scrollSpeed", &ScrollTheme::scrollSpeed);
  type.Field("bgScrollSpeed", &ScrollTheme::bgScrollSpeed);
  type.Field("centerTile", &ScrollTheme::centerTile);
  type.Field("background", &ScrollTheme::background);
  type.Field("foreground", &ScrollTheme::foreground);
  type.Field("music", &ScrollTheme::music);
  type.Field("camera", &ScrollTheme::camera);
  type.Field("reflectionMap", &ScrollTheme::reflectionMap);
  type.Field("titleImage", &ScrollTheme::titleImage);
  type.Field("difficulty", &ScrollTheme::difficulty);
  type.Field("tintColors", &ScrollTheme::tintColors);
  type.Field("levels", &ScrollTheme::levels);
  type.Operation<&ScrollTheme::SetUnlocked>("SetUnlocked");
  type.Operation<&ScrollTheme::CompleteCurrent>("CompleteCurrent");
  type.Operation<&ScrollTheme::SaveScore>("SaveScore");
}
