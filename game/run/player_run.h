#pragma once
// The run as the character, its controller, its companions and the run's
// music see it: whether a run is under way, the tiles of the row, its speed
// and its step. The run controller and the tile row answer it in the game;
// a test answers it with a small fixture. The current one is kept in a world
// service (PlayerRun::Current()), so a new world starts without one.
#include "engine/core/callback_list.h"
#include "engine/core/object.h"
#include "engine/core/types.h"

namespace engine {
class Component;
class SceneObject;
}  // namespace engine

class PlayerMovement;

// A slot of the row that the character can land on (a tile of the row).
class RowTile {
 public:
  // The landing point, in world space.
  virtual engine::Vector3 Position() = 0;
  // Whether a body of `radius` at `position` touches the tile (x alone).
  virtual bool CheckCollision(float radius, const engine::Vector3& position) = 0;
  // The character has landed here at `point`: bounce, score band, speed.
  virtual void CheckTile(PlayerMovement& player, const engine::Vector3& point) = 0;
  // The component that is the tile (its object's layer and z are read).
  virtual engine::Component& TileComponent() = 0;

 protected:
  ~RowTile() = default;
};

// A tile kept across frames: it reads as none once the tile is destroyed.
class TileRef {
 public:
  TileRef() = default;
  TileRef(RowTile* tile);
  RowTile* get() const;
  explicit operator bool() const { return get() != nullptr; }
  RowTile* operator->() const { return get(); }
  friend bool operator==(const TileRef& a, const TileRef& b) { return a.get() == b.get(); }
  friend bool operator==(const TileRef& a, const RowTile* b) { return a.get() == b; }

 private:
  engine::Ref<engine::Object> object_;
  RowTile* tile_ = nullptr;
};

// The shared setting of the steering mode, a key of the data-binding store.
inline constexpr const char* kAllowTappingControlKey = "AllowTappingControl";

class PlayerRun {
 public:
  virtual ~PlayerRun() = default;

  // --- The run controller ----------------------------------------------------
  // A run is under way (from its start beat to its end).
  virtual bool Playing() = 0;
  // The first touch asks for the run to start (it begins on the next beat).
  virtual void StartGame() = 0;
  virtual void LoseGame() = 0;

  // --- The row ---------------------------------------------------------------
  // The first tile the character stands on.
  virtual RowTile* StartTile() = 0;
  // The tile after the character's current tile.
  virtual RowTile* NextTile() = 0;
  virtual RowTile* GetTileAfter(RowTile* tile) = 0;
  // Length of one slot along z, in world units.
  virtual float TileSize() = 0;
  // World x of the row (the automatic steering aims relative to it).
  virtual float RowX() = 0;
  // The theme's base scroll speed, tiles per second.
  virtual float BaseScrollSpeed() = 0;
  // Current speed ÷ base speed, and its change notification.
  virtual float SpeedMultiplier() = 0;
  virtual engine::CallbackList<>& OnSpeedChanged() = 0;
  // This frame's step of the row (zero while no run plays).
  virtual engine::Vector3 ScrollAmount() = 0;

  // --- Settings ----------------------------------------------------------------
  // The shared setting "AllowTappingControl": absolute (tapping) steering
  // instead of dragging.
  virtual bool AllowTappingControl() { return false; }

  // The run of the current world, or none.
  static PlayerRun* Current();
  // Makes `run` current (none: forget it). The caller keeps it alive while it is current.
  static void SetCurrent(PlayerRun* run);
};
