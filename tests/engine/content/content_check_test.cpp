/*
 * Runs the content check on small folders of documents and compares its return code, its error
 * text and its one-line summary. The result is 0 when every document loads, and 1 when a document
 * fails or the folder is missing.
 */
#include "engine/content/content_check.h"

#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace engine {
namespace {
using ::testing::HasSubstr;

// TEST_SOURCE_DIR comes from the build, so the tests find their data from any working directory.
const std::string kData = std::string(TEST_SOURCE_DIR) + "/engine/content/data";

TEST(ContentCheck, PassesWhenEveryDocumentLoads) {
  std::ostringstream out, errors;
  EXPECT_EQ(RunContentCheck({kData + "/play"}, out, errors), 0);
  EXPECT_EQ(errors.str(), "");
  EXPECT_EQ(out.str(), "content-check: 4 documents, 0 failed (2 assets, 1 templates, 1 scenes loaded)\n");
}

// The whole text is compared, so the order of the messages, by file name here, counts too.
// uses-broken.json fails only because the asset it refers to did not load, and its message names
// that file. One of the six documents still loads.
TEST(ContentCheck, FailsWithOneMessagePerBrokenDocument) {
  std::ostringstream out, errors;
  EXPECT_EQ(RunContentCheck({kData + "/broken"}, out, errors), 1);
  const std::string dir = kData + "/broken/";
  EXPECT_EQ(
      errors.str(),
      dir +
          "bad-arity.json: root.components[0].fields.onFire[0].argument: reaction 0 of field 'onFire' of "
          "Gadget: 'Mover' (Gadget) has no operation 'Move' taking 2 arguments (it has Move(int, float, "
          "reference to engine::SceneObject))\n" +
          dir +
          "bad-json.json: invalid JSON: parse error at line 1, column 79: syntax error while parsing object "
          "key - unexpected '}'; expected string literal\n" +
          dir +
          "dangling.json: root.components[0].fields.target.path: field 'target' of Gadget: no object at "
          "path 'Lost/Gone' in this document\n" +
          dir + "unknown-field.json: fields.sped: Settings has no field 'sped'\n" + dir +
          "uses-broken.json: objects[0].components[0].fields.settings.asset: field 'settings' of Gadget "
          "refers to asset 'Typo', which did not load (" +
          dir + "unknown-field.json)\n");
  EXPECT_EQ(out.str(), "content-check: 6 documents, 5 failed (1 assets, 0 templates, 0 scenes loaded)\n");
}

// Only a part is matched, as the message also holds the machine's own path.
TEST(ContentCheck, MissingFolderFails) {
  std::ostringstream out, errors;
  EXPECT_EQ(RunContentCheck({kData + "/nowhere"}, out, errors), 1);
  EXPECT_THAT(errors.str(), HasSubstr("nowhere: not a folder"));
}

}  // namespace
}  // namespace engine
