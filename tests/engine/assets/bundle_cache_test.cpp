/*
 * Runs the bundle cache in a temporary folder to see which names it accepts, how a stored version
 * replaces the one before, and what is left on disk after a refusal. Store takes the archive bytes
 * with an expected size and CRC-32, either of which may be left unset. The tests compare whole
 * folder listings, so a stray temporary file or a wrongly deleted bundle shows up.
 */
#include "engine/assets/bundle_cache.h"

#include <gtest/gtest.h>

#include "../net/net_test_support.h"

namespace engine {
namespace {

using net_test::FileNames;
using net_test::TempDir;
using net_test::WriteFile;

std::string Bundle(const std::string& content) {
  std::string bytes, error;
  EXPECT_TRUE(WriteBundleArchive(bytes, {{"asset.json", content}}, error)) << error;
  return bytes;
}

TEST(BundleCacheTest, SafeNamesTable) {
  for (const char* name : {"themes", "characters.patch", "levels/forest", "a b-c_d.1"})
    EXPECT_TRUE(IsSafeBundleName(name)) << name;
  const std::string longName(201, 'a');
  // Covers empty names and components, dot components, absolute paths, characters outside the
  // accepted set and a name of 201 characters. Each refusal must also fill in a reason.
  for (const char* name : {"", "..", ".", "../x", "a/../b", "/abs", "a//b", "a/", "a\\b", "c:x", "%2F",
                           "a\nb", "tab\t", longName.c_str()}) {
    std::string why;
    EXPECT_FALSE(IsSafeBundleName(name, &why)) << name;
    EXPECT_FALSE(why.empty());
  }
}

TEST(BundleCacheTest, StoresOpensAndReplacesVersions) {
  TempDir dir;
  BundleCache cache(dir / "cache");
  const std::string v1 = Bundle("one"), v2 = Bundle("two");
  std::string error;
  EXPECT_FALSE(cache.Has("levels/forest", 1));
  ASSERT_TRUE(cache.Store("levels/forest", 1, v1, {v1.size(), Crc32(v1)}, error)) << error;
  EXPECT_TRUE(cache.Has("levels/forest", 1));
  EXPECT_FALSE(cache.Has("levels/forest", 2));
  EXPECT_EQ(cache.CachedVersion("levels/forest"), 1u);
  // The slash in the name does not become a subfolder: the bundle's file lies directly in the
  // cache folder.
  EXPECT_EQ(cache.PathFor("levels/forest", 1).parent_path(), dir / "cache");

  // An empty expectation skips the size and CRC-32 comparison, as when the manifest does not know
  // this version.
  ASSERT_TRUE(cache.Store("levels/forest", 2, v2, {}, error)) << error;
  EXPECT_FALSE(cache.Has("levels/forest", 1)) << "older versions go once a new one is in place";
  auto archive = cache.Open("levels/forest", 2, error);
  ASSERT_TRUE(archive) << error;
  std::string data;
  ASSERT_TRUE(archive->Read("asset.json", data, error)) << error;
  EXPECT_EQ(data, "two");
  EXPECT_EQ(cache.Open("levels/forest", 1, error), nullptr);
  EXPECT_NE(error.find("is not in the cache"), std::string::npos);
}

TEST(BundleCacheTest, RejectsBadDownloadsAndLeavesNothing) {
  TempDir dir;
  BundleCache cache(dir / "cache");
  std::string error;
  const std::string good = Bundle("good");
  ASSERT_TRUE(cache.Store("themes", 3, good, {}, error)) << error;
  const std::string newer = Bundle("newer");
  struct Case {
    const char* name;
    std::string bytes;
    BundleExpectation expect;
    const char* expected;
  };
  std::string flipped = newer;
  // XOR with a nonzero value is certain to change the byte while the length stays the same, so a
  // size check cannot notice it.
  flipped[flipped.size() / 2] ^= 0x55;
  // Each case leaves unset the expectations it does not test. The flipped bytes appear twice: once
  // caught by the expected CRC-32, and once with no expectation, where the archive's own checks
  // have to reject them.
  const Case cases[] = {
      {"short", newer.substr(0, newer.size() - 5), {newer.size(), std::nullopt}, "size is"},
      {"wrong CRC", flipped, {std::nullopt, Crc32(newer)}, "CRC-32 is"},
      {"not a zip", "garbage garbage garbage garbage", {}, "Could not open bundle"},
      {"empty", "", {}, "Not a zip archive"},
      {"damaged entry", flipped, {}, "Bundle \"themes\" rejected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Version 4 is offered while version 3 is held, so a store that dropped the old file before
    // checking the new one would fail here.
    EXPECT_FALSE(cache.Store("themes", 4, c.bytes, c.expect, error));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    EXPECT_FALSE(cache.Has("themes", 4));
    EXPECT_TRUE(cache.Has("themes", 3)) << "a failed download keeps the older version";
    EXPECT_EQ(FileNames(dir / "cache"), std::vector<std::string>{"themes.3.bundle"});
  }
  // The bytes are a good archive, which leaves the name as the reason for refusal. Both path
  // functions answer such a name with an empty path.
  for (const char* hostile : {"../escape", "/tmp/escape", "a/../../escape"}) {
    EXPECT_FALSE(cache.Store(hostile, 1, good, {}, error)) << hostile;
    EXPECT_NE(error.find("rejected"), std::string::npos);
    EXPECT_TRUE(cache.PathFor(hostile, 1).empty());
    EXPECT_TRUE(cache.TemporaryPathFor(hostile).empty());
  }
  // Where "../escape" would have landed if it had been joined to the cache folder.
  EXPECT_FALSE(std::filesystem::exists(dir / "escape"));
}

TEST(BundleCacheTest, CleansLeftoversAndClearsOnlyItsOwnFiles) {
  TempDir dir;
  // Both files must exist before the cache is constructed, since it is the constructor that
  // removes the leftover .part file.
  WriteFile(dir / "cache/themes.99-0.part", "half a download");
  WriteFile(dir / "cache/notes.txt", "not the cache's");
  BundleCache cache(dir / "cache");
  EXPECT_EQ(FileNames(dir / "cache"), std::vector<std::string>{"notes.txt"});

  std::string error;
  ASSERT_TRUE(cache.Store("themes", 1, Bundle("x"), {}, error)) << error;
  ASSERT_TRUE(cache.Store("levels/forest", 1, Bundle("y"), {}, error)) << error;
  WriteFile(cache.TemporaryPathFor("themes"), "in flight");
  // Four files: two bundles, the temporary file just written and notes.txt. Clear removes the
  // first three.
  EXPECT_EQ(FileNames(dir / "cache").size(), 4u);
  EXPECT_TRUE(cache.Clear(&error)) << error;
  EXPECT_EQ(FileNames(dir / "cache"), std::vector<std::string>{"notes.txt"});
}

}  // namespace
}  // namespace engine
