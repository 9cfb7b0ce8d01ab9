#pragma once
// Preference store on one SQLite database file (the app keeps it in the
// persistent data folder). Every write that changes something is one
// transaction committed to a write-ahead log before the setter returns, so
// it survives a crash of the game; reads are answered from an in-memory
// mirror, and a write of the value an entry already holds touches nothing on
// disk. The disk itself is synced (the log folded into the database file) by
// Sync: at explicit saves, pause, focus loss and quit, and otherwise at most
// every few seconds while changes wait (SyncIfDue, once a frame). After a
// power cut everything up to the last sync is there, and the file is never
// damaged. Where no write-ahead log can be used, every commit is synced.
//
// A file that is not a valid store at open (not a database, damaged pages,
// another program's database) is renamed to "<file>.corrupt-<n>" (never
// deleted) together with any log beside it, an error is logged and a fresh
// store is used. SQLite first recovers what it can on its own (a hot
// rollback journal is rolled back), as any open of the file would. A store
// that cannot be written (read-only folder or file, full disk) still answers
// the entries it holds; one that cannot be opened answers defaults. Either
// way setters answer false, an error is logged once per key, SavingFailed is
// set, and the mirror always matches the disk.
//
// The store assumes it is the only writer of its file. Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "engine/storage/preference_entries.h"
#include "engine/storage/preference_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// The store's file inside the player's persistent data folder.
inline constexpr const char* kPreferenceStoreFileName = "preferences.db";
std::string PreferenceStoreFile(std::string_view persistentDataPath);

// How long changes may wait for a sync when nothing else asks for one.
inline constexpr double kPreferenceSyncIntervalSeconds = 3.0;

struct SqlitePreferenceStoreOptions {
  // Open the file read-only: entries can be read, every change fails.
  bool readOnly = false;
  double syncIntervalSeconds = kPreferenceSyncIntervalSeconds;
  // Seconds on a steady clock, for SyncIfDue; none: the system's steady clock.
  std::function<double()> clock;
};

enum class PreferenceStoreStatus {
  Ready,        // reads and writes go to the database file
  ReadOnly,     // entries were read; changes fail
  Unavailable,  // the file could not be opened; reads answer defaults, changes fail
};

class SqlitePreferenceStore final : public PreferenceStore {
 public:
  explicit SqlitePreferenceStore(std::string path, SqlitePreferenceStoreOptions options = {});
  ~SqlitePreferenceStore() override;
  SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
  SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

  int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const override;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const override;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const override;

  bool SetInt(std::string_view key, int32_t value) override;
  bool SetFloat(std::string_view key, float value) override;
  bool SetString(std::string_view key, std::string_view value) override;

  bool HasKey(std::string_view key) const override;
  bool DeleteKey(std::string_view key) override;
  bool DeleteAll() override;

  bool Sync() override;
  void SyncIfDue() override;

  const std::string& Path() const { return path_; }
  PreferenceStoreStatus Status() const { return status_; }
  bool IsWritable() const { return status_ == PreferenceStoreStatus::Ready; }
  // Where a damaged file found at open was moved to; empty when none was.
  const std::string& MovedAsidePath() const { return movedAsidePath_; }
  // Write transactions committed since open. Changes that would leave the
  // store as it is are skipped and not counted.
  uint64_t DiskWriteCount() const { return diskWriteCount_; }
  // Syncs that had changes to make durable, since open.
  uint64_t SyncCount() const { return syncCount_; }

 private:
  struct OpenResult {
    bool ok = false;
    bool damaged = false;  // the file is there but is not a usable store
    std::string reason;
  };
  struct FileIdentity {
    bool known = false;
    uint64_t device = 0;
    uint64_t inode = 0;
  };

  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>()(key); }
  };

  enum class OpenMode { ReadWrite, ReadOnly, Immutable };
  void Open();
  OpenResult TryOpen(OpenMode mode);
  bool LoadEntries(std::string* reason, int* resultCode);
  void Close();
  std::string MoveAside(std::string* error) const;
  bool CanWrite(std::string* reason);
  void RememberFileIdentities();
  bool Write(std::string_view key, PreferenceValue value);
  // After a failed change: ends any transaction left open and re-reads what
  // the database holds, so the mirror keeps matching the disk.
  void ResyncKey(std::string_view key);
  void ResyncAll();
  // A refused change: logs `what` the first time for its key (until a
  // change of that key succeeds again) and reports that saving failed.
  void Refuse(std::string_view key, std::string_view what);
  void Accepted(std::string_view key);
  // Counts a committed change; it waits for the next sync.
  void Committed();
  double Now() const;

  std::string path_;
  SqlitePreferenceStoreOptions options_;
  PreferenceStoreStatus status_ = PreferenceStoreStatus::Unavailable;
  std::string movedAsidePath_;
  PreferenceEntries mirror_;
  size_t unreadableRows_ = 0;  // rows on disk the mirror could not hold
  uint64_t diskWriteCount_ = 0;
  uint64_t syncCount_ = 0;
  bool walMode_ = false;
  bool unsynced_ = false;  // committed changes not synced yet
  bool syncFailureLogged_ = false;
  double lastSync_ = 0;
  std::unordered_set<std::string, KeyHash, std::equal_to<>> refusedKeys_;
  bool deleteAllRefused_ = false;
  FileIdentity databaseId_;
  FileIdentity walId_;

  sqlite3* db_ = nullptr;
  sqlite3_stmt* selectAll_ = nullptr;
  sqlite3_stmt* selectOne_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* deleteOne_ = nullptr;
  sqlite3_stmt* deleteAll_ = nullptr;
};

}  // namespace engine
