#pragma once
// The level tool's work (app/level-tool): `generate` runs GenerateMap on a
// level document with a seed and writes the stored layout back into the
// document; `show` prints a level's row as text. Both load the level file
// together with the content folders that hold its tile kinds.
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

class ScrollMap;

struct LevelToolOptions {
  std::filesystem::path level;                        // the level's JSON document
  std::vector<std::filesystem::path> contentFolders;  // where its tile kinds are
  uint64_t seed = 0;
};

// Each answers 0, or 1 with the problem written to `errors` (the level file
// is then left as it was).
int GenerateLevelDocument(const LevelToolOptions& options, std::ostream& out, std::ostream& errors);
int ShowLevelDocument(const LevelToolOptions& options, std::ostream& out, std::ostream& errors);

// The row as text: a strip with one mark per entry ('#' a tile, '.' an empty
// slot, 'M' moving, 'X' with decoys, 'S' shooting, 'F' finish, '?' no kind),
// then one line per entry with its position and kind.
std::string RowText(const ScrollMap& level);
