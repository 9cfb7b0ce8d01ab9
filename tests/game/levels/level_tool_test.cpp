/*
 * Runs the level tool's two operations, generating a map into a level document and showing one, on
 * a copy of the test levels. The fixture puts that copy in a temporary folder, which is also the
 * content folder the tool is given, so the source tree stays untouched. Run returns the tool's
 * status, 0 for success and 1 for failure, and leaves its text in out and errors. Documents are
 * also put through the engine's content check.
 */
#include "game/levels/level_tool.h"

#include <fstream>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/content/content_check.h"
#include "support/temp_dir.h"

namespace {
using ::testing::HasSubstr;
using ::testing::StartsWith;

const std::filesystem::path kLevels = std::filesystem::path(PROJECT_SOURCE_DIR) / "content/levels/test";

// Returns the whole file as text, or an empty string when it cannot be opened.
std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct LevelTool : ::testing::Test {
  LevelTool() {
    for (const auto& entry : std::filesystem::directory_iterator(kLevels))
      if (entry.path().filename() != "test_level.json")
        std::filesystem::copy_file(entry.path(), dir / entry.path().filename().string());
    std::filesystem::copy_file(kLevels / "test_level.json", level);
    options.level = level;
    options.contentFolders = {dir.Path()};
  }
  int Run(bool generate) {
    // Clearing both streams first means that later checks see the text of the latest run alone.
    out.str("");
    errors.str("");
    return generate ? GenerateLevelDocument(options, out, errors) : ShowLevelDocument(options, out, errors);
  }
  // Must be declared before level, whose initializer uses it.
  test_support::TempDir dir{"level-tool"};
  std::filesystem::path level = dir / "test_level.json";
  LevelToolOptions options;
  std::ostringstream out, errors;
};

TEST_F(LevelTool, GenerateWritesTheMapBackAndTheSameSeedGivesTheSameLayout) {
  options.seed = 7;
  ASSERT_EQ(Run(true), 0) << errors.str();
  const std::string first = Read(level);
  EXPECT_THAT(first, HasSubstr("\"map\": ["));
  EXPECT_THAT(first, HasSubstr("{\n        \"asset\": \"TestShootKind\"\n      }"));
  // This run starts from a document that already holds a map, so equal text also shows that the
  // old map does not influence the new one.
  ASSERT_EQ(Run(true), 0);
  EXPECT_EQ(Read(level), first);
  options.seed = 8;
  ASSERT_EQ(Run(true), 0);
  EXPECT_NE(Read(level), first);
  // The written level loads and shows its row: the shuffled run, then the unshuffled finish.
  ASSERT_EQ(Run(false), 0) << errors.str();
  std::string strip;
  std::istringstream lines(out.str());
  std::getline(lines, strip);
  EXPECT_EQ(strip, "TestLevel: 27 entries");
  std::getline(lines, strip);
  EXPECT_EQ(strip.size(), 27u);
  // Entries 0 to 19 are the shuffled run, S stands at 20, F at 21 and five plain tiles at 22 to
  // 26, which makes 27.
  EXPECT_EQ(strip.substr(20), "SF#####");
  // The first character other than # and . is at index 20, so the shuffled part holds nothing
  // else.
  EXPECT_EQ(strip.find_first_not_of("#.", 0), 20u);
  std::string entry;
  std::getline(lines, entry);
  EXPECT_EQ(entry, "0 TestTileKind");
  std::stringstream check;
  EXPECT_EQ(engine::RunContentCheck({dir.Path()}, check, check), 0) << check.str();
}

TEST_F(LevelTool, ABadLevelDocumentIsReportedAndLeftAsItWas) {
  // The texts fail at different depths: broken JSON, JSON that is not an object, and a readable
  // level that refers to a missing tile.
  for (const std::string& text :
       {std::string("{ \"kind\": \"asset\", "), std::string("[1, 2]"),
        std::string("{\"kind\": \"asset\", \"type\": \"ScrollMap\", \"name\": \"Other\", "
                    "\"fields\": {\"areas\": [{\"tiles\": [{\"tile\": {\"asset\": "
                    "\"Missing\"}}]}]}}")}) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // tool reads it.
    std::ofstream(level, std::ios::trunc) << text;
    options.seed = 1;
    EXPECT_EQ(Run(true), 1) << text;
    EXPECT_FALSE(errors.str().empty());
    EXPECT_EQ(Read(level), text);
    // A failed run must leave no partial file beside the level either.
    EXPECT_FALSE(std::filesystem::exists(dir / "test_level.json.part"));
  }
  EXPECT_THAT(errors.str(), HasSubstr("no level named Other loaded"));
  options.level = dir / "nowhere.json";
  EXPECT_EQ(Run(false), 1);
  EXPECT_THAT(errors.str(), HasSubstr("cannot be read"));
}

TEST_F(LevelTool, ContentCheckReportsAMissingTileKindAndTooFewTilesAfterTheShot) {
  struct Case {
    std::string map, message;
  };
  // In the second case one entry does follow the shot, but it is an empty kind and does not count
  // as a tile, hence the reported 0.
  const Case cases[] = {
      {R"([{"asset": "TestTileKind"}, null, {"asset": "TestShootKind"}, {"asset": "TestTileKind"}])",
       "fields.map[1]: names no tile kind"},
      {R"([{"asset": "TestTileKind"}, {"asset": "TestShootKind"}, {"asset": "TestEmptyKind"}])",
       "fields.map: the shooting tile at entry 1 needs at least 1 tile after it, the layout has 0"},
      {R"([{"asset": "TestTileKind"}, {"asset": "NoSuchKind"}])", "NoSuchKind"},
  };
  for (const Case& c : cases) {
    std::ofstream(level, std::ios::trunc)
        << R"({"kind": "asset", "type": "ScrollMap", "name": "TestLevel", "fields": {"map": )" << c.map
        << "}}";
    std::stringstream report, problems;
    EXPECT_EQ(engine::RunContentCheck({dir.Path()}, report, problems), 1) << c.map;
    EXPECT_THAT(problems.str(), HasSubstr(c.message));
    // A problem begins with the path of the document it was found in.
    EXPECT_THAT(problems.str(), StartsWith(level.string()));
  }
}

}  // namespace
