/*
 * Checks the bundle archive writer and reader against each other, and the reader against zips
 * built with libzip directly. Bundle() makes well-formed input through the writer, while RawZip()
 * makes input that goes around the writer's own checks; both return the whole archive as a string
 * for OpenMemory. Where the reason for a refusal matters, a fragment of the error text is compared
 * too, so an archive turned down for a different reason does not pass. The last test works on
 * files in a temporary folder.
 */
#include "engine/assets/bundle_archive.h"

#include <gtest/gtest.h>
#include <zip.h>

#include "../net/net_test_support.h"

namespace engine {
namespace {

using net_test::TempDir;

// EXPECT rather than ASSERT, because a gtest fatal assertion cannot be used in a function that
// returns a value.
std::string Bundle(const std::vector<BundleFile>& files) {
  std::string bytes, error;
  EXPECT_TRUE(WriteBundleArchive(bytes, files, error)) << error;
  return bytes;
}

// A zip written by libzip directly, so that names the bundle writer refuses
// can be put in.
std::string RawZip(const std::vector<std::pair<std::string, std::string>>& files) {
  zip_error_t zerr;
  zip_error_init(&zerr);
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &zerr);
  zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &zerr);
  // zip_open_from_source takes over one reference to the source and zip_close drops it. The extra
  // reference keeps the buffer alive so the finished archive can be read from it; zip_source_free
  // below gives it back.
  zip_source_keep(target);
  for (auto& [name, data] : files) {
    // libzip keeps a pointer to the caller's data here, not a copy, and reads it during zip_close.
    // The strings in `files` therefore have to live until then.
    zip_int64_t index =
        zip_file_add(archive, name.c_str(), zip_source_buffer(archive, data.data(), data.size(), 0), 0);
    // Without compression the payload appears byte for byte in the archive, which the damage test
    // relies on to find and change it.
    zip_set_file_compression(archive, index, ZIP_CM_STORE, 0);
  }
  // The archive is written into the buffer at this point, so reading has to come after it.
  zip_close(archive);
  std::string out;
  zip_source_open(target);
  char buffer[4096];
  zip_int64_t n;
  while ((n = zip_source_read(target, buffer, sizeof buffer)) > 0) out.append(buffer, n);
  zip_source_close(target);
  zip_source_free(target);
  zip_error_fini(&zerr);
  return out;
}

TEST(BundleArchiveTest, RoundTripsFilesInOrderWithStableBytes) {
  // The second payload is 3,003 bytes and ends in "\0\1\2". The explicit length 3 is needed
  // because a plain literal would stop at its leading zero byte. The third covers an entry without
  // data.
  const std::vector<BundleFile> files = {
      {"theme.json", R"({"name": "Forest"})"},
      {"sounds/hit.wav", std::string(3000, '\x7f') + std::string("\0\1\2", 3)},
      {"empty.txt", ""},
  };
  std::string bytes = Bundle(files);
  EXPECT_EQ(bytes, Bundle(files)) << "the same files must give the same bytes";

  std::string error;
  auto archive = BundleArchive::OpenMemory(bytes, error);
  ASSERT_TRUE(archive) << error;
  // Fatal, since the loop below indexes the entries by the positions in `files`.
  ASSERT_EQ(archive->Entries().size(), 3u);
  for (size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(archive->Entries()[i].name, files[i].name);
    std::string data;
    ASSERT_TRUE(archive->Read(files[i].name, data, error)) << error;
    EXPECT_EQ(data, files[i].data);
  }
  EXPECT_TRUE(archive->VerifyAll(error)) << error;
  std::string data;
  EXPECT_FALSE(archive->Read("nope.json", data, error));
  EXPECT_NE(error.find("no entry \"nope.json\""), std::string::npos) << error;

  // An archive with no entries is valid and opens, unlike the zero-length input that the next test
  // expects to be refused.
  auto none = BundleArchive::OpenMemory(Bundle({}), error);
  ASSERT_TRUE(none) << error;
  EXPECT_TRUE(none->Entries().empty());
}

// Two entries of the same name: libzip never writes that, so the second
// name is patched in both the local header and the central directory.
std::string DuplicateNames() {
  std::string bytes = RawZip({{"a.json", "1"}, {"b.json", "2"}});
  // Both names have the same length, so changing one letter moves no offsets. The search can
  // restart from the front because a patched name no longer matches; it ends once the local header
  // and the directory copy are both changed.
  for (size_t at = bytes.find("b.json"); at != std::string::npos; at = bytes.find("b.json")) bytes[at] = 'a';
  return bytes;
}

