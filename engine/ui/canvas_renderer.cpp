/*
 * Draws root canvases as batches of textured triangles, from the bottom canvas to the top one. For
 * each canvas, Build walks the hierarchy and fills geometry_ and batches_, then Flush uploads and
 * draws them before the next Build clears them. Visit hands the parent's rectangle, opacity and
 * clip down the tree and adds an element before its children, so later elements paint over earlier
 * ones. Text takes its glyph positions from a layout cache and its pixels from the glyph atlas,
 * which Flush uploads after Build has added new glyphs.
 */
#include "engine/ui/canvas_renderer.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include <epoxy/gl.h>

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/gl_driver.h"
#include "engine/render/gl_program.h"
#include "engine/render/gpu_cache.h"
#include "engine/render/render_target.h"
#include "engine/render/scene_renderer.h"
#include "engine/render/shader_sources.h"
#include "engine/render/surface.h"
#include "engine/text/font_library.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/element_layout.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/world/world.h"

namespace engine {

// The GL objects, created at the first Flush that has something to draw. Creating, using and
// destroying them needs the GL context to be current.
struct CanvasRenderer::Gpu {
  bool ready = false, failed = false;
  GlProgram program;
  int targetSize = -1, depth = -1;
  uint32_t vao = 0, buffer = 0;
  size_t capacity = 0;
  uint32_t atlas = 0;
  uint64_t atlasVersion = 0;
  int atlasSize = 0;

  ~Gpu() {
    if (!ready) return;
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(1, &buffer);
    glDeleteTextures(1, &atlas);
  }

  bool Init() {
    // Both outcomes are remembered, so a shader that fails to build is logged once and not tried
    // again in each frame.
    if (ready || failed) return ready;
    std::string error;
    if (!program.Build("canvas", shaders::kCanvasVertex, shaders::kCanvasFragment, error)) {
      Log::Error("Interface renderer: " + error);
      failed = true;
      return false;
    }
    targetSize = program.Uniform("u_targetSize");
    depth = program.Uniform("u_depth");
    glUseProgram(program.id());
    // Image textures are read from unit 0 and the glyph atlas from unit 1; Flush binds them to the
    // same units.
    program.SetSampler("u_image", 0);
    program.SetSampler("u_glyphs", 1);
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &buffer);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const GLsizei stride = sizeof(UiVertex);
    // The vertex array records these pointers together with the buffer bound now, so Flush need
    // not set them again. Indices, component counts and offsets must agree with UiVertex and the
    // shader's inputs.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(UiVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(UiVertex, clip)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(UiVertex, mode)));
    glBindVertexArray(0);
    glGenTextures(1, &atlas);
    ready = true;
    return true;
  }

  void UploadAtlas(const GlyphAtlas& glyphs) {
    glBindTexture(GL_TEXTURE_2D, atlas);
    // The texture is bound even when it is current, because drawing needs it. atlasVersion starts
    // at 0 and a new atlas is already past that, so the first call uploads.
    if (glyphs.version() == atlasVersion) return;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // A new size needs new storage; otherwise the existing storage is overwritten in place.
    if (glyphs.size() != atlasSize) {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, glyphs.size(), glyphs.size(), 0, GL_RED, GL_UNSIGNED_BYTE,
                   glyphs.pixels().data());
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      atlasSize = glyphs.size();
    } else {
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, glyphs.size(), glyphs.size(), GL_RED, GL_UNSIGNED_BYTE,
                      glyphs.pixels().data());
    }
    atlasVersion = glyphs.version();
  }
};

// The state of one canvas's walk.
struct CanvasRenderer::Walk {
  // Visit compares each object with this one, which takes the whole screen rectangle instead of
  // its own placement.
  const SceneObject* root;
  float canvasScale;  // canvas units to screen pixels
  Vector2 offset;     // screen pixels to target pixels: p * toTarget + offset
  float toTarget;
};

