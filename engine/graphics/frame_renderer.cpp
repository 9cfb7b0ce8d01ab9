/*
 * Draws a frame in layers and measures what it cost. The scene renderer gets this object as its
 * listener and hands control back through AfterCamera, where that camera's canvases are drawn;
 * overlays follow, then the resolve. Frame times arrive separately through RecordFrameTimes.
 */
#include "engine/graphics/frame_renderer.h"

#include "engine/render/render_target.h"
#include "engine/time/thread_cpu_time.h"
#include "engine/ui/canvas_renderer.h"
#include "engine/world/world.h"

namespace engine {

FrameRenderer::FrameRenderer(World& world)
    : scene_(world.Service<SceneRenderer>()), canvases_(world.Service<CanvasRenderer>()) {}

void FrameRenderer::Render(RenderTarget& target) {
  canvases_.BeginFrame();
  scene_.Render(target, this);
  const double overlaysStart = ThreadCpuSeconds();
  canvases_.DrawOverlays(target);
  const double resolveStart = ThreadCpuSeconds();
  target.Resolve();
  overlaysMs_ = (resolveStart - overlaysStart) * 1000;
  resolveMs_ = (ThreadCpuSeconds() - resolveStart) * 1000;
  drawCalls_ = scene_.stats().drawCalls + canvases_.drawCalls();
}

void FrameRenderer::AfterCamera(const CameraView& view, RenderTarget& target) {
  canvases_.DrawCameraCanvases(view, target);
}

void FrameRenderer::RecordFrameTimes(const FrameTimes& t) {
  // The first sample is taken whole, so the average does not have to climb from zero.
  if (!haveTimes_) {
    average_ = t;
    haveTimes_ = true;
    return;
  }
  // About the last half second at 60 frames a second.
  constexpr double k = 1.0 / 30.0;
  // An average of 10 ms and a new frame of 40 ms give 11 ms.
  average_.updateMs += (t.updateMs - average_.updateMs) * k;
  average_.submitMs += (t.submitMs - average_.submitMs) * k;
  average_.gpuWaitMs += (t.gpuWaitMs - average_.gpuWaitMs) * k;
}

}  // namespace engine
