/*
 * Builds bundles from a small content tree in a scratch folder and checks the files, the manifest
 * and the version numbers. The first test runs three builds into the same output folder, handing
 * each the manifest version of the one before, so their order matters. The second spoils good
 * content in one way per case and expects a refusal.
 */
#include "tools/bundle_builder.h"

#include <gtest/gtest.h>

#include "engine/net/net_test_support.h"

namespace engine {
namespace {

using net_test::FileNames;
using net_test::TempDir;
using net_test::WriteFile;

class BundleBuilderTest : public ::testing::Test {
 protected:
  // Besides the two real bundles, this plants a hidden file and a hidden folder that must not
  // reach the output. The refusal test also calls it directly to restore the content.
  void SetUp() override {
    WriteFile(dir / "content/shared/colors.json", R"({"red": 1})");
    WriteFile(dir / "content/themes/forest/theme.json", R"({"name": "Forest"})");
    WriteFile(dir / "content/themes/bundle.json", R"({"dependencies": ["shared"]})");
    WriteFile(dir / "content/themes/.DS_Store", "junk");
    WriteFile(dir / "content/.git/config", "junk");
  }
  bool Build(uint32_t previousManifestVersion, BundleBuildResult& out, std::string& error) {
    return BuildBundles(dir / "content", dir / "out", "Android", previousManifestVersion, out, error);
  }

  TempDir dir;
};

TEST_F(BundleBuilderTest, BuildsBundlesAndManifestWithVersionsThatFollowChanges) {
  BundleBuildResult first;
  std::string error;
  ASSERT_TRUE(Build(0, first, error)) << error;
  // The manifest is itself a bundle, named after the platform passed to the build, here Android.
  EXPECT_EQ(FileNames(dir / "out"), (std::vector<std::string>{"Android", "shared", "themes"}));
  EXPECT_EQ(first.manifestVersion, 1u);
  // Two entries: the manifest bundle doesn't list itself, and the hidden .git folder doesn't count
  // as a bundle.
  ASSERT_EQ(first.manifest.Entries().size(), 2u);
  const BundleManifestEntry& themes = *first.manifest.Find("themes");
  EXPECT_EQ(themes.version, 1u);
  EXPECT_EQ(themes.dependencies, std::vector<std::string>{"shared"});
  const std::string themeBytes = net_test::ReadFile(dir / "out/themes");
  EXPECT_EQ(themes.size, themeBytes.size());
  EXPECT_EQ(themes.crc, Crc32(themeBytes));

  auto archive = BundleArchive::OpenFile(dir / "out/themes", error);
  ASSERT_TRUE(archive) << error;
  ASSERT_EQ(archive->Entries().size(), 1u) << "bundle.json and hidden files stay out";
  // Entry names are relative to the bundle's own folder, so "themes/" is not part of them.
  EXPECT_EQ(archive->Entries()[0].name, "forest/theme.json");
  auto manifestBundle = BundleArchive::OpenFile(dir / "out/Android", error);
  ASSERT_TRUE(manifestBundle) << error;
  BundleManifest stored;
  ASSERT_TRUE(ReadBundleManifest(*manifestBundle, stored, error)) << error;
  EXPECT_EQ(stored, first.manifest);

  BundleBuildResult unchanged;
  ASSERT_TRUE(Build(first.manifestVersion, unchanged, error)) << error;
  EXPECT_EQ(unchanged.manifestVersion, 1u);
  EXPECT_EQ(unchanged.manifest, first.manifest);
  // Unchanged content must give the same bytes again, not just the same version.
  EXPECT_EQ(net_test::ReadFile(dir / "out/themes"), themeBytes);

  WriteFile(dir / "content/themes/forest/theme.json", R"({"name": "Deep Forest"})");
  std::filesystem::remove_all(dir / "content/shared");
  // With shared gone, themes must drop its dependency too, or the build would be refused for
  // naming an unlisted bundle.
  WriteFile(dir / "content/themes/bundle.json", "{}");
  WriteFile(dir / "content/themes.patch/theme.json", "{}");
  BundleBuildResult changed;
  ASSERT_TRUE(Build(unchanged.manifestVersion, changed, error)) << error;
  EXPECT_EQ(changed.manifestVersion, 2u);
  EXPECT_EQ(changed.manifest.Find("themes")->version, 2u);
  // Bundle versions count separately from the manifest's: a new bundle starts at 1 although the
  // manifest is already at 2.
  EXPECT_EQ(changed.manifest.Find("themes.patch")->version, 1u);
  EXPECT_EQ(FileNames(dir / "out"), (std::vector<std::string>{"Android", "themes", "themes.patch"}))
      << "a bundle gone from the content is removed";
}

TEST_F(BundleBuilderTest, RefusesBadContent) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* expected;
  };
  const Case cases[] = {
      {"unknown dependency",
       [&] { WriteFile(dir / "content/themes/bundle.json", R"({"dependencies": ["nope"]})"); },
       "depends on the unlisted bundle \"nope\""},
      {"bad description", [&] { WriteFile(dir / "content/themes/bundle.json", "{"); },
       "themes/bundle.json: not valid JSON"},
      {"manifest name", [&] { WriteFile(dir / "content/Android/x.json", "{}"); },
       "has the name of the manifest bundle"},
      {"bad folder name", [&] { WriteFile(dir / "content/a%b/x.json", "{}"); },
       "is not a usable bundle name"},
      {"symbolic link",
       [&] { std::filesystem::create_symlink("/etc/hostname", dir / "content/shared/link"); },
       "Symbolic links are not bundled"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir / "content");
    std::filesystem::remove_all(dir / "out");
    // Each case starts from the good content and an empty output folder, so the refusal can only
    // come from its own change, and an Android file left by an earlier case can't affect the last
    // check.
    SetUp();
    c.arrange();
    BundleBuildResult result;
    std::string error;
    EXPECT_FALSE(Build(0, result, error));
    // Only a part of the message is compared, since the rest may hold paths in the scratch folder.
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(dir / "out/Android")) << "nothing half-built is published";
  }
}

}  // namespace
}  // namespace engine
