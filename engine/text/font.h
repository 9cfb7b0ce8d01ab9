#pragma once
// A font face from a TrueType/OpenType file: FreeType rasterises its glyphs,
// HarfBuzz shapes text with it. A face is used at one pixel size at a time
// (SetPixelSize before shaping or rasterising).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;
struct hb_font_t;

namespace engine {

// Line metrics at the face's current size, in pixels (descender negative).
struct FontMetrics {
  float ascender = 0;
  float descender = 0;
  float lineHeight = 0;
};

class Font {
 public:
  // Reads the file (at most 32 MiB) and opens its first face. Null with
  // `error` for a missing, unreadable or damaged file.
  static std::unique_ptr<Font> Load(FT_LibraryRec_* library, const std::filesystem::path& file,
                                    std::string& error);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const std::string& name() const { return name_; }
  // A face made bold by widening its outlines (when no bold file exists).
  bool syntheticBold = false;

  // Whether the face draws the character (Unicode code point).
  bool HasGlyph(uint32_t codePoint) const;

  void SetPixelSize(int pixels);
  int pixelSize() const { return pixelSize_; }
  FontMetrics metrics() const;
  FT_FaceRec_* face() const { return face_; }
  hb_font_t* shaper() const { return shaper_; }

 private:
  Font() = default;
  std::string name_;
  std::string bytes_;  // FreeType reads the face from memory
  FT_FaceRec_* face_ = nullptr;
  hb_font_t* shaper_ = nullptr;
  int pixelSize_ = 0;
};

}  // namespace engine
