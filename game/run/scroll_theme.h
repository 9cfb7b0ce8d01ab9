#pragma once
// ScrollTheme: a theme, a short sequence of levels with its own look, base
// scroll speed and unlock cost, and its saved progress: the level counter
// ("Level" + id), the unlock state (id + "Unlocked") and the top score
// ("TopScore" + id), which also travel with the online profile as save data.
//
// The theme lives beside the run because the row reads it (speed, centre
// tile, current level) and it lists the run's levels; the level selection
// and the level controllers (game/levels) build on both.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/types.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/scene/scene_object.h"
#include "framework/core/key.h"
#include "framework/core/template_connection.h"
#include "framework/persistence/save_data.h"

class ScrollMap;

class ScrollTheme : public engine::AssetOf<ScrollTheme, Quillon::Key>, public Quillon::ISaveData {
 public:
  static constexpr int32_t MAX_MAP_AXIS = 64;
  static constexpr float MAP_SIZE = 100.0f;
  static constexpr const char* SCORE_KEY = "TopScore";
  static constexpr const char* CURRENT_LEVEL_KEY = "Level";
  static constexpr const char* kUnlockedSuffix = "Unlocked";

  int32_t index = 0;
  bool unlockedByDefault = false;
  int32_t cost = 1000;
  float scrollSpeed = 2;
  float bgScrollSpeed = 0;
  engine::Ref<Quillon::TemplateConnection> centerTile;
  engine::Ref<engine::SceneObject> background;
  engine::Ref<engine::SceneObject> foreground;
  engine::Ref<engine::SceneObject> music;
  engine::Ref<engine::SceneObject> camera;
  engine::Ref<engine::Texture2D> reflectionMap;
  engine::Ref<engine::Sprite> titleImage;
  int32_t difficulty = 3;
  std::vector<engine::Color> tintColors{engine::Color::White(), engine::Color{0.5f, 0.5f, 0.5f, 1}};
  std::vector<engine::Ref<ScrollMap>> levels;

  using AssetOf::AssetOf;

  bool Unlocked();
  void SetUnlocked(bool unlocked);
  int32_t TopScore();
  int32_t LevelIndex();
  bool Complete();
  // The level to play: the counter's level, the last one once all are done.
  ScrollMap* CurrentLevel();
  // "<completed>/<levels>", e.g. "3/10".
  std::string CompletionMessage();
  // The world position of the theme's level controller: rows of 64 themes,
  // 100 units apart.
  engine::Vector3 Position() const;

  // Raises the level counter by one, up to the number of levels.
  void CompleteCurrent();
  // Keeps `score` as the top score when it is higher.
  void SaveScore(int32_t score);
  engine::Color GetColor(int32_t colorIndex) const;

  bool HasSaveData() const override { return true; }
  void GetSaveData(Quillon::SaveDataMap& data) override;
  void SetSaveData(const Quillon::SaveDataMap& data) override;

  // The preference keys of this theme.
  std::string LevelKey() const;
  std::string UnlockedKey() const;
  std::string TopScoreKey() const;
  // Fails a theme without levels or without tint colours.
  bool OnFieldsWritten(std::string& field, std::string& message) override;

 private:
  int32_t LevelCount() const { return static_cast<int32_t>(levels.size()); }
};
