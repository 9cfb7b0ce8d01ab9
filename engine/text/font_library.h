#pragma once
// The fonts of a world (a world service): faces by name, loaded on first use
// from the content folder's fonts/ (`<name>.ttf`, the bold face from
// `<name>-Bold.ttf`, else the regular one emboldened), the one glyph atlas
// they share, and a text layouter. A font that cannot be loaded is reported
// once and the default font ("DejaVuSans") takes its place.
//
// A character the text's font does not draw is drawn with the first font of
// the fallback chain that does (by default the default font), so a text in
// a font without Cyrillic still shows Cyrillic; a character no font of the
// chain draws keeps the text's font (its missing-glyph box).
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/text/glyph_atlas.h"
#include "engine/text/text_layout.h"

struct FT_LibraryRec_;

namespace engine {

class Font;
class World;

inline constexpr const char* kDefaultFont = "DejaVuSans";

class FontLibrary {
 public:
  explicit FontLibrary(World& world);
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // Where fonts are read from (default: <content folder>/fonts).
  void SetFontFolder(std::filesystem::path folder) { folder_ = std::move(folder); }
  const std::filesystem::path& fontFolder() const { return folder_; }

  // The face, or null when neither it nor the default font can be loaded.
  Font* Get(std::string_view name, bool bold);

  // The families tried, in order, for characters a text's font lacks.
  void SetFallbacks(std::vector<std::string> families);
  const std::vector<std::string>& fallbacks() const { return fallbacks_; }
  // The font that draws `codePoint` for a text in `font`: `font` itself
  // when it has the glyph (or no font of the chain has it), else the first
  // font of the fallback chain that has it.
  Font& FontFor(Font& font, bool bold, uint32_t codePoint);

  GlyphAtlas& atlas() { return atlas_; }
  TextLayouter& layouter() { return layouter_; }

 private:
  Font* Load(const std::string& key, const std::string& file, bool bold);

  FT_LibraryRec_* library_ = nullptr;
  std::filesystem::path folder_;
  std::unordered_map<std::string, std::unique_ptr<Font>> fonts_;  // null: could not be loaded
  std::vector<std::string> fallbacks_{kDefaultFont};
  // The chain's fonts, regular and bold, looked up once.
  std::vector<Font*> chain_[2];
  bool chainResolved_[2] = {false, false};
  GlyphAtlas atlas_;
  TextLayouter layouter_;
};

}  // namespace engine
