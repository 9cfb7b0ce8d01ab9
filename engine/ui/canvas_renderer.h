#pragma once
// Draws the interface (a world service): every enabled root canvas, bottom
// first in the canvases' draw order (canvas.h), each element after its
// parent and earlier siblings. Images, raw images and texts are drawn,
// tinted by their colour and faded by their canvas groups' alpha; a
// RectMask2D clips what lies below it. Camera canvases are drawn right
// after their camera, in its viewport, at their plane's depth (so nearer
// scene objects hide them); overlay canvases over everything.
//
// One draw per run of elements that share a texture: glyphs come from the
// shared glyph atlas, bound beside the image texture, so texts never break
// a run. Texts are laid out again only when they change. Needs the GL
// context of the scene renderer.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/text/text_layout.h"
#include "engine/ui/rect.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/ui_geometry.h"

namespace engine {

class Camera;
class Canvas;
class FontLibrary;
class GpuCache;
class RenderTarget;
class SceneObject;
class Text;
class Texture2D;
class World;
struct CameraView;

class CanvasRenderer {
 public:
  explicit CanvasRenderer(World& world);
  ~CanvasRenderer();
  CanvasRenderer(const CanvasRenderer&) = delete;
  CanvasRenderer& operator=(const CanvasRenderer&) = delete;

  // Once per frame, before the cameras draw.
  void BeginFrame();
  // The camera canvases of the view's camera.
  void DrawCameraCanvases(const CameraView& view, RenderTarget& target);
  // The overlay canvases, over the whole target.
  void DrawOverlays(RenderTarget& target);

  int drawCalls() const { return drawCalls_; }  // since BeginFrame
  // Texts laid out since the world began (for tests: an unchanged text is not laid out again).
  uint64_t layouts() const { return layouts_; }

  // The geometry of one canvas for a target of that size (what drawing it
  // would draw), for tests of what lands where.
  const UiGeometry& BuildCanvas(Canvas& canvas, Vector2 targetSize);

  struct Gpu;

 private:
  struct TextEntry {
    std::string text;
    int fontSize = 0;
    Color color;
    int alignment = 0;
    int wrap = 0;
    bool richText = true;
    float lineSpacing = 1;
    Vector2 size{0};
    float scale = 0;
    std::string font;
    std::vector<TextRun> runs;
    std::vector<TextSpan> spans;
    TextLayoutResult layout;
    uint64_t frame = 0;
  };
  struct Batch {
    const std::shared_ptr<Texture2D>* texture;  // the element's own (null: white)
    uint32_t first, count;
  };
  struct Walk;

  void Visit(SceneObject& object, const Rect& parentRect, float alpha, Vector4 clip, Walk& walk);
  void AddText(const Text& text, const Rect& rect, float alpha, const Vector4& clip, Walk& walk);
  const TextLayoutResult& TextLayoutFor(const Text& text, Vector2 size, float scale);
  void Build(Canvas& canvas, const Rect& viewport, Vector2 screen);
  void Flush(const Rect& viewport, float depth, RenderTarget& target, bool depthTest);

  World& world_;
  FontLibrary& fonts_;
  RichTextParser parser_;  // its lists outlive each text change, so relayouts reuse them
  std::unique_ptr<Gpu> gpu_;
  UiGeometry geometry_;
  std::vector<Batch> batches_;
  std::vector<Canvas*> canvases_;
  std::unordered_map<InstanceId, TextEntry> texts_;
  uint64_t frame_ = 0;
  uint64_t layouts_ = 0;
  int drawCalls_ = 0;
};

}  // namespace engine
