/*
 * Opens a font from bytes held in memory and keeps a FreeType face and a HarfBuzz font over it in
 * step. Load builds both and sets a first size, SetPixelSize changes them together, and metrics
 * reads the size set last.
 */
#include "engine/text/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include "engine/assets/file_io.h"

namespace engine {
namespace {
constexpr uint64_t kFontFileMaxBytes = 32u << 20;
}

std::unique_ptr<Font> Font::Load(FT_LibraryRec_* library, const std::filesystem::path& file,
                                 std::string& error) {
  std::unique_ptr<Font> font(new Font());
  font->name_ = file.stem().string();
  // FreeType does not copy these bytes, so they must stay unchanged in the Font while its face
  // lives.
  if (!ReadWholeFile(file, kFontFileMaxBytes, font->bytes_, error)) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(font->bytes_.data()),
                         static_cast<FT_Long>(font->bytes_.size()), 0, &face) != 0 ||
      !face) {
    error = "font " + file.string() + " is not a font file FreeType can read";
    return nullptr;
  }
  font->face_ = face;
  // HarfBuzz takes its own reference to the face, so the destructor has to release both.
  font->shaper_ = hb_ft_font_create_referenced(face);
  font->SetPixelSize(16);
  return font;
}

Font::~Font() {
  if (shaper_) hb_font_destroy(shaper_);
  if (face_) FT_Done_Face(face_);
}

bool Font::HasGlyph(uint32_t codePoint) const { return FT_Get_Char_Index(face_, codePoint) != 0; }

void Font::SetPixelSize(int pixels) {
  if (pixels < 1) pixels = 1;
  if (pixels == pixelSize_) return;
  FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(pixels));
  // HarfBuzz keeps its own scale taken from the face; without this call shaping would go on using
  // the old size.
  hb_ft_font_changed(shaper_);
  pixelSize_ = pixels;
}

FontMetrics Font::metrics() const {
  // FreeType gives these in 1/64 pixel: 1216 becomes 19.
  const FT_Size_Metrics& m = face_->size->metrics;
  return {static_cast<float>(m.ascender) / 64.f, static_cast<float>(m.descender) / 64.f,
          static_cast<float>(m.height) / 64.f};
}

}  // namespace engine
