#pragma once
// ScrollMap: one level, and the controller of a run on it. The asset holds
// the level's stored layout (`map`, one tile kind per slot of the row), the
// authoring input it is made from (`areas`), the scores the run fills and the
// stage events; its stage operations drive the run and tell the row's
// generator to stop, rebuild, continue or clean up.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/callback_list.h"
#include "engine/core/random_source.h"
#include "framework/core/key.h"
#include "framework/core/template_connection.h"
#include "framework/events/global_event.h"
#include "framework/scoring/score.h"
#include "game/run/game_controller.h"

class ScrollMap;

// A tile kind and how many copies of it an area holds.
struct TileData {
  std::string name;  // mirrors the kind's name (UpdateNames)
  engine::Ref<Quillon::TemplateConnection> tile;
  int32_t rarity = 1;
};

// One stretch of a level's layout: the authored tiles, optionally shuffled
// and broken by empty tiles every few entries.
struct TileArea {
  std::string name = "Area";
  bool shuffle = true;
  int32_t emptyTileFrequencyMin = 3;
  int32_t emptyTileFrequencyMax = 6;
  engine::Ref<Quillon::TemplateConnection> emptyTile;
  std::vector<TileData> tiles;

  // The area's entries: `rarity` copies of each tile in order, then, when
  // shuffled, shuffled and broken by gaps (draws from `random`).
  std::vector<engine::Ref<Quillon::TemplateConnection>> Generate(engine::RandomSource& random) const;
  // Each entry with a tile takes the tile kind's name.
  void UpdateNames();
};

// Fisher-Yates on random bytes, every order equally likely.
void ShuffleTiles(std::vector<engine::Ref<Quillon::TemplateConnection>>& entries,
                  engine::RandomSource& random);

class ScrollMap : public engine::AssetOf<ScrollMap, GameController<ScrollMap>> {
 public:
  // Trailing entries of an area that never become gaps.
  static constexpr int32_t EMPTY_MAX = 1;
  // Experience per layout entry the row spawned in a run.
  static constexpr int32_t EXP_MULTIPLIER = 10;

  engine::Ref<Quillon::Scoring::Score> score;
  engine::Ref<Quillon::Scoring::Score> exp;
  engine::Ref<Quillon::Scoring::Score> expTotal;
  engine::Ref<Quillon::Scoring::Score> money;
  engine::Ref<Quillon::Scoring::Score> moneyTotal;
  std::vector<engine::Ref<Quillon::TemplateConnection>> map;
  std::vector<TileArea> areas;
  // Per-run counters (value achievements, or any key that holds points) set
  // back to 0 at the end of every run.
  std::vector<engine::Ref<Quillon::Key>> resetAchievements;
  engine::Ref<Quillon::Events::GlobalEvent> openGameEvent;
  engine::Ref<Quillon::Events::GlobalEvent> startGameEvent;
  engine::Ref<Quillon::Events::GlobalEvent> winGameEvent;
  engine::Ref<Quillon::Events::GlobalEvent> loseGameEvent;
  engine::Ref<Quillon::Events::GlobalEvent> endGameEvent;
  engine::Ref<Quillon::Events::GlobalEvent> exitGameEvent;
  engine::Ref<Quillon::Events::GlobalEvent> nextGameEvent;
  engine::Ref<Quillon::Events::GlobalEvent> continueGameEvent;
  engine::Ref<Quillon::Events::GlobalEvent> collectRewardsEvent;

  // True once the current run was continued after a loss (kept per world).
  static bool UsedContinue();

  int32_t Size() const { return static_cast<int32_t>(map.size()); }
  int32_t NavSize() const { return Size() - 5; }

  void OpenGame() override;
  // Waits for the first beat of the synced music after the touch as the
  // player heard it (the saved input offset earlier); the run starts there.
  void StartGame() override;
  void WinGame();
  void LoseGame();
  void EndGame() override;
  void StopAndExitGame();
  void ExitGame() override;
  void ResetGame() override;
  void ContinueGame();
  void NextGame();
  void CollectRewards(int32_t multiplier);
  void CleanUp();

  // The kind of layout entry `index`; none past the end (or before the start).
  virtual Quillon::TemplateConnection* GetTile(int32_t index);
  float GetJumpCompletion(float jumpPosition) const;
  // Fails a level whose layout has an entry without a tile kind, or fewer
  // than kMinTilesAfterShoot landable tiles after its last shooting tile
  // (the character needs a next tile when it lands there).
  bool OnFieldsWritten(std::string& field, std::string& message) override;
  static constexpr int32_t kMinTilesAfterShoot = 1;

  // Rebuilds `map` from `areas`, drawing from the world's random source.
  void GenerateMap();
  void GenerateMap(engine::RandomSource& random);

 private:
  void BeatStart();
  void ResetAchievements();

  engine::CallbackToken beatToken_ = 0;
  double touchHeardAt_ = 0;  // unscaled time of the start touch, less the input offset
};
