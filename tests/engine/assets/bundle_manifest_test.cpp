/*
 * Feeds manifest text to the parser and checks the bundle list, dependencies and expectations that
 * come out, or the error text. kGood serves three purposes: a document to parse and write back,
 * the earlier content that a failed parse must leave alone, and the payload of an archive for
 * ReadBundleManifest.
 */
#include "engine/assets/bundle_manifest.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// The CRC 4294967295 is 2^32 - 1, the largest value the field can hold. The last bundle names its
// dependencies in the reverse of listing order, so the test can tell that their order is kept and
// not sorted.
constexpr const char* kGood = R"({"bundles": [
  {"name": "shared", "version": 2, "size": 100, "crc": 7, "dependencies": []},
  {"name": "themes", "version": 5, "size": 300, "crc": 4294967295, "dependencies": ["shared"]},
  {"name": "themes.patch", "version": 1, "size": 50, "crc": 9, "dependencies": ["themes", "shared"]}
]})";

TEST(BundleManifestTest, ParsesAndRoundTrips) {
  BundleManifest manifest;
  std::string error;
  ASSERT_TRUE(ParseBundleManifest(kGood, manifest, error)) << error;
  EXPECT_EQ(manifest.GetAllAssetBundles(), (std::vector<std::string>{"shared", "themes", "themes.patch"}));
  EXPECT_EQ(manifest.GetDirectDependencies("themes.patch"), (std::vector<std::string>{"themes", "shared"}));
  // An unknown bundle gives an empty list, the same answer as a bundle without dependencies.
  EXPECT_TRUE(manifest.GetDirectDependencies("unknown").empty());
  EXPECT_EQ(manifest.Find("themes")->crc, 4294967295u);

  // Size and CRC-32 describe the listed version 5 alone. Asking for version 4 leaves both unset,
  // so a download of it is not measured against the wrong figures.
  BundleExpectation same = manifest.ExpectationFor("themes", 5);
  EXPECT_EQ(same.size, 300u);
  EXPECT_EQ(same.crc32, 4294967295u);
  BundleExpectation other = manifest.ExpectationFor("themes", 4);
  EXPECT_FALSE(other.size || other.crc32) << "another version has unknown bytes";

  // Compares whole manifests after a trip through JSON, so a member lost or altered on the way
  // makes them differ.
  BundleManifest again;
  ASSERT_TRUE(ParseBundleManifest(BundleManifestToJson(manifest), again, error)) << error;
  EXPECT_EQ(again, manifest);
}

TEST(BundleManifestTest, RejectsBadDocumentsNamingTheMember) {
  // The members other than the name, for cases where those have to be valid. Cases about one of
  // these members spell the entry out instead.
  const std::string entry = R"("version": 1, "size": 1, "crc": 1, "dependencies": [])";
  struct Case {
    std::string text;
    const char* expected;
  };
  // The cases go from broken JSON through wrong shapes to rules between bundles. For the version,
  // -1 lies just below the range, 4294967296 (2^32) just above it, and 1.5 is not an integer.
  // Errors name the member with its index, as in "bundles[0].dependencies[0]".
  const Case cases[] = {
      {"", "not valid JSON"},
      {"{\"bundles\": [", "not valid JSON"},
      {"[]", "must be a JSON object"},
      {"{}", "\"bundles\" is missing"},
      {R"({"bundles": {}})", "\"bundles\" must be an array"},
      {R"({"bundles": [7]})", "\"bundles[0]\" must be an object"},
      {R"({"bundles": [{"version": 1}]})", "\"bundles[0].name\" is missing"},
      {R"({"bundles": [{"name": 3, )" + entry + "}]}", "\"bundles[0].name\" must be a string"},
      {R"({"bundles": [{"name": "../x", )" + entry + "}]}", "not a safe bundle name"},
      {R"({"bundles": [{"name": "a", "version": -1, "size": 1, "crc": 1, "dependencies": []}]})",
       "\"bundles[0].version\" must be an unsigned 32-bit integer"},
      {R"({"bundles": [{"name": "a", "version": 4294967296, "size": 1, "crc": 1, "dependencies": []}]})",
       "\"bundles[0].version\" must be an unsigned 32-bit integer"},
      {R"({"bundles": [{"name": "a", "version": 1.5, "size": 1, "crc": 1, "dependencies": []}]})",
       "must be an unsigned 32-bit integer"},
      {R"({"bundles": [{"name": "a", "version": 1, "size": "1", "crc": 1, "dependencies": []}]})",
       "\"bundles[0].size\" must be an unsigned integer"},
      {R"({"bundles": [{"name": "a", "version": 1, "size": 1, "crc": 1, "dependencies": ["/etc"]}]})",
       "\"bundles[0].dependencies[0]\" is not a safe bundle name"},
      {R"({"bundles": [{"name": "a", )" + entry + R"(}, {"name": "a", )" + entry + "}]}",
       "bundle \"a\" is listed twice"},
      {R"({"bundles": [{"name": "a", "version": 1, "size": 1, "crc": 1, "dependencies": ["a"]}]})",
       "depends on itself"},
      {R"({"bundles": [{"name": "a", "version": 1, "size": 1, "crc": 1, "dependencies": ["b"]}]})",
       "depends on the unlisted bundle \"b\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    BundleManifest manifest;
    std::string error;
    // Filling the manifest first gives the failed parse something to damage; starting from an
    // empty one, a parser that cleared its output would go unnoticed.
    ASSERT_TRUE(ParseBundleManifest(kGood, manifest, error)) << error;
    const BundleManifest before = manifest;
    EXPECT_FALSE(ParseBundleManifest(c.text, manifest, error));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    // rfind with position 0 can match only at the very start, so this tests for a prefix.
    EXPECT_EQ(error.rfind("AssetBundleManifest.json: ", 0), 0u) << error;
    EXPECT_EQ(manifest, before) << "a failed parse changes nothing";
  }
}

TEST(BundleManifestTest, ReadsFromManifestBundle) {
  std::string bytes, error;
  ASSERT_TRUE(WriteBundleArchive(bytes, {{"AssetBundleManifest.json", kGood}}, error));
  auto archive = BundleArchive::OpenMemory(bytes, error);
  ASSERT_TRUE(archive) << error;
  BundleManifest manifest;
  ASSERT_TRUE(ReadBundleManifest(*archive, manifest, error)) << error;
  EXPECT_EQ(manifest.Entries().size(), 3u);

  // The same valid document under another entry name must not be found: the lookup goes by name,
  // not by content.
  ASSERT_TRUE(WriteBundleArchive(bytes, {{"other.json", kGood}}, error));
  archive = BundleArchive::OpenMemory(bytes, error);
  EXPECT_FALSE(ReadBundleManifest(*archive, manifest, error));
  EXPECT_EQ(error, "The manifest bundle has no \"AssetBundleManifest.json\"");
}

}  // namespace
}  // namespace engine
