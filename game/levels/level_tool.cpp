/*
 * Loads a level and its tile kinds into a headless world, then either prints the level's row or
 * generates a new one and stores it in the level's JSON. Both commands go through the same loading
 * step, which keeps the parsed document beside the live level object. Generation changes the live
 * object; its row is then copied into the document as a list of asset names, and the rest of the
 * document is written back from what was read. Text output comes from the live level in both
 * cases.
 */
#include "game/levels/level_tool.h"

#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/content/content_library.h"
#include "engine/core/random_source.h"
#include "engine/testing/headless_world.h"
#include "game/run/finish_tile.h"
#include "game/run/scroll_map.h"
#include "game/run/scroll_map_generator.h"
#include "game/run/scroll_tile_moving.h"
#include "game/run/scroll_tile_multi.h"
#include "game/run/shoot_tile.h"

namespace {

// The order of the checks matters. The empty flag comes before the template, so an empty slot
// without a template is '.' and not '?'. Among the components the first match wins: a tile that
// both shoots and moves is marked 'S'.
char MarkOf(const Quillon::TemplateConnection* kind) {
  if (!kind) return '?';
  if (kind->GetData<bool>(ScrollMapGenerator::EMPTY_KEY, false)) return '.';
  const engine::SceneObject* root = kind->Template();
  if (!root) return '?';
  if (root->GetComponent<ShootTile>()) return 'S';
  if (root->GetComponent<FinishTile>()) return 'F';
  if (root->GetComponent<ScrollTileMoving>()) return 'M';
  if (root->GetComponent<ScrollTileMulti>()) return 'X';
  return '#';
}

// Binary mode hands the parser the bytes as they are on disk, without line-end translation.
bool ReadText(const std::filesystem::path& file, std::string& text, std::ostream& errors) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    errors << file.string() << ": cannot be read\n";
    return false;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return true;
}

// The loaded content and the level the document names.
struct LoadedLevel {
  // Declaration order matters: the library is built from the world and the registry, so both must
  // come before it, and they are destroyed after it.
  engine::HeadlessWorld world;
  engine::AssetRegistry assets;
  engine::ContentLibrary library{world.world(), assets};
  // The ordered variant keeps the keys in file order, so writing the document back does not
  // reshuffle it.
  nlohmann::ordered_json document;
  ScrollMap* level = nullptr;
};

// Fills `loaded` and answers true only when `loaded.level` is set, so callers may use the pointer
// without a check of their own.
bool Load(const LevelToolOptions& options, LoadedLevel& loaded, std::ostream& errors) {
  std::string text;
  if (!ReadText(options.level, text, errors)) return false;
  // With exceptions turned off, a syntax error gives a discarded value, which the next test
  // catches.
  loaded.document = nlohmann::ordered_json::parse(text, nullptr, false);
  if (loaded.document.is_discarded() || !loaded.document.is_object() || !loaded.document.contains("name") ||
      !loaded.document["name"].is_string()) {
    errors << options.level.string() << ": not a level document (a JSON asset with a name)\n";
    return false;
  }
  std::vector<engine::ContentError> problems;
  // Canonical paths in a set make each file load once, even when the level lies inside one of the
  // content folders or two folders overlap.
  std::set<std::filesystem::path> files;
  for (const auto& folder : options.contentFolders)
    for (const auto& file : engine::ContentLibrary::DocumentsIn(folder, problems))
      files.insert(std::filesystem::weakly_canonical(file));
  files.insert(std::filesystem::weakly_canonical(options.level));
  std::vector<engine::ContentError> loadErrors =
      loaded.library.LoadFiles(std::vector<std::filesystem::path>(files.begin(), files.end()));
  problems.insert(problems.end(), loadErrors.begin(), loadErrors.end());
  const std::string name = loaded.document["name"].get<std::string>();
  loaded.level = loaded.assets.Find<ScrollMap>(name);
  // Content problems are printed only when the level cannot be found; otherwise the tool carries
  // on with what did load.
  if (!loaded.level) {
    for (const engine::ContentError& e : problems) errors << e.ToString() << "\n";
    errors << options.level.string() << ": no level named " << name << " loaded\n";
    return false;
  }
  return true;
}

}  // namespace

// An entry without a kind still takes its place, as '?' in the strip and "(none)" in the list, so
// positions in both match indices in the map.
std::string RowText(const ScrollMap& level) {
  std::string strip;
  std::string lines;
  for (size_t i = 0; i < level.map.size(); ++i) {
    const Quillon::TemplateConnection* kind = level.map[i].get();
    strip += MarkOf(kind);
    lines += std::to_string(i) + " " + (kind ? kind->GetName() : std::string("(none)")) + "\n";
  }
  return strip + "\n" + lines;
}

// Everything that can refuse the level runs before the first write, and the level file itself is
// touched only by the rename.
int GenerateLevelDocument(const LevelToolOptions& options, std::ostream& out, std::ostream& errors) {
  LoadedLevel loaded;
  if (!Load(options, loaded, errors)) return 1;
  ScrollMap& level = *loaded.level;
  engine::SeededRandom random(options.seed);
  // Replaces the contents of `level.map`, which the loop below reads.
  level.GenerateMap(random);
  nlohmann::ordered_json map = nlohmann::ordered_json::array();
  for (const auto& kind : level.map) {
    if (!kind) {
      errors << options.level.string() << ": an area names no tile kind; nothing was written\n";
      return 1;
    }
    // The double braces make an object, such as {"asset": "Tile"}, not a two-element array.
    map.push_back({{"asset", kind->GetName()}});
  }
  // A document whose fields are missing, or are not an object, gets an empty object, so that the
  // assignment below has somewhere to go.
  if (!loaded.document.contains("fields") || !loaded.document["fields"].is_object())
    loaded.document["fields"] = nlohmann::ordered_json::object();
  loaded.document["fields"]["map"] = std::move(map);
  // Written beside the level and moved into place, so a failed write leaves the level as it was.
  const std::filesystem::path temporary = options.level.string() + ".part";
  {
    // The surrounding block closes the stream before the rename; some platforms refuse to move an
    // open file.
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file << loaded.document.dump(2) << "\n";
    if (!file) {
      errors << temporary.string() << ": cannot be written\n";
      return 1;
    }
  }
  std::error_code failed;
  // The temporary file lies in the level's own folder, which keeps the rename within one file
  // system.
  std::filesystem::rename(temporary, options.level, failed);
  if (failed) {
    errors << options.level.string() << ": cannot be replaced: " << failed.message() << "\n";
    // Reuses `failed`, so the message above has to be written first. The outcome of this removal
    // is ignored.
    std::filesystem::remove(temporary, failed);
    return 1;
  }
  out << level.GetName() << ": " << level.Size() << " entries from seed " << options.seed << "\n"
      << RowText(level);
  return 0;
}

int ShowLevelDocument(const LevelToolOptions& options, std::ostream& out, std::ostream& errors) {
  LoadedLevel loaded;
  if (!Load(options, loaded, errors)) return 1;
  out << loaded.level->GetName() << ": " << loaded.level->Size() << " entries\n" << RowText(*loaded.level);
  return 0;
}
