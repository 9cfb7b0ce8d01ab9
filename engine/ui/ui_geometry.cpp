/*
 * Builds the triangle list for an image according to its type. AddImageGeometry works out the
 * texture rectangle and hands over to the sliced, tiled or filled builder, falling back to one
 * plain quad when a type lacks the texture or borders it needs. Bar fills crop a quad, while
 * radial fills go through Sweep, which cuts a fan of triangles to the rectangle. Output is
 * appended to the caller's UiGeometry, so several images can share one list.
 */
#include "engine/ui/ui_geometry.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/image.h"

namespace engine {
namespace {

constexpr int kMaxTiles = 1024;  // a tiled image draws at most this many tiles

Vector2 Lerp(const Rect& r, Vector2 t) { return r.min + r.size() * t; }

// Fits the sprite's aspect into the rectangle, centred.
Rect PreserveAspect(const Rect& rect, Vector2 spriteSize) {
  // Empty sizes are returned unchanged, which also keeps the divisions below away from zero.
  if (spriteSize.x <= 0 || spriteSize.y <= 0 || rect.width() <= 0 || rect.height() <= 0) return rect;
  const float aspect = spriteSize.x / spriteSize.y;
  Vector2 size = rect.size();
  // The side that is too long is shortened: a square sprite in a 200 by 100 rectangle becomes 100
  // by 100, with 50 pixels free on the left and right.
  if (size.x / size.y > aspect) size.x = size.y * aspect;
  else size.y = size.x / aspect;
  const Vector2 min = rect.center() - size * 0.5f;
  return {min, min + size};
}

void Sliced(UiGeometry& out, const Sprite& sprite, const Rect& rect, float pixelScale, const Vector4& color,
            const Vector4& clip) {
  // Borders in target pixels (a sprite of 100 pixels per unit draws its borders one canvas unit per pixel).
  const Vector4 b = sprite.border();
  // The border's x, y, z and w are left, bottom, right and top. At 100 pixels per unit and a
  // pixelScale of 2, a 10 pixel border becomes 20 target pixels.
  Vector4 px = b * (100.0f / sprite.pixelsPerUnit()) * pixelScale;
  // Borders wider than the rectangle shrink in proportion.
  const float w = px.x + px.z, h = px.y + px.w;
  // Both sides shrink by the same factor: borders of 30 and 30 in a width of 40 become 20 and 20,
  // leaving no middle column.
  if (w > rect.width() && w > 0) px.x *= rect.width() / w, px.z *= rect.width() / w;
  if (h > rect.height() && h > 0) px.y *= rect.height() / h, px.w *= rect.height() / h;
  const float xs[4] = {rect.min.x, rect.min.x + px.x, rect.max.x - px.z, rect.max.x};
  const float ys[4] = {rect.min.y, rect.min.y + px.y, rect.max.y - px.w, rect.max.y};
  const Vector2 uvMin = sprite.uvMin(), uvMax = sprite.uvMax();
  const float tw = static_cast<float>(sprite.texture()->width()),
              th = static_cast<float>(sprite.texture()->height());
  // Texture cuts use the unscaled border in texels, so a shrunken corner still shows its whole
  // corner art.
  const float us[4] = {uvMin.x, uvMin.x + b.x / tw, uvMax.x - b.z / tw, uvMax.x};
  const float vs[4] = {uvMin.y, uvMin.y + b.y / th, uvMax.y - b.w / th, uvMax.y};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) {
      // Columns or rows without extent are skipped, such as a middle squeezed out by the borders
      // or a side with no border.
      if (xs[x + 1] <= xs[x] || ys[y + 1] <= ys[y]) continue;
      out.Quad({{xs[x], ys[y]}, {xs[x + 1], ys[y + 1]}}, {{us[x], vs[y]}, {us[x + 1], vs[y + 1]}}, color,
               clip);
    }
}

void Tiled(UiGeometry& out, const Sprite& sprite, const Rect& rect, float pixelScale, const Vector4& color,
           const Vector4& clip) {
  const Vector2 tile =
      Vector2(sprite.rect().width, sprite.rect().height) * (100.0f / sprite.pixelsPerUnit()) * pixelScale;
  // A tile without extent would never advance the loops below.
  if (tile.x <= 0 || tile.y <= 0) return;
  const Vector2 uvMin = sprite.uvMin(), uvMax = sprite.uvMax();
  int drawn = 0;
  // The count is shared by both loops, so the limit holds for the whole image; rows fill from the
  // bottom, and what lies past the limit is not drawn.
  for (float y = rect.min.y; y < rect.max.y && drawn < kMaxTiles; y += tile.y)
    for (float x = rect.min.x; x < rect.max.x && drawn < kMaxTiles; x += tile.x, ++drawn) {
      // The last tile of a row or column is cut, with its texture cut to match.
      const Vector2 end = glm::min(Vector2(x, y) + tile, rect.max);
      // The fraction of the tile that fits: with tiles 50 wide in a width of 120, the third is 20
      // wide and shows 0.4 of the texture's width.
      const Vector2 part = (end - Vector2(x, y)) / tile;
      out.Quad({{x, y}, end}, {uvMin, uvMin + (uvMax - uvMin) * part}, color, clip);
    }
}

// The point where the ray from `center` at `angle` (radians) leaves `rect`.
Vector2 RayToEdge(const Rect& rect, Vector2 center, float angle) {
  const Vector2 d{std::cos(angle), std::sin(angle)};
  float t = 1e30f;
  // Each side that the ray heads for gives a distance, and the nearest wins. The small threshold
  // matters when the centre lies on an edge: the cosine of a float pi / 2 is slightly negative,
  // and without the threshold a ray going straight up from the bottom-left corner would hit the
  // left side at distance 0 and collapse onto the centre.
  if (d.x > 1e-6f) t = std::min(t, (rect.max.x - center.x) / d.x);
  if (d.x < -1e-6f) t = std::min(t, (rect.min.x - center.x) / d.x);
  if (d.y > 1e-6f) t = std::min(t, (rect.max.y - center.y) / d.y);
  if (d.y < -1e-6f) t = std::min(t, (rect.min.y - center.y) / d.y);
  if (t > 1e29f) t = 0;
  return center + d * t;
}

// A sweep from `start` over `sweep` radians around `center`, cut to the rectangle.
void Sweep(UiGeometry& out, const Rect& rect, const Rect& uv, Vector2 center, float start, float sweep,
           const Vector4& color, const Vector4& clip) {
  // The size check also protects the division in the vertex helper.
  if (std::fabs(sweep) < 1e-6f || rect.width() <= 0 || rect.height() <= 0) return;
  // Texture coordinates follow the position in the full rectangle, so a sweep uncovers the image
  // instead of stretching it.
  auto vertex = [&](Vector2 p) {
    const Vector2 t = (p - rect.min) / rect.size();
    return UiVertex{p, Lerp(uv, t), color, clip, 0};
  };
  // Samples at the corners' angles as well, so the cut follows the edges exactly.
  float angles[64];
  // At most 37 angles are stored: the start, 31 steps between, four corners and the end.
  int n = 0;
  angles[n++] = start;
  const Vector2 corners[4] = {rect.min, {rect.max.x, rect.min.y}, rect.max, {rect.min.x, rect.max.y}};
  constexpr int kSteps = 32;
  for (int i = 1; i < kSteps; ++i) angles[n++] = start + sweep * static_cast<float>(i) / kSteps;
  for (const Vector2& c : corners) {
    const Vector2 d = c - center;
    // The centre itself can be a corner, as in Radial90, and then has no direction.
    if (glm::length(d) < 1e-4f) continue;
    float a = std::atan2(d.y, d.x);
    // Bring the corner's angle into the sweep's range, if it is in it.
    const float twoPi = 6.28318530718f;
    float rel = (a - start) / (sweep > 0 ? 1.f : -1.f);
    // rel is the turn from the start to the corner in the sweep's own direction. fmod keeps the
    // sign, so a second pass brings it into 0 to 2 pi: a turn of -pi/4 becomes 7 pi/4, which a
    // quarter sweep then rejects.
    rel = std::fmod(std::fmod(rel, twoPi) + twoPi, twoPi);
    if (rel > 0 && rel < std::fabs(sweep)) angles[n++] = start + rel * (sweep > 0 ? 1.f : -1.f);
  }
  angles[n++] = start + sweep;
  // Corner angles were appended out of order; sorting along the sweep makes neighbouring entries
  // bound one triangle each.
  if (sweep > 0) std::sort(angles, angles + n);
  else std::sort(angles, angles + n, std::greater<float>());
  const UiVertex c = vertex(center);
  for (int i = 0; i + 1 < n; ++i) {
    // A corner that falls exactly on a step would give a triangle without area.
    if (angles[i + 1] == angles[i]) continue;
    out.Triangle(c, vertex(RayToEdge(rect, center, angles[i])),
                 vertex(RayToEdge(rect, center, angles[i + 1])));
  }
}

void Filled(UiGeometry& out, const Image& image, const Rect& rect, const Rect& uv, const Vector4& color,
            const Vector4& clip) {
  const float amount = image.fillAmount();
  if (amount <= 0) return;
  const int origin = image.fillOrigin;
  const float pi = 3.14159265359f;
  // Angles grow counterclockwise because y points up, so a clockwise fill has a negative sweep.
  const float direction = image.fillClockwise ? -1.f : 1.f;
  switch (image.fillMethod) {
    case Image::FillMethod::Horizontal:
    case Image::FillMethod::Vertical: {
      const int axis = image.fillMethod == Image::FillMethod::Horizontal ? 0 : 1;
      Rect r = rect, t = uv;
      // Origin 0 grows from the left (bottom), 1 from the right (top).
      if (origin == 1) {
        // Position and texture are cropped by the same fraction: 0.25 of a 200 wide bar draws 50
        // pixels with a quarter of the texture.
        r.min[axis] = rect.max[axis] - rect.size()[axis] * amount;
        t.min[axis] = uv.max[axis] - uv.size()[axis] * amount;
      } else {
        r.max[axis] = rect.min[axis] + rect.size()[axis] * amount;
        t.max[axis] = uv.min[axis] + uv.size()[axis] * amount;
      }
      out.Quad(r, t, color, clip);
      break;
    }
    case Image::FillMethod::Radial90: {
      // Around a corner: 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right; a
      // clockwise sweep starts along the edge that the clock's hand leaves first.
      const Vector2 corners[4] = {rect.min, {rect.min.x, rect.max.y}, rect.max, {rect.max.x, rect.min.y}};
      const float clockwiseStarts[4] = {pi / 2, 0, -pi / 2, pi};
      const int o = std::clamp(origin, 0, 3);
      // Counterclockwise begins at the other edge: at the bottom-left corner, clockwise turns from
      // up (pi / 2) to right (0), and counterclockwise turns from right to up.
      const float start = image.fillClockwise ? clockwiseStarts[o] : clockwiseStarts[o] - pi / 2;
      Sweep(out, rect, uv, corners[o], start, direction * (pi / 2) * amount, color, clip);
      break;
    }
    case Image::FillMethod::Radial180: {
      // Around an edge's middle: 0 bottom, 1 left, 2 top, 3 right.
      const Vector2 c = rect.center();
      const Vector2 centers[4] = {{c.x, rect.min.y}, {rect.min.x, c.y}, {c.x, rect.max.y}, {rect.max.x, c.y}};
      const float clockwiseStarts[4] = {pi, pi / 2, 0, -pi / 2};
      const int o = std::clamp(origin, 0, 3);
      // From the bottom middle, clockwise runs from left (pi) over the top to right (0), and
      // counterclockwise starts at the right.
      const float start = image.fillClockwise ? clockwiseStarts[o] : clockwiseStarts[o] - pi;
      Sweep(out, rect, uv, centers[o], start, direction * pi * amount, color, clip);
      break;
    }
    case Image::FillMethod::Radial360: {
      // Starting at 0 the bottom, 1 the right, 2 the top, 3 the left edge's middle.
      const float starts[4] = {-pi / 2, 0, pi / 2, pi};
      Sweep(out, rect, uv, rect.center(), starts[std::clamp(origin, 0, 3)], direction * 2 * pi * amount,
            color, clip);
      break;
    }
  }
}

}  // namespace

