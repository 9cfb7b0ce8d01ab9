/*
 * Rasterises glyphs with FreeType into one square 8-bit image and remembers where each landed. Get
 * answers from the map when it can; on a miss it renders the glyph, asks Place for a spot and
 * copies the rows in. When Place finds no room, the image doubles or, at its largest, is emptied,
 * and Place is asked once more. A changed image raises the version, which tells a texture upload
 * that its copy is stale.
 */
#include "engine/text/glyph_atlas.h"

#include <algorithm>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "engine/text/font.h"

namespace engine {
namespace {
constexpr int kPadding = 1;  // empty pixels around each glyph, so bilinear sampling stays inside it
}

GlyphAtlas::GlyphAtlas() { Reset(kInitialSize); }

void GlyphAtlas::Reset(int size) {
  size_ = size;
  pixels_.assign(static_cast<size_t>(size) * static_cast<size_t>(size), 0);
  glyphs_.clear();
  shelfX_ = shelfY_ = shelfHeight_ = 0;
  ++version_;
}

void GlyphAtlas::Grow() {
  const int old = size_;
  std::vector<uint8_t> previous = std::move(pixels_);
  size_ = old * 2;
  pixels_.assign(static_cast<size_t>(size_) * static_cast<size_t>(size_), 0);
  // The row length changes, so each old row moves to a new offset: row 3 goes from byte 1536 to
  // 3072 when 512 becomes 1024.
  for (int row = 0; row < old; ++row)
    std::memcpy(&pixels_[static_cast<size_t>(row) * static_cast<size_t>(size_)],
                &previous[static_cast<size_t>(row) * static_cast<size_t>(old)], static_cast<size_t>(old));
  // Coordinates are fractions of the side: x = 128 was 0.25 of 512 and is 0.125 of 1024.
  for (auto& [key, glyph] : glyphs_) {
    glyph.uvMin *= 0.5f;
    glyph.uvMax *= 0.5f;
  }
  // New shelves start below the old ones, across the whole new width.
  shelfY_ += shelfHeight_;
  shelfX_ = 0;
  shelfHeight_ = 0;
  ++version_;
}

bool GlyphAtlas::Place(int width, int height, int& x, int& y) {
  const int w = width + 2 * kPadding, h = height + 2 * kPadding;
  if (w > size_ || h > size_) return false;
  // A shelf is as tall as its tallest cell, so the next one opens below that. A 10 × 14 glyph
  // takes a 12 × 16 cell.
  if (shelfX_ + w > size_) {
    shelfY_ += shelfHeight_;
    shelfX_ = 0;
    shelfHeight_ = 0;
  }
  if (shelfY_ + h > size_) return false;
  x = shelfX_ + kPadding;
  y = shelfY_ + kPadding;
  shelfX_ += w;
  shelfHeight_ = std::max(shelfHeight_, h);
  return true;
}

const AtlasGlyph& GlyphAtlas::Get(Font& font, uint32_t glyph, int pixelSize, bool italic) {
  const Key key{&font, glyph, static_cast<uint16_t>(std::clamp(pixelSize, 1, 65535)), italic};
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

  font.SetPixelSize(pixelSize);
  FT_Face face = font.face();
  if (italic) {
    // A slant of about 12 degrees for faces without an italic file.
    FT_Matrix shear{0x10000, 0x3800, 0, 0x10000};
    FT_Set_Transform(face, &shear, nullptr);
  }
  AtlasGlyph out;
  if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0) {
    if (font.syntheticBold && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE)
      FT_Outline_Embolden(&face->glyph->outline, std::max<FT_Pos>(pixelSize * 64 / 24, 32));
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
      const FT_Bitmap& bitmap = face->glyph->bitmap;
      out.width = static_cast<int>(bitmap.width);
      out.height = static_cast<int>(bitmap.rows);
      out.left = face->glyph->bitmap_left;
      out.top = face->glyph->bitmap_top;
    }
  }
  // The transform stays on the face until replaced, and would slant its upright glyphs too.
  if (italic) FT_Set_Transform(face, nullptr, nullptr);
  // A space or a failed load keeps zero size; it takes no room but is still stored, so it is not
  // tried again.
  if (out.width > 0 && out.height > 0) {
    int x = 0, y = 0;
    if (!Place(out.width, out.height, x, y)) {
      // Full: grow (keeping what is there), and at the largest size start over.
      if (size_ < kMaxSize) Grow();
      else Reset(size_);
      if (!Place(out.width, out.height, x, y)) return glyphs_[key] = AtlasGlyph{};
    }
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    for (int row = 0; row < out.height; ++row)
      std::memcpy(
          &pixels_[static_cast<size_t>(y + row) * static_cast<size_t>(size_) + static_cast<size_t>(x)],
          bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch, static_cast<size_t>(out.width));
    // Read after Place, because Grow may have changed the size.
    const float s = static_cast<float>(size_);
    out.uvMin = {x / s, y / s};
    out.uvMax = {(x + out.width) / s, (y + out.height) / s};
    ++version_;
  }
  return glyphs_[key] = out;
}

}  // namespace engine
