/*
 * Looks up loaded themes by name and, when the shipped one is absent, reads its documents and the
 * character's through the content library. The new assets are then handed to the asset manager,
 * through which FindTheme searches.
 */
#include "game/run/level_run.h"

#include <filesystem>

#include "engine/content/content_library.h"
#include "engine/core/log.h"
#include "engine/world/world.h"
#include "framework/core/asset_manager.h"
#include "game/run/scroll_theme.h"

namespace fs = std::filesystem;

ScrollTheme* FindTheme(std::string_view name) {
  for (ScrollTheme* theme : Quillon::AssetManager::LoadAll<ScrollTheme>())
    if (theme->GetName() == name) return theme;
  return nullptr;
}

ScrollTheme* LoadShippedTheme(std::string& error) {
  // A repeated call ends here, reads no file and leaves `error` untouched.
  if (ScrollTheme* loaded = FindTheme()) return loaded;
  const fs::path content = engine::World::Current().platform().dataPath;
  std::vector<engine::ContentError> problems;
  std::vector<fs::path> files;
  for (std::string_view folder : {kShippedThemeFolder, kCharacterFolder})
    for (const fs::path& file : engine::ContentLibrary::DocumentsIn(content / folder, problems))
      files.push_back(file);
  engine::ContentLibrary& library = Quillon::AssetManager::Content();
  const size_t before = library.assets().size();
  for (const engine::ContentError& e : library.LoadFiles(files)) problems.push_back(e);
  // The registry lists assets in the order they entered: the new ones are last.
  std::vector<engine::Asset*> all = library.assets().FindAll<engine::Asset>();
  // Only the tail is handed over: with 120 assets before the load and 130 after it, these are the
  // last 10.
  Quillon::AssetManager::AddAssets(
      std::vector<engine::Object*>(all.begin() + static_cast<long>(before), all.end()));
  // A document that fails does not end the load; only a missing theme makes the answer none.
  for (const engine::ContentError& e : problems)
    engine::Log::Error("Could not load asset document " + e.ToString());
  ScrollTheme* theme = FindTheme();
  if (!theme)
    error =
        "the theme " + std::string(kShippedTheme) + " is not in " + (content / kShippedThemeFolder).string();
  return theme;
}