void UiGeometry::Quad(const Rect& p, const Rect& uv, const Vector4& color, const Vector4& clip, float mode) {
  const UiVertex a{p.min, uv.min, color, clip, mode};
  const UiVertex b{{p.max.x, p.min.y}, {uv.max.x, uv.min.y}, color, clip, mode};
  const UiVertex c{p.max, uv.max, color, clip, mode};
  const UiVertex d{{p.min.x, p.max.y}, {uv.min.x, uv.max.y}, color, clip, mode};
  // Both triangles share the diagonal from a to c and run counterclockwise with y up; shared
  // corners are repeated because the list has no indices.
  vertices.insert(vertices.end(), {a, b, c, a, c, d});
}

void UiGeometry::Triangle(const UiVertex& a, const UiVertex& b, const UiVertex& c) {
  vertices.insert(vertices.end(), {a, b, c});
}

void AddImageGeometry(UiGeometry& out, const Image& image, const Rect& rect, float pixelScale,
                      const Vector4& color, const Vector4& clip) {
  const Sprite* sprite = image.sprite.get();
  const bool textured = sprite && sprite->texture();
  // Without a texture the coordinates span 0 to 1, so filled and plain images still get usable
  // values.
  const Rect uv = textured ? Rect{sprite->uvMin(), sprite->uvMax()} : Rect{{0, 0}, {1, 1}};
  const Vector2 spriteSize = textured ? Vector2(sprite->rect().width, sprite->rect().height) : Vector2(0);
  switch (image.type) {
    case Image::Type::Sliced:
      if (textured && sprite->border() != Vector4(0))
        return Sliced(out, *sprite, rect, pixelScale, color, clip);
      break;
    case Image::Type::Tiled:
      if (textured) return Tiled(out, *sprite, rect, pixelScale, color, clip);
      break;
    case Image::Type::Filled:
      return Filled(out, image, image.preserveAspect && textured ? PreserveAspect(rect, spriteSize) : rect,
                    uv, color, clip);
    case Image::Type::Simple:
      break;
  }
  out.Quad(image.preserveAspect && textured ? PreserveAspect(rect, spriteSize) : rect, uv, color, clip);
}

}  // namespace engine
