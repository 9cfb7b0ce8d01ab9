// content-check over the interface's content: language tables that disagree,
// texts no table holds, popups no panel shows and bindings to members that do
// not exist are each reported with their document and the place in it.
#include "framework/ui/content_rules.h"

#include <fstream>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/testing/headless_world.h"
#include "support/temp_dir.h"

namespace Quillon::UI {
namespace {
using ::testing::HasSubstr;

// Ends with a slash, so that file names can be appended directly and the results match the paths
// in the reported messages.
const std::string kData = std::string(TEST_SOURCE_DIR) + "/framework/ui/data/";

TEST(InterfaceContentRules, ReportEachProblemWithItsDocumentAndPlace) {
  std::ostringstream out, errors;
  // The check returns 1 when it finds problems, and writes them to errors, one per line, while the
  // summary goes to out.
  EXPECT_EQ(engine::RunContentCheck({kData + "bad_interface"}, out, errors, InterfaceContentRules()), 1);
  const std::string dir = kData + "bad_interface/";
  std::vector<std::string> lines;
  std::istringstream in(errors.str());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // The order of the reports is left open, but their number is not: a fifth line would fail the
  // match as surely as a missing one.
  EXPECT_THAT(
      lines,
      ::testing::UnorderedElementsAre(
          // The binding fails its own document.
          dir +
              "stats.json: objects[0].components[1].fields.memberName: 'Size' has no member 'fontSise': Text "
              "has no field 'fontSise'",
          dir + "german.json: fields._keys: the German table lacks 'menu.quit', which English has",
          dir + "menu.json: objects[0].children[1].components[1].fields.key: no text "
                "'menu.options' in the language tables 'English', 'German'",
          HasSubstr(dir + "shop_popup.json: fields.popupType: no popup panel of type 'Shop' in "
                          "any template or scene")));
  // The misspelt member makes stats.json fail by itself. The missing key, the unknown text and the
  // popup without a panel only show when documents are compared, hence 1 failed and 3 between
  // documents.
  EXPECT_THAT(out.str(), HasSubstr("6 documents, 1 failed, 3 problems between documents"));
}

TEST(InterfaceContentRules, TablesWithoutEnglishAreReported) {
  engine::HeadlessWorld h;
  engine::AssetRegistry assets;
  engine::ContentLibrary library{h.world(), assets};
  // The German table is valid taken alone, so loading it gives no error. The problem appears only
  // when the rule looks at the library as a whole.
  ASSERT_TRUE(library.LoadFile(kData + "bad_interface/german.json").empty());
  std::vector<engine::ContentError> problems;
  // Called directly instead of through InterfaceContentRules(), so that no other rule can add to
  // the list.
  CheckLanguageTables(library, problems);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].ToString(), kData +
                                        "bad_interface/german.json: name: there is no English table: "
                                        "English is shown when the device's language has none");
}

TEST(InterfaceContentRules, ATextTheShippedFontsCannotDrawIsReported) {
  test_support::TempDir dir("content");
  std::filesystem::create_directory(dir / "fonts");
  // The checked folder gets its own fonts directory with the two shipped fonts, laid out as in the
  // content folder.
  for (const char* font : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"})
    std::filesystem::copy_file(std::filesystem::path(PROJECT_SOURCE_DIR) / "content/fonts" / font,
                               dir / "fonts" / font);
  // The temporary stream is destroyed at the end of this statement, which closes the file before
  // the check reads it.
  std::ofstream(dir / "english.json") << R"({ "kind": "asset", "type": "Quillon::Localization::Localization",
    "name": "English", "fields": { "id": 9101, "_keys": ["a", "b"], "_values": ["Crème, Ёж", "漢字"] } })";
  std::ostringstream out, errors;
  EXPECT_EQ(engine::RunContentCheck({dir.Path()}, out, errors, InterfaceContentRules()), 1);
  // The whole output is compared, so the accented and Cyrillic letters of value 0 must pass. Value
  // 1 has two characters, yet only the first one that cannot be drawn is named, in a single line.
  EXPECT_EQ(errors.str(), dir.File("english.json") +
                              ": fields._values[1]: '漢' (U+6F22) is in none of the shipped fonts\n");
}

TEST(InterfaceContentRules, TheShippedResourcesPass) {
  // The resources with the shipped fonts (the whole content, with the game's
  // types, is checked by content-check itself).
  engine::HeadlessWorld h;
  // Set before anything is loaded, so that the world's data path leads to the real content folder,
  // fonts included.
  h->platform().dataPath = std::string(PROJECT_SOURCE_DIR) + "/content";
  engine::AssetRegistry assets;
  engine::ContentLibrary library{h.world(), assets};
  ASSERT_THAT(library.LoadFolder(h->platform().dataPath + "/resources"), ::testing::IsEmpty());
  std::vector<engine::ContentError> problems;
  // Each rule appends to the same list, so one run reports the findings of all rules together.
  for (const engine::ContentRule& rule : InterfaceContentRules()) rule(library, problems);
  // One failure per problem, so a broken resource is named in the test output and not merely
  // counted.
  for (const engine::ContentError& e : problems) ADD_FAILURE() << e.ToString();
}

}  // namespace
}  // namespace Quillon::UI