namespace {

// Group opacity goes into alpha alone, since the blending in Flush multiplies the colour by alpha
// itself.
Vector4 Linear(const Color& c, float alpha) {
  const Color l = LinearColor(c);
  return {l.r, l.g, l.b, l.a * alpha};
}

// Picks the column of the anchor; whatever is not centre or right counts as left.
HorizontalAlign Horizontal(TextAnchor a) {
  switch (a) {
    case TextAnchor::UpperCenter:
    case TextAnchor::MiddleCenter:
    case TextAnchor::LowerCenter:
      return HorizontalAlign::Center;
    case TextAnchor::UpperRight:
    case TextAnchor::MiddleRight:
    case TextAnchor::LowerRight:
      return HorizontalAlign::Right;
    default:
      return HorizontalAlign::Left;
  }
}

// Picks the row of the anchor; whatever is not middle or lower counts as top.
VerticalAlign Vertical(TextAnchor a) {
  switch (a) {
    case TextAnchor::MiddleLeft:
    case TextAnchor::MiddleCenter:
    case TextAnchor::MiddleRight:
      return VerticalAlign::Middle;
    case TextAnchor::LowerLeft:
    case TextAnchor::LowerCenter:
    case TextAnchor::LowerRight:
      return VerticalAlign::Bottom;
    default:
      return VerticalAlign::Top;
  }
}

}  // namespace

CanvasRenderer::CanvasRenderer(World& world) : world_(world), fonts_(world.Service<FontLibrary>()) {}
// Defined here because destroying the owned Gpu needs its complete type.
CanvasRenderer::~CanvasRenderer() = default;

// Call once a frame before drawing, as the frame number dates the cached layouts. The sweep runs
// at every 120th frame: at frame 240, a layout last used at 119 goes and one used at 120 stays.
void CanvasRenderer::BeginFrame() {
  drawCalls_ = 0;
  ++frame_;
  // Forget the layouts of texts that were not drawn for a while.
  if (frame_ % 120 == 0)
    for (auto it = texts_.begin(); it != texts_.end();)
      it = it->second.frame + 120 < frame_ ? texts_.erase(it) : std::next(it);
}

// Lays a text out again when one of its inputs differs from those stored with its last layout. The
// result lives in the cache entry, so it holds until the text is laid out anew or swept out by
// BeginFrame.
const TextLayoutResult& CanvasRenderer::TextLayoutFor(const Text& text, Vector2 size, float scale) {
  TextEntry& e = texts_[text.GetInstanceId()];
  // Stamped before the comparison, so a layout that is merely reused stays alive too.
  e.frame = frame_;
  const int alignment = static_cast<int>(text.alignment);
  const int wrap = static_cast<int>(text.horizontalOverflow);
  // A new entry has scale 0, which never matches.
  if (e.text == text.text && e.fontSize == text.fontSize && e.color == text.color &&
      e.alignment == alignment && e.wrap == wrap && e.richText == text.supportRichText &&
      e.lineSpacing == text.lineSpacing && e.size == size && e.scale == scale && e.font == text.font.name)
    return e.layout;
  e.text = text.text;
  e.fontSize = text.fontSize;
  e.color = text.color;
  e.alignment = alignment;
  e.wrap = wrap;
  e.richText = text.supportRichText;
  e.lineSpacing = text.lineSpacing;
  e.size = size;
  e.scale = scale;
  e.font = text.font.name;
  text.Runs(parser_, e.runs);
  // Font sizes are converted to whole target pixels, so glyphs are rasterised at the size they are
  // drawn: 14 at a scale of 1.5 becomes 21. The minimum of 1 keeps tiny text from reaching size 0.
  e.spans.clear();
  for (const TextRun& run : e.runs)
    e.spans.push_back({run.text, std::max(1, static_cast<int>(std::lround(run.style.size * scale))),
                       run.style.bold, run.style.italic, run.style.color});
  TextLayoutSettings settings;
  settings.fontName = e.font;
  // The rectangle is already in target pixels and must not be scaled again.
  settings.width = size.x;
  settings.height = size.y;
  settings.horizontal = Horizontal(text.alignment);
  settings.vertical = Vertical(text.alignment);
  settings.wrap = text.horizontalOverflow == HorizontalWrapMode::Wrap;
  settings.lineSpacing = text.lineSpacing;
  fonts_.layouter().Layout(fonts_, e.spans, settings, e.layout);
  ++layouts_;
  return e.layout;
}

