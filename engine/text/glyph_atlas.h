#pragma once
// One texture of rasterised glyphs (8-bit coverage), filled as glyphs are
// first drawn: each glyph of a font at a pixel size (upright or slanted) is
// rasterised once and found again by a hash look-up. Shelves of rows are
// packed left to right; when the atlas is full it doubles once (up to
// kMaxSize, keeping its glyphs), then starts over empty (the next frame
// rasterises what it draws).
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/types.h"

namespace engine {

class Font;

struct AtlasGlyph {
  Vector2 uvMin{0}, uvMax{0};  // texture coordinates (v grows downwards: row 0 is the top)
  int width = 0, height = 0;   // bitmap size in pixels (0: nothing to draw, e.g. a space)
  int left = 0, top = 0;       // bitmap origin relative to the pen, y up
};

class GlyphAtlas {
 public:
  static constexpr int kInitialSize = 512;
  static constexpr int kMaxSize = 2048;

  GlyphAtlas();

  // The glyph, rasterised now if it is new.
  const AtlasGlyph& Get(Font& font, uint32_t glyph, int pixelSize, bool italic);

  int size() const { return size_; }
  // size × size bytes, row 0 at the top.
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  // Grows whenever pixels change; the renderer uploads when it differs.
  uint64_t version() const { return version_; }
  size_t glyphCount() const { return glyphs_.size(); }

 private:
  struct Key {
    const Font* font;
    uint32_t glyph;
    uint16_t size;
    bool italic;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      size_t h = std::hash<const void*>()(k.font);
      h ^= (static_cast<size_t>(k.glyph) << 17) ^ (static_cast<size_t>(k.size) << 3) ^ (k.italic ? 1u : 0u);
      return h * 0x9E3779B97F4A7C15ull;
    }
  };
  bool Place(int width, int height, int& x, int& y);
  void Reset(int size);
  void Grow();

  int size_ = 0;
  std::vector<uint8_t> pixels_;
  std::unordered_map<Key, AtlasGlyph, KeyHash> glyphs_;
  int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
  uint64_t version_ = 1;
};

}  // namespace engine
