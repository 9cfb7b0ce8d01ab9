/*
 * Finds a font by name and, for single characters, a substitute that has the glyph. Get tries the
 * requested family and then the default through Load, which caches each outcome by key; FontFor
 * builds its fallback chain through Get on the first character that needs it. Returned fonts
 * belong to the cache and live until the library is destroyed.
 */
#include "engine/text/font_library.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/core/log.h"
#include "engine/text/font.h"
#include "engine/world/world.h"

namespace engine {

FontLibrary::FontLibrary(World& world) {
  if (FT_Init_FreeType(&library_) != 0) {
    library_ = nullptr;
    Log::Error("FreeType could not be initialised: no text will be drawn");
  }
  const std::string& content = world.platform().dataPath;
  folder_ = std::filesystem::path(content.empty() ? "content" : content) / "fonts";
}

FontLibrary::~FontLibrary() {
  // Fonts must go before the FreeType library: closing it frees their faces too, and Font's
  // destructor would then release a dangling face.
  fonts_.clear();
  if (library_) FT_Done_FreeType(library_);
}

Font* FontLibrary::Load(const std::string& key, const std::string& file, bool bold) {
  auto [it, added] = fonts_.try_emplace(key);
  // A null entry counts as found too, so a font that failed to load is not read again.
  if (!added) return it->second.get();
  if (!library_) return nullptr;
  std::string error;
  std::unique_ptr<Font> font = Font::Load(library_, folder_ / file, error);
  // Dropping the 5 characters of "-Bold" turns the key "Serif-Bold" into the file "Serif.ttf".
  if (!font && bold) {
    // No bold face: embolden the regular one.
    font = Font::Load(library_, folder_ / (key.substr(0, key.size() - 5) + ".ttf"), error);
    if (font) font->syntheticBold = true;
  }
  if (!font && !bold) Log::Error("Cannot load font '" + key + "': " + error);
  it->second = std::move(font);
  return it->second.get();
}

Font* FontLibrary::Get(std::string_view name, bool bold) {
  std::string family(name.empty() ? kDefaultFont : name);
  for (int attempt = 0; attempt < 2; ++attempt) {
    const std::string key = bold ? family + "-Bold" : family;
    if (Font* font = Load(key, key + ".ttf", bold)) return font;
    // The default has just failed, so a second pass would only repeat it.
    if (family == kDefaultFont) break;
    family = kDefaultFont;
  }
  return nullptr;
}

void FontLibrary::SetFallbacks(std::vector<std::string> families) {
  fallbacks_ = std::move(families);
  // Both chains still hold fonts of the old families; clearing the flags makes FontFor rebuild
  // each when next needed.
  chainResolved_[0] = chainResolved_[1] = false;
}

Font& FontLibrary::FontFor(Font& font, bool bold, uint32_t codePoint) {
  // Spaces and controls stay with the text's font (its metrics and breaks).
  if (codePoint <= 0x20 || font.HasGlyph(codePoint)) return font;
  std::vector<Font*>& chain = chain_[bold ? 1 : 0];
  if (!chainResolved_[bold ? 1 : 0]) {
    chain.clear();
    for (const std::string& family : fallbacks_)
      if (Font* f = Get(family, bold)) chain.push_back(f);
    chainResolved_[bold ? 1 : 0] = true;
  }
  for (Font* f : chain)
    if (f != &font && f->HasGlyph(codePoint)) return *f;
  return font;
}

}  // namespace engine