void CanvasRenderer::AddText(const Text& text, const Rect& rect, float alpha, const Vector4& clip,
                             Walk& walk) {
  const float scale = walk.canvasScale * walk.toTarget;
  const TextLayoutResult& layout = TextLayoutFor(text, rect.size(), scale);
  GlyphAtlas& atlas = fonts_.atlas();
  for (const PlacedGlyph& g : layout.glyphs) {
    const AtlasGlyph& a = atlas.Get(*g.font, g.glyph, g.size, g.italic);
    // Spaces and glyphs that could not be rendered have no bitmap.
    if (a.width == 0) continue;
    // The pen is relative to the rectangle's lower left corner. With that corner at (100, 50), pen
    // (10, 20), left 1 and top 9, the bitmap's upper left corner is (111, 79); a height of 12 puts
    // its lower edge at 67.
    const Vector2 topLeft = rect.min + g.pen + Vector2(a.left, a.top);
    const Rect quad{{topLeft.x, topLeft.y - static_cast<float>(a.height)},
                    {topLeft.x + static_cast<float>(a.width), topLeft.y}};
    // Glyphs wholly outside the clip are dropped here; those partly inside keep their full quad
    // and carry the clip in their vertices.
    if (quad.max.x <= clip.x || quad.min.x >= clip.z || quad.max.y <= clip.y || quad.min.y >= clip.w)
      continue;
    // Atlas rows run downwards: the glyph's top row is at uvMin.y.
    geometry_.Quad(quad, {{a.uvMin.x, a.uvMax.y}, {a.uvMax.x, a.uvMin.y}}, Linear(g.color, alpha), clip, 1);
  }
}

// Adds the object and then everything below it. Alpha and clip are passed by value, so what a
// group or mask changes applies to its own subtree and not to its siblings.
void CanvasRenderer::Visit(SceneObject& object, const Rect& parentRect, float alpha, Vector4 clip,
                           Walk& walk) {
  if (!object.activeInHierarchy()) return;
  const ElementLayout layout = LayoutOf(object);
  // A disabled canvas hides its whole subtree, not just itself.
  if (layout.canvas && !layout.canvas->enabled()) return;
  if (layout.group && layout.group->enabled()) {
    alpha = layout.group->ignoreParentGroups ? layout.group->alpha : alpha * layout.group->alpha;
    if (alpha <= 0) return;  // nothing below shows
  }
  // An object without a rectangle passes its parent's on unchanged.
  const Rect canvasRect = layout.rect && &object != walk.root ? layout.rect->PlaceIn(parentRect) : parentRect;
  // Goes from canvas units straight to target pixels: a canvas scale of 2 in a viewport half as
  // wide as the screen gives 2 × 0.5 = 1.
  const float s = walk.canvasScale * walk.toTarget;
  const Rect target{canvasRect.min * s + walk.offset, canvasRect.max * s + walk.offset};
  if (layout.mask && layout.mask->isActiveAndEnabled()) {
    // The clip holds minimum x, minimum y, maximum x and maximum y. Nested masks intersect, so a
    // clip can shrink on the way down but not widen.
    clip = {std::max(clip.x, target.min.x), std::max(clip.y, target.min.y), std::min(clip.z, target.max.x),
            std::min(clip.w, target.max.y)};
    if (clip.x >= clip.z || clip.y >= clip.w) return;  // nothing below shows
  }
  // This skips the element's own drawing but not its children, which may lie outside their parent.
  // Text is exempt because its glyphs can overflow the rectangle; AddText tests them one by one.
  const bool outside =
      target.max.x <= clip.x || target.min.x >= clip.z || target.max.y <= clip.y || target.min.y >= clip.w;
  if (layout.rect && layout.drawn && layout.drawn->isActiveAndEnabled() &&
      (!outside || typeid(*layout.drawn) == typeid(Text))) {
    const Graphic& g = *layout.drawn;
    const uint32_t first = static_cast<uint32_t>(geometry_.vertices.size());
    // Points at the component's own shared pointer, and the batch keeps that address, so the
    // component must stay in place until Flush is done.
    const std::shared_ptr<Texture2D>* texture = nullptr;
    if (const auto* image = dynamic_cast<const Image*>(&g)) {
      AddImageGeometry(geometry_, *image, target, s, Linear(g.color, alpha), clip);
      if (image->sprite && image->sprite->texture()) texture = &image->sprite->texture();
    } else if (const auto* raw = dynamic_cast<const RawImage*>(&g)) {
      geometry_.Quad(target, raw->uvRect, Linear(g.color, alpha), clip);
      if (raw->texture) texture = &raw->texture;
    } else if (const auto* text = dynamic_cast<const Text*>(&g)) {
      AddText(*text, target, alpha, clip, walk);
    }
    // An element that produced no vertices starts no batch.
    const uint32_t added = static_cast<uint32_t>(geometry_.vertices.size()) - first;
    if (added > 0) {
      // Glyphs do not use the image texture, so text joins whatever batch is open. Image A, a text
      // and image A again make one batch; with image B in place of the text they make three.
      // Joining works because the new vertices directly follow those of the open batch.
      const bool glyphsOnly = texture == nullptr && dynamic_cast<const Text*>(&g) != nullptr;
      const Texture2D* key = texture ? texture->get() : nullptr;
      const Texture2D* last =
          batches_.empty() || !batches_.back().texture ? nullptr : batches_.back().texture->get();
      if (!batches_.empty() && (glyphsOnly || key == last)) batches_.back().count += added;
      else batches_.push_back({texture, first, added});
    }
  }
  for (size_t i = 0; i < object.childCount(); ++i) Visit(object.GetChild(i), canvasRect, alpha, clip, walk);
}

