#pragma once
// The fonts of a world (a world service): faces by name, loaded on first use
// from the content folder's fonts/ (`<name>.ttf`, the bold face from
// `<name>-Bold.ttf`, else the regular one emboldened), the one glyph atlas
// they share, and a text layouter. A font that cannot be loaded is reported
// once and the default font ("DejaVuSans") takes its place.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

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

  GlyphAtlas& atlas() { return atlas_; }
  TextLayouter& layouter() { return layouter_; }

 private:
  Font* Load(const std::string& key, const std::string& file, bool bold);

  FT_LibraryRec_* library_ = nullptr;
  std::filesystem::path folder_;
  std::unordered_map<std::string, std::unique_ptr<Font>> fonts_;  // null: could not be loaded
  GlyphAtlas atlas_;
  TextLayouter layouter_;
};

}  // namespace engine
