#pragma once
// A tile whose landing point follows its animated pillar; the kind's "Speed"
// data drives the animation, which freezes when the row stops.
#include "game/run/scroll_tile.h"

class ScrollTileMoving : public engine::ComponentOf<ScrollTileMoving, ScrollTile> {
 public:
  // The kind's float data and the animator float it drives.
  static constexpr std::string_view SPEED_KEY = "Speed";

  void Awake() override;
  void OnDestroy() override;

  // The pillar's world position + `offset` (the tile's own when it has no pillar).
  engine::Vector3 Position() override;
  // Takes the kind and index and sets the animation speed; "Position" and
  // the "Default" state play no part here.
  void Initialize(Quillon::TemplateConnection* kind, int32_t index) override;
  // Freezes the animation (when the tile is active).
  void Stop();

 private:
  engine::CallbackToken stopToken_ = 0;
};