void CanvasRenderer::Build(Canvas& canvas, const Rect& viewport, Vector2 screen) {
  geometry_.vertices.clear();
  batches_.clear();
  SceneObject& root = canvas.gameObject();
  const float scale = canvas.EffectiveScaleFactor();
  // The canvas covers the screen; a camera canvas's screen is its camera's viewport.
  const float toTarget = screen.x > 0 ? viewport.width() / screen.x : 1;
  // One factor, taken from the widths, serves both axes: a viewport of 960 on a screen of 1920
  // gives 0.5.
  Walk walk{&root, scale, viewport.min, toTarget};
  // The walk starts at the canvas, so groups on the objects above it are multiplied in here. The
  // canvas's own group is left to Visit, or it would count twice.
  float alpha = 1;
  for (const SceneObject* o = root.parent(); o; o = o->parent())
    if (const CanvasGroup* g = o->GetComponent<CanvasGroup>(); g && g->enabled()) {
      alpha *= g->alpha;
      if (g->ignoreParentGroups) break;
    }
  const Vector4 clip{viewport.min.x, viewport.min.y, viewport.max.x, viewport.max.y};
  Visit(root, ScreenCanvasRect(scale), alpha, clip, walk);
}

// Builds the geometry without drawing it or touching GL. The reference is to the shared buffer,
// which the next Build overwrites.
const UiGeometry& CanvasRenderer::BuildCanvas(Canvas& canvas, Vector2 targetSize) {
  Build(canvas, {{0, 0}, targetSize}, targetSize);
  return geometry_;
}