TEST(BundleArchiveTest, RefusesUnsafeOrBrokenArchivesOnOpen) {
  std::string good = Bundle({{"a.json", std::string(2000, 'a')}});
  struct Case {
    const char* name;
    std::string bytes;
    const char* expected;  // part of the error
  };
  // A zip's directory sits at its end, so the first half of a good archive has none. The path
  // cases each break a different naming rule; "a/../../evil" begins with a harmless folder, so
  // looking at the start of the name is not enough.
  const Case cases[] = {
      {"not a zip", "hello, not a zip at all", "Could not open bundle"},
      {"empty input", "", "Could not open bundle"},
      {"cut in half", good.substr(0, good.size() / 2), "Could not open bundle"},
      {"parent path", RawZip({{"../evil.json", "x"}}), "unsafe entry name \"../evil.json\""},
      {"absolute path", RawZip({{"/etc/evil", "x"}}), "absolute path"},
      {"inner parent", RawZip({{"a/../../evil", "x"}}), "'.' or '..' path component"},
      {"backslash", RawZip({{"a\\..\\evil", "x"}}), "backslash"},
      {"drive letter", RawZip({{"C:evil", "x"}}), "colon"},
      {"duplicate", DuplicateNames(), "Could not open bundle"},  // libzip refuses it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_EQ(BundleArchive::OpenMemory(c.bytes, error), nullptr);
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

TEST(BundleArchiveTest, EnforcesLimits) {
  // Two entries of 600 bytes, 1,200 in total. The limits are, in order, entry count, bytes in one
  // entry and bytes in total, and each refusal below breaks just one: 2 over 1, 600 over 500,
  // 1,200 over 1,000.
  std::string bytes = Bundle({{"a", std::string(600, 'a')}, {"b", std::string(600, 'b')}});
  std::string error;
  EXPECT_FALSE(BundleArchive::OpenMemory(bytes, error, {1, 10'000, 10'000}));
  EXPECT_NE(error.find("more than the limit of 1"), std::string::npos) << error;
  EXPECT_FALSE(BundleArchive::OpenMemory(bytes, error, {10, 500, 10'000}));
  EXPECT_NE(error.find("entry \"a\" is 600 bytes"), std::string::npos) << error;
  EXPECT_FALSE(BundleArchive::OpenMemory(bytes, error, {10, 1000, 1000}));
  EXPECT_NE(error.find("add up to more than"), std::string::npos) << error;
  // Limits equal to the real figures pass, so the bounds are inclusive.
  EXPECT_TRUE(BundleArchive::OpenMemory(bytes, error, {2, 600, 1200})) << error;
}

TEST(BundleArchiveTest, DetectsDamagedDataWhenReading) {
  // Stored, not deflated, so the payload sits in the file as it is.
  std::string payload(200, 'p');
  std::string bytes = RawZip({{"data.bin", payload}});
  size_t at = bytes.find(payload);
  ASSERT_NE(at, std::string::npos);
  // Changes the middle of the 200-byte payload but leaves the CRC-32 recorded for it, so the
  // mismatch shows when the entry is read, not when the archive is opened.
  bytes[at + 100] = 'X';
  std::string error;
  auto archive = BundleArchive::OpenMemory(bytes, error);
  ASSERT_TRUE(archive) << "the directory is intact: " << error;
  std::string data;
  EXPECT_FALSE(archive->Read("data.bin", data, error));
  // A failed read hands back no partial data.
  EXPECT_TRUE(data.empty());
  EXPECT_FALSE(archive->VerifyAll(error));
  EXPECT_NE(error.find("Could not read \"data.bin\""), std::string::npos) << error;
}

TEST(BundleArchiveTest, WriterRefusesBadNamesAndKeepsOldFile) {
  TempDir dir;
  std::string error;
  ASSERT_TRUE(WriteBundleArchive(dir / "b.zip", {{"one.json", "1"}}, error)) << error;
  const std::string before = net_test::ReadFile(dir / "b.zip");
  EXPECT_FALSE(WriteBundleArchive(dir / "b.zip", {{"../x", "1"}}, error));
  EXPECT_FALSE(WriteBundleArchive(dir / "b.zip", {{"a", "1"}, {"a", "2"}}, error));
  EXPECT_NE(error.find("twice"), std::string::npos) << error;
  // Neither refused write may touch the file already there, and the folder listing below shows
  // that no temporary file stays beside it.
  EXPECT_EQ(net_test::ReadFile(dir / "b.zip"), before);
  EXPECT_EQ(net_test::FileNames(dir.Path()), std::vector<std::string>{"b.zip"});
  auto archive = BundleArchive::OpenFile(dir / "b.zip", error);
  ASSERT_TRUE(archive) << error;
  EXPECT_TRUE(archive->Contains("one.json"));
}

}  // namespace
}  // namespace engine
