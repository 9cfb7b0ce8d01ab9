#pragma once
// The frame-time overlay (F3 in the game): a line in the top-left corner
// with the CPU milliseconds of the frame's update, render submission and
// GPU wait (running averages) and the frames per second they add up to.
// It lives on its own overlay canvas above every other one, in the scene
// that survives scene loads.
#include <string>

#include "engine/scene/component.h"

namespace engine {

class Text;
class World;

class FrameTimeOverlay : public ComponentOf<FrameTimeOverlay> {
 public:
  void LateUpdate() override;
  Ref<Text> label;

  // Shows or hides the world's overlay (made on first show).
  static void SetVisible(World& world, bool visible);
  static bool IsVisible(World& world);

 private:
  std::string line_;  // reused: no allocation per frame
};

}  // namespace engine
