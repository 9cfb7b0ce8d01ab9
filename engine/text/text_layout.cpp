/*
 * Turns styled spans into positioned glyphs in three passes over shared buffers: shape, break,
 * place. Layout cuts each span at line feeds, ShapeWithFallbacks cuts each piece into runs of one
 * font, and Shape has HarfBuzz turn a run into entries appended to shaped_. Lines are index ranges
 * into shaped_, so that list must stay unchanged once breaking begins. The one HarfBuzz buffer
 * serves both for finding the runs and for shaping them, so the runs are complete before the first
 * is shaped.
 */
#include "engine/text/text_layout.h"

#include <algorithm>
#include <cmath>

#include <hb.h>

#include "engine/text/font.h"
#include "engine/text/font_library.h"

namespace engine {

TextLayouter::TextLayouter() : buffer_(hb_buffer_create()) {}
TextLayouter::~TextLayouter() { hb_buffer_destroy(buffer_); }

void TextLayouter::Shape(Font& font, const TextSpan& span, std::string_view text) {
  font.SetPixelSize(span.size);
  const FontMetrics m = font.metrics();
  // Clearing also drops the script and direction of the previous run, so they are guessed afresh
  // for each one.
  hb_buffer_clear_contents(buffer_);
  hb_buffer_add_utf8(buffer_, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
  hb_buffer_guess_segment_properties(buffer_);
  hb_shape(font.shaper(), buffer_, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer_, &count);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer_, &count);
  for (unsigned i = 0; i < count; ++i) {
    // After shaping, codepoint holds a glyph index, so the character is found through the cluster,
    // a byte offset into the run.
    const char c = info[i].cluster < text.size() ? text[info[i].cluster] : '\0';
    // Positions come in 64ths of a pixel: an advance of 640 is 10 pixels.
    shaped_.push_back({&font,
                       info[i].codepoint,
                       span.size,
                       span.italic,
                       pos[i].x_advance / 64.f,
                       {pos[i].x_offset / 64.f, pos[i].y_offset / 64.f},
                       m.ascender,
                       m.descender,
                       m.lineHeight,
                       span.color,
                       c == ' ' || c == '\t',
                       false});
  }
}

void TextLayouter::ShapeWithFallbacks(FontLibrary& fonts, Font& font, const TextSpan& span,
                                      std::string_view text) {
  // The buffer decodes the UTF-8: before shaping, each entry is one
  // character and its byte offset.
  hb_buffer_clear_contents(buffer_);
  hb_buffer_add_utf8(buffer_, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer_, &count);
  runs_.clear();
  for (unsigned i = 0; i < count; ++i) {
    Font* drawing = &fonts.FontFor(font, span.bold, info[i].codepoint);
    // Neighbouring characters drawn by the same font share a run. Two Latin letters followed by a
    // two-byte character from a fallback give runs beginning at bytes 0 and 2.
    if (runs_.empty() || runs_.back().font != drawing) runs_.push_back({drawing, info[i].cluster});
  }
  for (size_t r = 0; r < runs_.size(); ++r) {
    // A run reaches to the start of the next, the last one to the end of the piece. The offsets
    // were copied into runs_ because Shape overwrites the buffer that info points into.
    const size_t end = r + 1 < runs_.size() ? runs_[r + 1].begin : text.size();
    Shape(*runs_[r].font, span, text.substr(runs_[r].begin, end - runs_[r].begin));
  }
}

void TextLayouter::Layout(FontLibrary& fonts, const std::vector<TextSpan>& spans,
                          const TextLayoutSettings& settings, TextLayoutResult& out) {
  out.glyphs.clear();
  out.lineCount = 0;
  out.size = Vector2(0);
  shaped_.clear();
  lines_.clear();

  // Shape each span, one piece per line of it; a line feed becomes a marker.
  for (const TextSpan& span : spans) {
    Font* font = fonts.Get(settings.fontName, span.bold);
    // A span without a font is dropped whole, its line feeds included.
    if (!font) continue;
    std::string_view rest = span.text;
    while (!rest.empty()) {
      const size_t feed = rest.find('\n');
      const std::string_view piece = rest.substr(0, feed);
      if (!piece.empty()) ShapeWithFallbacks(fonts, *font, span, piece);
      if (feed == std::string_view::npos) break;
      font->SetPixelSize(span.size);
      const FontMetrics m = font->metrics();
      // The marker carries the font's metrics, so a blank line between two line feeds still has a
      // height.
      shaped_.push_back({font,
                         0,
                         span.size,
                         false,
                         0,
                         {0, 0},
                         m.ascender,
                         m.descender,
                         m.lineHeight,
                         span.color,
                         false,
                         true});
      rest.remove_prefix(feed + 1);
    }
  }

  // Break into lines.
  auto close = [&](size_t begin, size_t end) {
    Line line{begin, end, 0, 0, 0, 0};
    size_t visibleEnd = end;  // trailing spaces take no width
    while (visibleEnd > begin && (shaped_[visibleEnd - 1].space || shaped_[visibleEnd - 1].newline))
      --visibleEnd;
    for (size_t i = begin; i < end; ++i) {
      if (i < visibleEnd) line.width += shaped_[i].advance;
      // Trailing spaces still count for the height, though not for the width. Descenders lie below
      // the baseline and are negative, hence the minimum.
      line.ascender = std::max(line.ascender, shaped_[i].ascender);
      line.descender = std::min(line.descender, shaped_[i].descender);
      line.height = std::max(line.height, shaped_[i].lineHeight);
    }
    lines_.push_back(line);
  };
  // lastBreak is the index just after the latest space, or lineStart when the line has none yet.
  size_t lineStart = 0, lastBreak = 0;
  float x = 0;
  for (size_t i = 0; i < shaped_.size(); ++i) {
    const Shaped& g = shaped_[i];
    if (g.newline) {
      close(lineStart, i + 1);
      lineStart = lastBreak = i + 1;
      x = 0;
      continue;
    }
    // A space may overhang the edge, and the first glyph of a line stays on it however wide, so
    // each line holds at least one glyph. The small tolerance absorbs rounding in the summed
    // advances.
    if (settings.wrap && !g.space && i > lineStart && x + g.advance > settings.width + 0.01f) {
      const size_t breakAt = lastBreak > lineStart ? lastBreak : i;
      close(lineStart, breakAt);
      lineStart = lastBreak = breakAt;
      x = 0;
      // The glyphs after the break move down with their word and are measured again. With advances
      // of 10 and a width of 50, "aaa bbb" overflows at index 5, breaks at 4, and x restarts at
      // 10.
      for (size_t k = breakAt; k < i; ++k) x += shaped_[k].advance;
    }
    x += g.advance;
    if (g.space) lastBreak = i + 1;
  }
  if (lineStart < shaped_.size() || shaped_.empty() || shaped_.back().newline)
    close(lineStart, shaped_.size());
  // A text with nothing in it has no line.
  if (shaped_.empty()) lines_.clear();

  // Place the lines: their heights stack from the top, scaled by the spacing.
  float total = 0;
  for (const Line& line : lines_) total += line.height * settings.lineSpacing;
  // The last line counts from ascender to descender instead of its full height. Two lines of
  // height 20, ascender 14 and descender -4 give 40 - 20 + 18 = 38.
  if (!lines_.empty())
    total -=
        (lines_.back().height * settings.lineSpacing) - (lines_.back().ascender - lines_.back().descender);
  float top = settings.height;
  // The y axis points up, so top is the upper edge of the block. In a height of 100, a block of 38
  // starts at 69, with 31 left above and below.
  if (settings.vertical == VerticalAlign::Middle) top = (settings.height + total) * 0.5f;
  else if (settings.vertical == VerticalAlign::Bottom) top = total;
  float baseline = top;
  float widest = 0;
  for (size_t n = 0; n < lines_.size(); ++n) {
    const Line& line = lines_[n];
    // The first baseline lies one ascender below the top, later ones a scaled line height lower:
    // 69 - 14 = 55, then 35.
    baseline -= n == 0 ? line.ascender : line.height * settings.lineSpacing;
    float penX = 0;
    if (settings.horizontal == HorizontalAlign::Center) penX = (settings.width - line.width) * 0.5f;
    else if (settings.horizontal == HorizontalAlign::Right) penX = settings.width - line.width;
    // Whole pixels keep glyphs sharp.
    penX = std::round(penX);
    const float y = std::round(baseline);
    for (size_t i = line.begin; i < line.end; ++i) {
      const Shaped& g = shaped_[i];
      if (g.newline) continue;
      out.glyphs.push_back({g.font, g.glyph, g.size, g.italic, {penX + g.offset.x, y + g.offset.y}, g.color});
      penX += g.advance;
    }
    widest = std::max(widest, line.width);
  }
  out.lineCount = static_cast<int>(lines_.size());
  out.size = {widest, total};
}

}  // namespace engine
