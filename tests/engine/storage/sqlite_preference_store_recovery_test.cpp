// What the SQLite preference store does with files it cannot use as they
// are: a damaged file is kept under another name and a fresh store starts;
// a store that cannot be written answers what it holds, refuses changes with
// an error and never damages the file.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "engine/core/log.h"
#include "engine/storage/sqlite_preference_store.h"
#include "storage_test_support.h"

namespace engine {
namespace {

using storage_test::QueryFile;
using storage_test::ReadFileBytes;
using storage_test::RunInChild;
using storage_test::TempDir;
using storage_test::WriteFileBytes;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// A store holding enough entries to span several pages, closed cleanly.
void WriteFullStore(const std::string& path) {
  SqlitePreferenceStore store(path);
  for (int i = 0; i < 300; ++i) store.SetString(fmt::format("Key{}", i), std::string(100, 'x'));
}

void OverwriteAt(const std::string& path, std::streamoff offset, const std::string& bytes) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(offset);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Opens a connection of its own on the file and runs the SQL; the connection
// stays open for the caller to close (or to leave open).
sqlite3* OpenAndRun(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  return db;
}

// The write-ahead log of another program's small database, as it lies
// beside that database while the program runs.
std::string LogOfAnotherDatabase(const std::string& path) {
  sqlite3* db = OpenAndRun(path,
                           "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                           "CREATE TABLE scores(name TEXT, points INT); INSERT INTO scores VALUES('ann', 3)");
  std::string log = ReadFileBytes(path + "-wal");
  sqlite3_close(db);
  return log;
}

struct DamageCase {
  const char* name;
  std::function<void(const std::string& path)> damage;
};

TEST(SqlitePreferenceStoreRecoveryTest, DamagedFileIsMovedAsideAndAFreshStoreUsed) {
  const std::vector<DamageCase> cases = {
      {"text file", [](const std::string& p) { WriteFileBytes(p, "this is not a database\n"); }},
      {"truncated store",
       [](const std::string& p) {
         WriteFullStore(p);
         std::filesystem::resize_file(p, 3 * 4096 + 100);
       }},
      {"garbage over a page",
       [](const std::string& p) {
         WriteFullStore(p);
         OverwriteAt(p, 2 * 4096 + 50, std::string(3000, '\xaa'));
       }},
      {"database of another program",
       [](const std::string& p) { QueryFile(p, "CREATE TABLE preferences(name TEXT, score INT)"); }},
      {"database of another program without a preferences table",
       [](const std::string& p) { QueryFile(p, "CREATE TABLE scores(name TEXT, points INT)"); }},
      // SQLite replays a log onto whatever file it lies beside: the result
      // here is the other program's database, not an empty store.
      {"store with another database's log beside it",
       [](const std::string& p) {
         WriteFullStore(p);
         WriteFileBytes(p + "-wal", LogOfAnotherDatabase(p + ".other"));
       }},
      {"store with a stale log beside it",
       [](const std::string& p) {
         WriteFileBytes(p, std::string(8192, '\x5a'));
         WriteFileBytes(p + "-wal", "stale log");
       }},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.File("prefs.db");
    const std::string aside = path + ".corrupt-1";
    c.damage(path);
    const std::string damaged = ReadFileBytes(path);
    const std::string damagedLog = ReadFileBytes(path + "-wal");

    LogCapture log;
    {
      SqlitePreferenceStore store(path);
      EXPECT_EQ(store.Status(), PreferenceStoreStatus::Ready);
      EXPECT_EQ(store.MovedAsidePath(), aside);
      EXPECT_FALSE(store.HasKey("Key1"));
      EXPECT_TRUE(store.SetInt("Fresh", 1));
    }
    std::vector<std::string> errors = log.Messages(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], StartsWith("Preference store " + path + " is damaged ("));
    EXPECT_THAT(errors[0], HasSubstr("); moved it to " + aside + " and started a fresh store"));
    EXPECT_EQ(ReadFileBytes(aside), damaged);
    EXPECT_EQ(ReadFileBytes(aside + "-wal"), damagedLog);

    SqlitePreferenceStore reopened(path);
    EXPECT_TRUE(reopened.MovedAsidePath().empty());
    EXPECT_EQ(reopened.GetInt("Fresh"), 1);
  }
}

// What a crash leaves beside a healthy store is recovered as any SQLite open
// recovers it, and the store opens with everything it held.
TEST(SqlitePreferenceStoreRecoveryTest, RollbackJournalBesideTheStoreIsRecovered) {
  const std::vector<DamageCase> cases = {
      {"garbage journal",
       [](const std::string& p) { WriteFileBytes(p + "-journal", std::string(4096, 'j')); }},
      // A crash inside a transaction while the store ran with a rollback
      // journal: the journal is hot and the file holds half the change.
      {"hot journal",
       [](const std::string& p) {
         QueryFile(p, "PRAGMA journal_mode=DELETE");
         const std::string before = ReadFileBytes(p);
         EXPECT_EQ(RunInChild([&] {
                     OpenAndRun(p,
                                "PRAGMA cache_size=10; BEGIN; UPDATE preferences SET value = zeroblob(3000)");
                     return std::string("exited inside the transaction");  // no commit, no close
                   }),
                   "exited inside the transaction");
         EXPECT_GT(ReadFileBytes(p + "-journal").size(), 0u);
         EXPECT_NE(ReadFileBytes(p), before);
       }},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.File("prefs.db");
    {
      SqlitePreferenceStore store(path);
      for (int i = 0; i < 200; ++i) ASSERT_TRUE(store.SetInt(fmt::format("Key{}", i), i));
    }
    c.damage(path);

    LogCapture log;
    SqlitePreferenceStore store(path);
    EXPECT_EQ(store.Status(), PreferenceStoreStatus::Ready);
    EXPECT_TRUE(store.MovedAsidePath().empty());
    EXPECT_THAT(log.Messages(LogLevel::Error), ::testing::IsEmpty());
    int intact = 0;
    for (int i = 0; i < 200; ++i) intact += store.GetInt(fmt::format("Key{}", i), -1) == i;
    EXPECT_EQ(intact, 200);
    EXPECT_TRUE(store.SetInt("Key0", 5));
  }
}

TEST(SqlitePreferenceStoreRecoveryTest, FolderInTheStoresPlaceIsNamedAndKept) {
  TempDir dir;
  const std::string path = dir.File("prefs.db");
  std::filesystem::create_directory(path);
  LogCapture log;
  SqlitePreferenceStore store(path);
  EXPECT_EQ(store.Status(), PreferenceStoreStatus::Unavailable);
  EXPECT_TRUE(store.SavingFailed());
  EXPECT_FALSE(store.SetInt("Score1", 1));
  EXPECT_THAT(
      log.Messages(LogLevel::Error),
      ElementsAre("Preference store " + path +
                      " cannot be opened (a folder is in its place); preferences will not be saved",
                  "Preference store " + path + " could not save \"Score1\" (the store could not be opened)"));
  EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST(SqlitePreferenceStoreRecoveryTest, MessageNamesBothPathsAndEarlierCopiesAreKept) {
  TempDir dir;
  const std::string path = dir.File("prefs.db");
  WriteFileBytes(path + ".corrupt-1", "first");
  WriteFileBytes(path, "second");
  LogCapture log;
  SqlitePreferenceStore store(path);
  EXPECT_THAT(log.Messages(LogLevel::Error),
              ElementsAre("Preference store " + path + " is damaged (file is not a database); moved it to " +
                          path + ".corrupt-2 and started a fresh store"));
  EXPECT_EQ(ReadFileBytes(path + ".corrupt-1"), "first");
  EXPECT_EQ(ReadFileBytes(path + ".corrupt-2"), "second");
}

TEST(SqlitePreferenceStoreRecoveryTest, UsableFileWithForeignContentIsKept) {
  TempDir dir;
  const std::string path = dir.File("prefs.db");
  {
    SqlitePreferenceStore store(path);
    ASSERT_TRUE(store.SetInt("Score1", 10));
  }
  // Another table, and a row of a type this store never writes.
  QueryFile(path, "CREATE TABLE notes(text)");
  QueryFile(path, "INSERT INTO preferences VALUES(CAST('Odd' AS BLOB), 9, 'x')");

  LogCapture log;
  SqlitePreferenceStore store(path);
  EXPECT_TRUE(store.MovedAsidePath().empty());
  EXPECT_THAT(log.Messages(), ElementsAre("Preference store " + path + " ignored 1 unreadable entries"));
  EXPECT_EQ(store.GetInt("Score1"), 10);
  EXPECT_FALSE(store.HasKey("Odd"));
  EXPECT_TRUE(store.SetInt("Odd", 3));
  EXPECT_EQ(store.GetInt("Odd"), 3);
}

// Observations a child reports back, one per line.
std::string Lines(const std::vector<std::string>& lines) { return fmt::format("{}", fmt::join(lines, "\n")); }

std::vector<std::string> ErrorLines(const LogCapture& log) {
  std::vector<std::string> lines;
  for (const std::string& message : log.Messages(LogLevel::Error)) lines.push_back("error: " + message);
  return lines;
}

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Tries every change on an unwritable store and reports what it answered.
std::string TryChanges(SqlitePreferenceStore& store, const LogCapture& log) {
  std::vector<std::string> lines = {
      fmt::format("status {}", static_cast<int>(store.Status())),
      fmt::format("read {}", store.GetInt("Score1", -1)),
      fmt::format("set {}", store.SetInt("Score1", 11)),
      fmt::format("set new {}", store.SetString("New", "n")),
      fmt::format("delete {}", store.DeleteKey("Score1")),
      fmt::format("delete all {}", store.DeleteAll()),
      fmt::format("read after {} {}", store.GetInt("Score1", -1), store.HasKey("New")),
  };
  for (std::string& line : ErrorLines(log)) lines.push_back(std::move(line));
  return Lines(lines);
}

// Opens the store at path as a player without root would and tries every change.
std::vector<std::string> TryChangesAsPlayer(const std::string& path) {
  return Split(RunInChild(
      [&] {
        LogCapture log;
        SqlitePreferenceStore store(path);
        return TryChanges(store, log);
      },
      /*dropRoot=*/true));
}

class UnwritableStoreTest : public ::testing::Test {
 protected:
  void TearDown() override { chmod(dir_.Path().c_str(), 0700); }

  void MakeStore() {
    SqlitePreferenceStore store(path_);
    ASSERT_TRUE(store.SetInt("Score1", 10));
  }

  TempDir dir_;
  std::string path_ = dir_.File("prefs.db");
};

TEST_F(UnwritableStoreTest, ReadOnlyFolderWithoutStore) {
  chmod(dir_.Path().c_str(), 0555);
  const std::string p = path_;
  EXPECT_THAT(
      TryChangesAsPlayer(path_),
      ElementsAre(
          "status 2", "read -1", "set false", "set new false", "delete true", "delete all true",
          "read after -1 false",
          "error: Preference store " + p +
              " cannot be opened (unable to open database file); preferences will not be saved",
          "error: Preference store " + p + " could not save \"Score1\" (the store could not be opened)",
          "error: Preference store " + p + " could not save \"New\" (the store could not be opened)"));
  EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(UnwritableStoreTest, ReadOnlyFolderWithStoreStillAnswersItsEntries) {
  path_ = dir_.File("prefs ?#%41.db");  // characters a file URI would misread
  MakeStore();
  chmod(path_.c_str(), 0666);
  chmod(dir_.Path().c_str(), 0555);
  const std::string before = ReadFileBytes(path_);
  const std::string p = path_;
  EXPECT_THAT(
      TryChangesAsPlayer(path_),
      ElementsAre(
          "status 1", "read 10", "set false", "set new false", "delete false", "delete all false",
          "read after 10 false",
          "error: Preference store " + p +
              " cannot be written (attempt to write a readonly database); preferences will not be saved",
          "error: Preference store " + p + " could not save \"Score1\" (the store is read-only)",
          "error: Preference store " + p + " could not save \"New\" (the store is read-only)",
          "error: Preference store " + p + " could not delete all entries (the store is read-only)"));
  EXPECT_EQ(ReadFileBytes(path_), before);
}

TEST_F(UnwritableStoreTest, ReadOnlyFileStillAnswersItsEntries) {
  MakeStore();
  chmod(path_.c_str(), 0444);
  chmod(dir_.Path().c_str(), 0777);
  const std::string p = path_;
  EXPECT_THAT(
      TryChangesAsPlayer(path_),
      ElementsAre("status 1", "read 10", "set false", "set new false", "delete false", "delete all false",
                  "read after 10 false",
                  "error: Preference store " + p + " is read-only; preferences will not be saved",
                  "error: Preference store " + p + " could not save \"Score1\" (the store is read-only)",
                  "error: Preference store " + p + " could not save \"New\" (the store is read-only)",
                  "error: Preference store " + p + " could not delete all entries (the store is read-only)"));
  SqlitePreferenceStore reopened(path_);
  EXPECT_EQ(reopened.GetInt("Score1"), 10);
}

// A file size limit stands in for a full disk: writes past it fail.
TEST_F(UnwritableStoreTest, FullDiskFailsTheWriteAndKeepsTheStore) {
  MakeStore();
  const std::string big(1 << 20, 'b');
  std::string answer = RunInChild([&] {
    signal(SIGXFSZ, SIG_IGN);
    LogCapture log;
    SqlitePreferenceStore store(path_);
    rlimit original{};
    getrlimit(RLIMIT_FSIZE, &original);
    rlimit tight = original;
    tight.rlim_cur = 256 * 1024;
    setrlimit(RLIMIT_FSIZE, &tight);
    std::vector<std::string> lines = {
        fmt::format("set big {}", store.SetString("Big", big)),
        fmt::format("has big {}", store.HasKey("Big")),
        fmt::format("read {}", store.GetInt("Score1", -1)),
    };
    for (std::string& line : ErrorLines(log)) lines.push_back(std::move(line));
    setrlimit(RLIMIT_FSIZE, &original);
    lines.push_back(fmt::format("set big with room {}", store.SetString("Big", big)));
    return Lines(lines);
  });
  std::vector<std::string> lines = Split(answer);
  ASSERT_EQ(lines.size(), 5u) << answer;
  EXPECT_EQ(lines[0], "set big false");
  EXPECT_EQ(lines[1], "has big false");
  EXPECT_EQ(lines[2], "read 10");
  EXPECT_THAT(lines[3], StartsWith("error: Preference store " + path_ + " could not save \"Big\" ("));
  EXPECT_EQ(lines[4], "set big with room true");

  EXPECT_EQ(QueryFile(path_, "PRAGMA integrity_check"), "ok");
  SqlitePreferenceStore reopened(path_);
  EXPECT_EQ(reopened.GetInt("Score1"), 10);
  EXPECT_EQ(reopened.GetString("Big"), big);
}

// SQLite would keep writing to a file that is no longer the store's; those
// writes would be lost, so they are refused.
TEST_F(UnwritableStoreTest, StoreFileRemovedWhileOpenRefusesWrites) {
  SqlitePreferenceStore store(path_);
  ASSERT_TRUE(store.SetInt("Score1", 10));
  int told = 0;
  store.InvokeOnSavingFailed([&] { ++told; });
  EXPECT_FALSE(store.SavingFailed());
  std::filesystem::remove(path_);
  LogCapture log;
  EXPECT_FALSE(store.SetInt("Score1", 11));
  EXPECT_EQ(store.GetInt("Score1"), 10);
  EXPECT_THAT(log.Messages(LogLevel::Error),
              ElementsAre("Preference store " + path_ +
                          " could not save \"Score1\" (the database file was removed or replaced)"));
  EXPECT_TRUE(store.SavingFailed());
  EXPECT_EQ(told, 1);
}

// A change asked for every frame on a store that cannot take it is said
// once per key, and the player is told once that progress is not saved.
TEST_F(UnwritableStoreTest, RefusedChangesAreSaidOncePerKey) {
  SqlitePreferenceStore store(path_);
  std::filesystem::remove(path_);
  int told = 0;
  store.InvokeOnSavingFailed([&] { ++told; });
  LogCapture log;
  for (int frame = 0; frame < 600; ++frame) {
    EXPECT_FALSE(store.SetInt("LastScreenOrientation", 1 + frame % 2));
    if (frame % 100 == 0) {
      EXPECT_FALSE(store.SetInt("Score" + std::to_string(frame % 200), frame));
    }
  }
  EXPECT_EQ(log.Messages(LogLevel::Error).size(), 3u);  // LastScreenOrientation, Score0, Score100
  EXPECT_EQ(told, 1);
  int later = 0;
  store.InvokeOnSavingFailed([&] { ++later; });
  EXPECT_EQ(later, 1);
}

}  // namespace
}  // namespace engine
