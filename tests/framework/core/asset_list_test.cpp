/*
 * Takes the asset list through three stages: parsed from text, written to and read from a file,
 * and produced by a folder build. Each of these calls reports through a bool and an error string,
 * so a check prints the error when success was expected and searches it when failure was. Lists
 * are compared as whole values, which covers path, variant and version of their entries. The
 * folder test builds twice into the same output, because its versions have meaning only relative
 * to the build before.
 */
#include "framework/core/asset_list.h"

#include <gtest/gtest.h>

#include "engine/net/net_test_support.h"
#include "tools/asset_bundle_folder.h"

namespace Quillon {
namespace {

using engine::net_test::FileNames;
using engine::net_test::TempDir;
using engine::net_test::WriteFile;

TEST(AssetListTest, ParsesWritesAndReadsBack) {
  AssetList list;
  std::string error;
  // The second version is the largest unsigned 32-bit value, so a signed or narrower field would
  // fail the comparison below. The unknown field in the first entry must be ignored rather than
  // rejected.
  ASSERT_TRUE(ParseAssetList(R"({"manifestVersion": 7, "list": [
      {"path": "themes", "variant": "", "version": 3, "extra": "ignored"},
      {"path": "levels/forest.patch", "variant": ".patch", "version": 4294967295}]})",
                             list, error))
      << error;
  EXPECT_EQ(list.manifestVersion, 7u);
  ASSERT_EQ(list.list.size(), 2u);
  EXPECT_EQ(list.list[1], (AssetBundleInformation{"levels/forest.patch", ".patch", 4294967295u}));

  TempDir dir;
  ASSERT_TRUE(WriteAssetListFile(dir / "AssetList.json", list, error)) << error;
  AssetList read;
  ASSERT_TRUE(ReadAssetListFile(dir / "AssetList.json", read, error)) << error;
  EXPECT_EQ(read, list);
  // The list must be alone in the folder, so no temporary file may remain once the write returns.
  EXPECT_EQ(FileNames(dir.Path()), std::vector<std::string>{"AssetList.json"});
  EXPECT_NE(engine::net_test::ReadFile(dir / "AssetList.json").find("\"manifestVersion\": 7"),
            std::string::npos);
}

TEST(AssetListTest, RejectsBadDocumentsAndKeepsTheTarget) {
  struct Case {
    std::string text;
    const char* expected;
  };
  const Case cases[] = {
      {"", "AssetList.json: not valid JSON"},
      {"\x89PNG\r\n", "AssetList.json: not valid JSON"},
      {"null", "must be a JSON object"},
      {R"({"list": []})", "\"manifestVersion\" is missing"},
      {R"({"manifestVersion": "1", "list": []})", "\"manifestVersion\" must be an unsigned"},
      {R"({"manifestVersion": -3, "list": []})", "\"manifestVersion\" must be an unsigned"},
      {R"({"manifestVersion": 1, "list": null})", "\"list\" must be an array"},
      {R"({"manifestVersion": 1, "list": [[]]})", "\"list[0]\" must be an object"},
      {R"({"manifestVersion": 1, "list": [{"variant": "", "version": 1}]})", "\"list[0].path\" is missing"},
      {R"({"manifestVersion": 1, "list": [{"path": "../../etc/passwd", "variant": "", "version": 1}]})",
       "\"list[0].path\" is not a safe bundle name"},
      {R"({"manifestVersion": 1, "list": [{"path": "/abs", "variant": "", "version": 1}]})",
       "\"list[0].path\" is not a safe bundle name"},
      {R"({"manifestVersion": 1, "list": [{"path": "a", "variant": 2, "version": 1}]})",
       "\"list[0].variant\" must be a string"},
      {R"({"manifestVersion": 1, "list": [{"path": "a", "variant": "", "version": 1},
                                          {"path": "a", "variant": "", "version": 2}]})",
       "\"list[1].path\" repeats \"a\""},
      {std::string(kAssetListMaxBytes + 1, ' '), "larger than"},
  };
  for (const Case& c : cases) {
    // The last case is one byte over the size limit, so the trace shows only the first 80
    // characters.
    SCOPED_TRACE(c.text.substr(0, 80));
    AssetList list;
    // 42 appears in none of the documents. A parser that stored the version 1 before failing on a
    // later entry would therefore be caught.
    list.manifestVersion = 42;
    std::string error;
    EXPECT_FALSE(ParseAssetList(c.text, list, error));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    EXPECT_EQ(list.manifestVersion, 42u) << "a failed parse changes nothing";
  }
  TempDir dir;
  AssetList list;
  std::string error;
  EXPECT_FALSE(ReadAssetListFile(dir / "missing.json", list, error));
  EXPECT_NE(error.find("Could not read"), std::string::npos) << error;
}

TEST(AssetListTest, NamesVariantsAndVersions) {
  EXPECT_EQ(BundleFileName("levels/forest.patch"), "forest.patch");
  EXPECT_EQ(BundleVariant("levels/forest.patch"), ".patch");
  // The dot belongs to a folder here, so only the last path segment may supply a variant.
  EXPECT_EQ(BundleVariant("levels.v2/forest"), "");
  EXPECT_EQ(BundleVariant(".hidden"), "");
  AssetList list;
  list.SetVersion("themes.patch", 3);
  list.SetVersion("themes.patch", 4);
  // Setting the same path twice updates one entry, and its variant is derived from the path.
  ASSERT_EQ(list.list.size(), 1u);
  EXPECT_EQ(list.list[0], (AssetBundleInformation{"themes.patch", ".patch", 4}));
  EXPECT_EQ(list.Find("other"), nullptr);
}

TEST(AssetListTest, BuildsServerFolderWithListManifestAndBundles) {
  TempDir dir;
  WriteFile(dir / "content/themes/theme.json", "{}");
  WriteFile(dir / "content/themes.patch/theme.json", "{}");
  AssetList written;
  std::string error;
  ASSERT_TRUE(BuildAssetBundleFolder(dir / "content", dir / "www", written, error)) << error;
  EXPECT_EQ(FileNames(dir / "www/Android"),
            (std::vector<std::string>{"Android", "AssetList.json", "themes", "themes.patch"}));
  AssetList stored;
  ASSERT_TRUE(ReadAssetListFile(dir / "www/Android/AssetList.json", stored, error)) << error;
  EXPECT_EQ(stored, written);
  EXPECT_EQ(stored.manifestVersion, 1u);
  EXPECT_EQ(stored.list,
            (std::vector<AssetBundleInformation>{{"themes", "", 1}, {"themes.patch", ".patch", 1}}));

  WriteFile(dir / "content/themes/theme.json", R"({"changed": true})");
  // Only one bundle changed, so its version and the manifest's go from 1 to 2, while the untouched
  // patch stays at 1.
  ASSERT_TRUE(BuildAssetBundleFolder(dir / "content", dir / "www", written, error)) << error;
  EXPECT_EQ(written.manifestVersion, 2u);
  EXPECT_EQ(written.Find("themes")->version, 2u);
  EXPECT_EQ(written.Find("themes.patch")->version, 1u);

  // This folder would become a bundle with the same output name as the list itself, so the build
  // must refuse it.
  WriteFile(dir / "content/AssetList.json/x.json", "{}");
  EXPECT_FALSE(BuildAssetBundleFolder(dir / "content", dir / "www", written, error));
  EXPECT_NE(error.find("cannot be a bundle name"), std::string::npos) << error;
}

}  // namespace
}  // namespace Quillon