void CanvasRenderer::Flush(const Rect& viewport, float depth, RenderTarget& target, bool depthTest) {
  if (geometry_.vertices.empty()) return;
  if (!gpu_) gpu_ = std::make_unique<Gpu>();
  Gpu& gpu = *gpu_;
  if (!gpu.Init()) return;
  GpuCache& cache = world_.Service<SceneRenderer>().cache();
  glUseProgram(gpu.program.id());
  glUniform2f(gpu.targetSize, static_cast<float>(target.width()), static_cast<float>(target.height()));
  glUniform1f(gpu.depth, depth);
  // The atlas goes to unit 1. Unit 0 is made active again afterwards because the loop below binds
  // each batch's image to the active unit.
  glActiveTexture(GL_TEXTURE1);
  gpu.UploadAtlas(fonts_.atlas());
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(gpu.vao);
  // The array buffer binding is not part of the vertex array, so it is set again before the
  // upload.
  glBindBuffer(GL_ARRAY_BUFFER, gpu.buffer);
  const size_t bytes = geometry_.vertices.size() * sizeof(UiVertex);
  StreamBufferData(GL_ARRAY_BUFFER, gpu.capacity, geometry_.vertices.data(), bytes);
  // Vertices are already in target pixels, with the camera's viewport offset included, so the GL
  // viewport spans the whole target.
  glViewport(0, 0, target.width(), target.height());
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_CULL_FACE);
  if (depthTest) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  // Elements of a canvas share one depth and rely on paint order, so they test depth at most and
  // do not write it.
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that coverage adds up: 0.5 drawn over 0.5 gives 0.5 + 0.25 =
  // 0.75, where the colour factors would give 0.5.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  (void)viewport;
  for (const Batch& batch : batches_) {
    // Batches of text or plain colour have no image and draw with the white texture.
    glBindTexture(GL_TEXTURE_2D, batch.texture ? cache.Texture(*batch.texture) : cache.WhiteTexture());
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(batch.first), static_cast<GLsizei>(batch.count));
    ++drawCalls_;
  }
  glDisable(GL_BLEND);
  // A depth mask left off would also keep later depth clears from working.
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
}

void CanvasRenderer::DrawCameraCanvases(const CameraView& view, RenderTarget& target) {
  Canvas::RootCanvasesTopmostFirst(canvases_);
  const Rect viewport{{static_cast<float>(view.x), static_cast<float>(view.y)},
                      {static_cast<float>(view.x + view.width), static_cast<float>(view.y + view.height)}};
  const Platform& platform = world_.platform();
  const Vector2 screen{static_cast<float>(platform.screenWidth), static_cast<float>(platform.screenHeight)};
  // The list has the topmost canvas first, so it is drawn backwards for the topmost to be painted
  // last.
  for (auto it = canvases_.rbegin(); it != canvases_.rend(); ++it) {
    Canvas& canvas = **it;
    if (canvas.renderMode != RenderMode::ScreenSpaceCamera || canvas.worldCamera.get() != view.camera)
      continue;
    // The plane's depth, so that scene objects in front of it hide it.
    const Vector4 clip = view.projection * Vector4(0, 0, -canvas.planeDistance, 1);
    // The perspective divide gives the plane's depth. The clamp keeps a canvas in view when its
    // plane lies beyond the camera's depth range.
    const float depth = clip.w != 0 ? std::clamp(clip.z / clip.w, -1.f, 1.f) : 0.f;
    Build(canvas, viewport, screen);
    Flush(viewport, depth, target, true);
  }
}

// Draw these after the cameras' output, since with the depth test off they cover whatever the
// target already holds.
void CanvasRenderer::DrawOverlays(RenderTarget& target) {
  Canvas::RootCanvasesTopmostFirst(canvases_);
  const Platform& platform = world_.platform();
  const Vector2 screen{static_cast<float>(platform.screenWidth), static_cast<float>(platform.screenHeight)};
  const Rect viewport{{0, 0}, {static_cast<float>(target.width()), static_cast<float>(target.height())}};
  for (auto it = canvases_.rbegin(); it != canvases_.rend(); ++it) {
    Canvas& canvas = **it;
    // A camera canvas without its camera draws as an overlay.
    if (canvas.renderMode == RenderMode::ScreenSpaceCamera && canvas.worldCamera &&
        canvas.worldCamera->isActiveAndEnabled())
      continue;
    Build(canvas, viewport, screen);
    Flush(viewport, -1, target, false);
  }
}

}  // namespace engine
