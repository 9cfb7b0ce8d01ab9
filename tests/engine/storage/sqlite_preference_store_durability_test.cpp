// Durability of the SQLite preference store: a process killed in the middle
// of a burst of writes loses no write that returned and leaves a store that
// opens cleanly; changes reach the database file itself (what survives a
// power cut) at each sync; writing a value an entry already holds touches no
// file.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/log.h"
#include "engine/storage/memory_preference_store.h"
#include "engine/storage/preference_entries.h"
#include "engine/storage/sqlite_preference_store.h"
#include "engine/testing/headless_world.h"
#include "storage_test_support.h"

namespace engine {
namespace {

using storage_test::QueryFile;
using storage_test::ReadFileBytes;
using storage_test::TempDir;

// The burst cycles through a small set of keys so that most writes replace
// an entry (of another type, every third time) and some delete one.
constexpr uint32_t kKeyCount = 24;

std::string BurstKey(uint32_t op) { return fmt::format("Key{}", op % kKeyCount); }
bool BurstDeletes(uint32_t op) { return op % 11 == 10; }

PreferenceValue BurstValue(uint32_t op) {
  switch (op % 3) {
    case 0:
      return static_cast<int32_t>(op);
    case 1:
      return static_cast<float>(op) + 0.25f;
    default:
      return fmt::format("value {} {}", op, std::string(op % 300, 'v'));
  }
}

bool ApplyBurstOp(PreferenceStore& store, uint32_t op) {
  const std::string key = BurstKey(op);
  if (BurstDeletes(op)) return store.DeleteKey(key);
  PreferenceValue value = BurstValue(op);
  if (const int32_t* i = std::get_if<int32_t>(&value)) return store.SetInt(key, *i);
  if (const float* f = std::get_if<float>(&value)) return store.SetFloat(key, *f);
  return store.SetString(key, std::get<std::string>(value));
}

// What one key must hold after the operations [0, count) were applied.
std::optional<PreferenceValue> ExpectedAfter(uint32_t key, uint32_t count) {
  for (uint32_t op = count; op-- > 0;) {
    if (op % kKeyCount != key) continue;
    if (BurstDeletes(op)) return std::nullopt;
    return BurstValue(op);
  }
  return std::nullopt;
}

bool Holds(const PreferenceStore& store, const std::string& key, const std::optional<PreferenceValue>& want) {
  if (!want) return !store.HasKey(key);
  if (!store.HasKey(key)) return false;
  // Defaults that no burst value uses, so a read of the wrong type shows.
  if (const int32_t* i = std::get_if<int32_t>(&*want)) return store.GetInt(key, -1) == *i;
  if (const float* f = std::get_if<float>(&*want)) return store.GetFloat(key, -1.0f) == *f;
  return store.GetString(key, "\x01") == std::get<std::string>(*want);
}

// The child writes until it is killed and reports every write that returned
// true through the pipe; the parent kills it once it has seen killAfter.
// Answers how many writes were acknowledged in all.
uint32_t RunBurstAndKill(const std::string& path, uint32_t killAfter) {
  int fds[2];
  if (pipe(fds) != 0) {
    ADD_FAILURE() << "pipe failed";
    return 0;
  }
  pid_t pid = fork();
  if (pid < 0) {
    ADD_FAILURE() << "fork failed";
    return 0;
  }
  if (pid == 0) {
    close(fds[0]);
    SqlitePreferenceStore store(path);
    for (uint32_t op = 0;; ++op) {
      if (!ApplyBurstOp(store, op)) _exit(3);
      if (write(fds[1], &op, sizeof op) != sizeof op) _exit(4);
    }
  }
  close(fds[1]);
  uint32_t acknowledged = 0;
  uint32_t op = 0;
  bool killed = false;
  while (read(fds[0], &op, sizeof op) == sizeof op) {
    EXPECT_EQ(op, acknowledged) << "acknowledgements arrive in order";
    ++acknowledged;
    if (!killed && acknowledged >= killAfter) {
      kill(pid, SIGKILL);
      killed = true;  // acknowledgements already in the pipe still count
    }
  }
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
      << "the child stopped on its own, status " << status;
  return acknowledged;
}

TEST(SqlitePreferenceStoreDurabilityTest, KillDuringWriteBurstLosesNoAcknowledgedWrite) {
  for (uint32_t killAfter : {1u, 7u, 60u, 250u}) {
    SCOPED_TRACE(fmt::format("killed after {} acknowledged writes", killAfter));
    TempDir dir;
    const std::string path = dir.File("prefs.db");
    const uint32_t acknowledged = RunBurstAndKill(path, killAfter);
    ASSERT_GE(acknowledged, killAfter);

    EXPECT_EQ(QueryFile(path, "PRAGMA integrity_check"), "ok");
    LogCapture log;
    SqlitePreferenceStore store(path);
    EXPECT_EQ(store.Status(), PreferenceStoreStatus::Ready);
    EXPECT_TRUE(store.MovedAsidePath().empty());
    EXPECT_TRUE(log.Messages(LogLevel::Error).empty());

    // The write in flight at the kill may have landed or not; nothing else may differ.
    const uint32_t inFlightKey = acknowledged % kKeyCount;
    for (uint32_t key = 0; key < kKeyCount; ++key) {
      const std::string name = BurstKey(key);
      bool ok = Holds(store, name, ExpectedAfter(key, acknowledged)) ||
                (key == inFlightKey && Holds(store, name, ExpectedAfter(key, acknowledged + 1)));
      EXPECT_TRUE(ok) << name << " lost or damaged after " << acknowledged << " acknowledged writes";
    }
    EXPECT_TRUE(store.SetInt("AfterRecovery", 1));
  }
}

// Whether the database file on its own, without the log beside it, holds
// the key: what a power cut would leave of changes that were not synced.
bool DatabaseFileHolds(const std::string& path, const std::string& key) {
  const std::string copy = path + ".copy";
  std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
  std::string count =
      QueryFile(copy, "SELECT count(*) FROM preferences WHERE key = CAST('" + key + "' AS BLOB)");
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(copy + suffix);
  return count == "1";
}

struct SyncCase {
  const char* name;
  std::function<void(HeadlessWorld&)> sync;
};

TEST(SqlitePreferenceStoreDurabilityTest, ChangesReachTheDatabaseFileAtEachSync) {
  const std::vector<SyncCase> cases = {
      {"explicit sync", [](HeadlessWorld& h) { EXPECT_TRUE(h->prefs().Sync()); }},
      {"pause", [](HeadlessWorld& h) { h->SetApplicationPaused(true); }},
      {"focus loss", [](HeadlessWorld& h) { h->SetApplicationFocus(false); }},
      {"quit", [](HeadlessWorld& h) { h->NotifyQuit(); }},
      {"closing the store",
       [](HeadlessWorld& h) { h->SetPreferenceStore(std::make_unique<MemoryPreferenceStore>()); }},
  };
  for (const SyncCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.File("prefs.db");
    HeadlessWorld h;
    h->SetPreferenceStore(std::make_unique<SqlitePreferenceStore>(path));
    ASSERT_TRUE(h->prefs().SetInt("Score1", 7));
    h.Step(10);  // frames within the sync interval do not sync
    EXPECT_FALSE(DatabaseFileHolds(path, "Score1"));
    c.sync(h);
    EXPECT_TRUE(DatabaseFileHolds(path, "Score1"));
  }
}

// Without an explicit sync, changes wait at most the interval, and a store
// with nothing new does not sync at all.
TEST(SqlitePreferenceStoreDurabilityTest, WaitingChangesAreSyncedOnceTheIntervalHasPassed) {
  TempDir dir;
  double now = 100;
  HeadlessWorld h;
  SqlitePreferenceStoreOptions options;
  options.syncIntervalSeconds = 3;
  options.clock = [&] { return now; };
  auto owned = std::make_unique<SqlitePreferenceStore>(dir.File("prefs.db"), options);
  SqlitePreferenceStore& store = *owned;
  h->SetPreferenceStore(std::move(owned));
  struct Step {
    double at;
    bool write;
    uint64_t syncsAfter;
  };
  const std::vector<Step> steps = {
      {101, true, 0},                                        // written 1 s after the last sync: waits
      {102.9, false, 0}, {103, false, 1},                    // 3 s after the last sync
      {110, false, 1},                                       // nothing new
      {110, true, 2},                                        // the last sync was long ago: at once
      {111, true, 2},    {112.5, true, 2}, {113, false, 3},  // the changes of 111 and 112.5 together
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.at);
    now = step.at;
    if (step.write) {
      ASSERT_TRUE(store.SetInt("Score1", static_cast<int32_t>(step.at * 10)));
    }
    h.Step();
    EXPECT_EQ(store.SyncCount(), step.syncsAfter);
  }
}

struct FileState {
  std::string database;
  std::string wal;
  bool operator==(const FileState&) const = default;
};

FileState ReadFiles(const std::string& path) { return {ReadFileBytes(path), ReadFileBytes(path + "-wal")}; }

struct UnchangedWriteCase {
  const char* name;
  PreferenceValue stored;
  PreferenceValue written;
  bool changes;
};

TEST(SqlitePreferenceStoreDurabilityTest, WritingTheHeldValueTouchesNoFile) {
  const float nan = std::nanf("");
  const std::vector<UnchangedWriteCase> cases = {
      {"same int", 42, 42, false},
      {"same float", 2.5f, 2.5f, false},
      {"same NaN", nan, nan, false},
      {"same string", std::string("Ünïcødé"), std::string("Ünïcødé"), false},
      {"same empty string", std::string(), std::string(), false},
      {"other int", 42, 43, true},
      {"zero of another sign", 0.0f, -0.0f, true},
      {"int to float of equal value", 1, 1.0f, true},
      {"string to int it spells", std::string("1"), 1, true},
  };
  auto set = [](PreferenceStore& store, const PreferenceValue& value) {
    if (const int32_t* i = std::get_if<int32_t>(&value)) return store.SetInt("k", *i);
    if (const float* f = std::get_if<float>(&value)) return store.SetFloat("k", *f);
    return store.SetString("k", std::get<std::string>(value));
  };
  for (const UnchangedWriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.File("prefs.db");
    for (bool reopened : {false, true}) {
      SCOPED_TRACE(reopened ? "value read back from the file" : "value written in this session");
      if (reopened) {
        SqlitePreferenceStore writer(path);
        ASSERT_TRUE(set(writer, c.stored));
      }
      SqlitePreferenceStore store(path);
      if (!reopened) {
        ASSERT_TRUE(set(store, c.stored));
      }
      const uint64_t writesBefore = store.DiskWriteCount();
      const FileState before = ReadFiles(path);

      EXPECT_TRUE(set(store, c.written));
      EXPECT_EQ(store.DiskWriteCount(), writesBefore + (c.changes ? 1 : 0));
      EXPECT_EQ(ReadFiles(path) == before, !c.changes);
      ASSERT_TRUE(store.DeleteAll());
    }
  }
}

TEST(SqlitePreferenceStoreDurabilityTest, DeletingWhatIsNotThereTouchesNoFile) {
  TempDir dir;
  const std::string path = dir.File("prefs.db");
  SqlitePreferenceStore store(path);
  const FileState empty = ReadFiles(path);
  EXPECT_TRUE(store.DeleteAll());
  EXPECT_TRUE(store.DeleteKey("ghost"));
  EXPECT_EQ(store.DiskWriteCount(), 0u);
  EXPECT_EQ(ReadFiles(path), empty);

  ASSERT_TRUE(store.SetInt("a", 1));
  const FileState holding = ReadFiles(path);
  EXPECT_TRUE(store.DeleteKey("ghost"));
  EXPECT_EQ(store.DiskWriteCount(), 1u);
  EXPECT_EQ(ReadFiles(path), holding);
}

}  // namespace
}  // namespace engine
