#pragma once
// ScrollMapGenerator: turns a level's stored layout into the row of tiles the
// character bounces along, and scrolls it. The character stays near world
// z = 0; every frame of a run the generator moves the registered scroll
// objects back along -z, recycles the tiles that fall behind its bounds and
// spawns the next layout entries ahead. It owns the scroll speed and its
// rise on good landings, the run's completion and its saved best, and the
// rebuilding of the row for another try, a continue and leaving the level.
//
// A scene singleton; it also answers the character's view of the run
// (PlayerRun) while it lives.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/callback_list.h"
#include "engine/scene/scene_object.h"
#include "framework/core/singleton.h"
#include "framework/core/template_connection.h"
#include "framework/scoring/score.h"
#include "game/run/player_run.h"
#include "game/run/scroll_object.h"

class PlayerMovement;
class ScrollMap;
class ScrollTheme;
class ScrollTile;

class ScrollMapGenerator
    : public engine::ComponentOf<ScrollMapGenerator, Quillon::Singleton<ScrollMapGenerator>> {
 public:
  // Prefix of the saved best completion ("Best" + level name).
  static constexpr const char* BEST_KEY = "Best";
  // The tile kind's boolean data that marks an empty tile.
  static constexpr std::string_view EMPTY_KEY = "Empty";

  engine::CallbackList<> OnSpeedChanged;
  engine::CallbackList<> OnStop;

  engine::Ref<ScrollMap> Map;
  engine::Ref<ScrollTheme> Theme;
  engine::Vector3 Origin{0, 0, 0};
  engine::Ref<engine::SceneObject> playerTemplate;
  engine::Ref<engine::SceneObject> introTemplate;
  engine::Ref<Quillon::Scoring::Score> score;
  float scrollSpeed = 1;
  float tileSize = 2;
  float maxSpeedAdditive = 0.5f;
  engine::Vector3 generationPoint{0, 0, 0};
  engine::Vector3 center{0, 0, 0};
  engine::Vector3 size{0, 0, 0};
  engine::Ref<Quillon::TemplateConnection> emptyTile;
  // The non-empty tiles of the row, oldest first.
  std::vector<engine::Ref<ScrollTile>> tiles;
  // Layout entries spawned so far: the position of the next one to spawn.
  int32_t index = 0;
  engine::Vector3 offset{0, 0, 0};
  engine::Ref<PlayerMovement> player;
  engine::Ref<ScrollTile> lastTile;
  float completionPercent = 0;

  // The registered instance, without making one.
  static ScrollMapGenerator* Existing() { return RegisteredInstance(); }

  float SpeedMultiplier() const { return speedMultiplier_; }
  int32_t Index() const { return index; }
  int32_t TileSpawnCount() const;
  ScrollTile* StartTile() const;
  // The tile after the character's current tile.
  ScrollTile* NextTile() const;
  ScrollTile* GetTileAfter(const ScrollTile* tile) const;
  engine::Vector3 TileGenerationPoint() const;
  // This frame's step of the row: zero unless the current run is playing.
  engine::Vector3 ScrollAmount() const;
  engine::Vector3 BackgroundScrollAmount() const;
  float CompletionPercent();
  float BestCompletionPercent() const;

  // Builds the row for `Map` at `Origin` and creates the character.
  void Generate();
  // The first tile bounces with its effect; the chosen level's music starts.
  void StartGame();
  void StopGame();
  // The row stands still for the rest of the run.
  void OnPlayerShoot();
  void IncreaseScrollSpeed(float scrollSpeedIncrement);
  // The theme's top score and, when higher, the level's best completion.
  void SaveScore();
  void Next();
  void Continue();
  void CleanUp();

  static void Register(ScrollObject& obj);
  static void Deregister(ScrollObject& obj);
  static const std::vector<engine::Ref<ScrollObject>>& scrollObjects();

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

 private:
  // The run as the character sees it, answered by this generator and the current run controller.
  class Run final : public PlayerRun {
   public:
    ScrollMapGenerator* generator = nullptr;
    bool Playing() override;
    void StartGame() override;
    void LoseGame() override;
    RowTile* StartTile() override;
    RowTile* NextTile() override;
    RowTile* GetTileAfter(RowTile* tile) override;
    float TileSize() override;
    float RowX() override;
    float BaseScrollSpeed() override;
    float SpeedMultiplier() override;
    engine::CallbackList<>& OnSpeedChanged() override;
    engine::Vector3 ScrollAmount() override;
    // The data-binding store's "AllowTappingControl" (false until it holds true).
    bool AllowTappingControl() override;
  };

  // Spawns one slot: the next layout entry, or (explicitTile) an empty tile.
  void GenerateTile(bool explicitTile, std::optional<engine::Vector3> localPosition);
  void CleanScrollObjects();
  void DestroyPlayer();
  void Scroll();

  float speedMultiplier_ = 1;
  std::vector<engine::Ref<ScrollObject>> pass_;  // the objects of one scroll pass
  Run run_;
};
