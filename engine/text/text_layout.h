#pragma once
// Lays text out in a rectangle: each styled span is shaped with HarfBuzz
// (script and direction guessed from the text, so Cyrillic, Greek and
// right-to-left scripts shape as they should), lines break at spaces when
// the text is wider than the rectangle (a word longer than a line breaks
// between characters) and at line feeds, and lines are aligned
// horizontally and vertically. Sizes and positions are in pixels.
//
// A TextLayouter keeps its buffers: laying the same amount of text out
// again allocates nothing.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/types.h"

struct hb_buffer_t;

namespace engine {

class Font;
class FontLibrary;

enum class HorizontalAlign : uint8_t { Left, Center, Right };
enum class VerticalAlign : uint8_t { Top, Middle, Bottom };

struct TextSpan {
  std::string_view text;
  int size = 14;  // pixels
  bool bold = false;
  bool italic = false;
  Color color = Color::White();
};

struct TextLayoutSettings {
  std::string_view fontName;  // empty: the default font
  float width = 0;            // the rectangle, in pixels
  float height = 0;
  HorizontalAlign horizontal = HorizontalAlign::Left;
  VerticalAlign vertical = VerticalAlign::Top;
  bool wrap = true;       // break lines wider than the rectangle
  float lineSpacing = 1;  // factor of the font's line height
};

struct PlacedGlyph {
  Font* font;
  uint32_t glyph;
  int size;
  bool italic;
  Vector2 pen;  // where the glyph's origin sits, relative to the rectangle's bottom-left, y up
  Color color;
};

struct TextLayoutResult {
  std::vector<PlacedGlyph> glyphs;
  int lineCount = 0;
  Vector2 size{0};  // width of the widest line, height of all lines
};

class TextLayouter {
 public:
  TextLayouter();
  ~TextLayouter();
  TextLayouter(const TextLayouter&) = delete;
  TextLayouter& operator=(const TextLayouter&) = delete;

  void Layout(FontLibrary& fonts, const std::vector<TextSpan>& spans, const TextLayoutSettings& settings,
              TextLayoutResult& out);

 private:
  struct Shaped {
    Font* font;
    uint32_t glyph;
    int size;
    bool italic;
    float advance;
    Vector2 offset;
    float ascender, descender, lineHeight;
    Color color;
    bool space;    // a break may follow
    bool newline;  // a line ends here (the glyph itself is not drawn)
  };
  struct Line {
    size_t begin, end;  // shaped glyphs
    float width, ascender, descender, height;
  };
  struct Run {
    Font* font;
    size_t begin;  // byte offset in the piece
  };
  // Splits the piece into runs by the font that draws each character (the
  // span's, or a fallback), then shapes each run.
  void ShapeWithFallbacks(FontLibrary& fonts, Font& font, const TextSpan& span, std::string_view text);
  void Shape(Font& font, const TextSpan& span, std::string_view text);

  hb_buffer_t* buffer_;
  std::vector<Shaped> shaped_;
  std::vector<Line> lines_;
  std::vector<Run> runs_;
};

}  // namespace engine
