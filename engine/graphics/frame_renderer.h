#pragma once
// Draws a world's frame (a world service): the scene renderer's cameras,
// each camera's canvases right after it, then the overlay canvases; and
// keeps the frame's CPU times for the frame-time overlay.
//
// The target is the size of the screen the world lays its interface out
// for (Platform::screenWidth × screenHeight); the caller keeps them equal.
#include <cstdint>

#include "engine/render/scene_renderer.h"

namespace engine {

class CanvasRenderer;
class RenderTarget;
class World;

// Milliseconds of one frame: the world's update, the render submission (the
// processor time of building and issuing the draws), and the wait for the
// GPU (the rest of the render call's wall time, and the finish).
struct FrameTimes {
  double updateMs = 0;
  double submitMs = 0;
  double gpuWaitMs = 0;
};

class FrameRenderer final : public CameraPassListener {
 public:
  explicit FrameRenderer(World& world);

  // Draws into the target and resolves it (ready to read or present).
  void Render(RenderTarget& target);
  // GL draw calls of the last Render (scene and interface).
  int drawCalls() const { return drawCalls_; }
  // Processor time (milliseconds) of the last Render's overlay canvases and
  // of the target's resolve; the scene's passes are in scene().stats().
  double overlaysMs() const { return overlaysMs_; }
  double resolveMs() const { return resolveMs_; }
  SceneRenderer& scene() { return scene_; }
  CanvasRenderer& canvases() { return canvases_; }

  // The app reports each frame's times; the overlay shows a running average.
  void RecordFrameTimes(const FrameTimes& times);
  const FrameTimes& averageTimes() const { return average_; }

  void AfterCamera(const CameraView& view, RenderTarget& target) override;

 private:
  SceneRenderer& scene_;
  CanvasRenderer& canvases_;
  FrameTimes average_;
  bool haveTimes_ = false;
  int drawCalls_ = 0;
  double overlaysMs_ = 0;
  double resolveMs_ = 0;
};

}  // namespace engine
