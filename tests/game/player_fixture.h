/*
 * Gives character tests a run they control completely. PlayerWorld makes its FixtureRun the
 * current PlayerRun for as long as it lives, AddTile appends tiles to that run, and AddPlayer adds
 * the character whose current tile decides what NextTile returns. The order of AddTile calls is
 * the order of the row, whatever the tiles' positions.
 */
#pragma once
// A small row and run for the character's tests: tiles placed by hand, a
// playing flag the test sets, and counters of what the character asked of
// the run. Tiles test their x overlap as the row's tiles do.
#include <cmath>
#include <vector>

#include "engine/scene/component.h"
#include "engine/testing/headless_world.h"
#include "game/run/player_movement.h"
#include "game/run/player_run.h"
#include "game/run/player_steering.h"

class FixtureTile : public engine::ComponentOf<FixtureTile>, public RowTile {
 public:
  float radius = 1;
  int landings = 0;
  engine::Vector3 lastLanding{0};
  std::function<void(PlayerMovement&)> onLanding;

  engine::Vector3 Position() override { return transform().position(); }
  // Compares x alone, and strictly, so edges that just touch do not collide. For a tile at 0 with
  // radius 1 and r = 0.5, a point at x 1.4 hits (0.9 < 1) and one at 1.5 misses (1 < 1 is false).
  bool CheckCollision(float r, const engine::Vector3& p) override {
    const float x = Position().x;
    return p.x - r < x + radius && x - radius < p.x + r;
  }
  void CheckTile(PlayerMovement& player, const engine::Vector3& point) override {
    ++landings;
    lastLanding = point;
    // Runs after the landing is recorded, so the callback already sees the new count and point. An
    // empty callback is skipped.
    if (onLanding) onLanding(player);
  }
  engine::Component& TileComponent() override { return *this; }
};

// An input source that answers one axis value.
class FixedAxis : public engine::ComponentOf<FixedAxis>, public SteeringInput {
 public:
  float value = 0;
  engine::Vector2 mousePosition() override { return {0, 0}; }
  float GetAxis(std::string_view) override { return value; }
  float GetAxisRaw(std::string_view) override { return value; }
  bool GetButton(std::string_view) override { return false; }
  bool GetButtonDown(std::string_view) override { return false; }
  bool GetButtonUp(std::string_view) override { return false; }
};

class FixtureRun : public PlayerRun {
 public:
  bool playing = false;
  bool tapping = false;
  int starts = 0;
  int losses = 0;
  float tileSize = 2;
  float rowX = 0;
  float baseSpeed = 2;
  float speedMultiplier = 1;
  engine::Vector3 scrollAmount{0};
  engine::CallbackList<> speedChanged;
  std::vector<FixtureTile*> tiles;
  PlayerMovement* player = nullptr;

  bool Playing() override { return playing; }
  // Counts the request without setting playing, which is left to the test.
  void StartGame() override { ++starts; }
  void LoseGame() override {
    ++losses;
    // Playing() is false from the first loss on, until a test sets the flag again.
    playing = false;
  }
  RowTile* StartTile() override { return tiles.empty() ? nullptr : tiles.front(); }
  RowTile* NextTile() override { return player ? GetTileAfter(player->CurrentTile()) : nullptr; }
  RowTile* GetTileAfter(RowTile* tile) override {
    // Writing i + 1 < size() avoids the unsigned wrap that size() - 1 would have on an empty row.
    // The last tile, an unknown tile and null all give null.
    for (size_t i = 0; i + 1 < tiles.size(); ++i)
      if (tiles[i] == tile) return tiles[i + 1];
    return nullptr;
  }
  float TileSize() override { return tileSize; }
  float RowX() override { return rowX; }
  float BaseScrollSpeed() override { return baseSpeed; }
  float SpeedMultiplier() override { return speedMultiplier; }
  engine::CallbackList<>& OnSpeedChanged() override { return speedChanged; }
  engine::Vector3 ScrollAmount() override { return scrollAmount; }
  bool AllowTappingControl() override { return tapping; }
};

// A headless world with the fixture run current.
struct PlayerWorld {
  // A step lasts 0.1 s unless a test changes it, so ten steps make a second.
  engine::HeadlessWorld world{0.1f};
  FixtureRun run;

  PlayerWorld() { PlayerRun::SetCurrent(&run); }
  // Clears the current run before the member it points to is destroyed.
  ~PlayerWorld() { PlayerRun::SetCurrent(nullptr); }

  FixtureTile& AddTile(float x, float z, float radius = 1) {
    auto& object = world.CreateObject("Tile");
    object.transform().SetPosition({x, 0, z});
    auto& tile = object.AddComponent<FixtureTile>();
    tile.radius = radius;
    run.tiles.push_back(&tile);
    return tile;
  }
  // A character at `position` steered by a FixedAxis; tiles must be added first.
  PlayerMovement& AddPlayer(engine::Vector3 position, float axis = 0) {
    auto& object = world.CreateObject("Player");
    object.transform().SetPosition(position);
    auto& input = object.AddComponent<FixedAxis>();
    input.value = axis;
    auto& movement = object.AddComponent<PlayerMovement>();
    movement.SetInputObject(&input);
    // Until this is set, NextTile returns null.
    run.player = &movement;
    return movement;
  }
};
