#include "engine/storage/sqlite_preference_store.h"

#include <bit>
#include <chrono>
#include <climits>
#include <filesystem>
#include <optional>
#include <system_error>

#include <fmt/format.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include "engine/core/log.h"

namespace engine {
namespace {

// Keys and string values are stored as blobs so every byte (including NUL
// and text that is not valid UTF-8) comes back exactly. Floats are stored as
// their 32-bit pattern: SQLite turns a NaN real into NULL and may fold -0.0.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS preferences("
    "key BLOB PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID";
constexpr const char* kSelectAll = "SELECT key, type, value FROM preferences";
constexpr const char* kSelectOne = "SELECT type, value FROM preferences WHERE key = ?1";
constexpr const char* kUpsert =
    "INSERT INTO preferences(key, type, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* kDeleteOne = "DELETE FROM preferences WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM preferences";

// Another process holding the file briefly (a backup tool) is waited for.
constexpr int kBusyTimeoutMs = 500;

bool IsDamage(int resultCode) {
  int primary = resultCode & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string ErrorText(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

std::string OneLine(std::string text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      out += "; ";
    } else {
      out += c;
    }
  }
  return out;
}

// Runs one statement to completion. Answers the result code and, when asked,
// the first column of the first row.
int RunStatement(sqlite3* db, const char* sql, std::string* firstValue = nullptr) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return rc;
  bool first = true;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    if (first && firstValue) {
      const unsigned char* text = sqlite3_column_text(stmt, 0);
      *firstValue = text ? reinterpret_cast<const char*>(text) : "";
    }
    first = false;
  }
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int BindBytes(sqlite3_stmt* stmt, int index, std::string_view bytes) {
  // A null pointer would bind NULL; an empty key or string must stay a value.
  const char* data = bytes.empty() ? "" : bytes.data();
  return sqlite3_bind_blob64(stmt, index, data, bytes.size(), SQLITE_STATIC);
}

int BindValue(sqlite3_stmt* stmt, int typeIndex, int valueIndex, const PreferenceValue& value) {
  int rc = sqlite3_bind_int(stmt, typeIndex, static_cast<int>(TypeOf(value)));
  if (rc != SQLITE_OK) return rc;
  if (const int32_t* i = std::get_if<int32_t>(&value)) {
    return sqlite3_bind_int64(stmt, valueIndex, *i);
  }
  if (const float* f = std::get_if<float>(&value)) {
    return sqlite3_bind_int64(stmt, valueIndex, std::bit_cast<uint32_t>(*f));
  }
  return BindBytes(stmt, valueIndex, std::get<std::string>(value));
}

std::string ColumnBytes(sqlite3_stmt* stmt, int column) {
  const void* data = sqlite3_column_blob(stmt, column);
  int size = sqlite3_column_bytes(stmt, column);
  if (!data || size <= 0) return {};
  return std::string(static_cast<const char*>(data), static_cast<size_t>(size));
}

// Reads a (type, value) column pair; nullopt for rows this store never writes.
std::optional<PreferenceValue> ReadValue(sqlite3_stmt* stmt, int typeColumn, int valueColumn) {
  if (sqlite3_column_type(stmt, typeColumn) != SQLITE_INTEGER) return std::nullopt;
  int64_t type = sqlite3_column_int64(stmt, typeColumn);
  int storage = sqlite3_column_type(stmt, valueColumn);
  switch (type) {
    case static_cast<int64_t>(PreferenceType::Int): {
      if (storage != SQLITE_INTEGER) return std::nullopt;
      int64_t v = sqlite3_column_int64(stmt, valueColumn);
      if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
      return PreferenceValue(static_cast<int32_t>(v));
    }
    case static_cast<int64_t>(PreferenceType::Float): {
      if (storage != SQLITE_INTEGER) return std::nullopt;
      int64_t v = sqlite3_column_int64(stmt, valueColumn);
      if (v < 0 || v > UINT32_MAX) return std::nullopt;
      return PreferenceValue(std::bit_cast<float>(static_cast<uint32_t>(v)));
    }
    case static_cast<int64_t>(PreferenceType::String):
      if (storage != SQLITE_BLOB) return std::nullopt;
      return PreferenceValue(ColumnBytes(stmt, valueColumn));
    default:
      return std::nullopt;
  }
}

// Steps a prepared write once and leaves it reset for reuse.
int StepOnce(sqlite3_stmt* stmt, sqlite3* db, std::string* error) {
  int rc = sqlite3_step(stmt);
  if (rc != SQLITE_DONE) *error = ErrorText(db);
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  return rc;
}

// Binds the key (and the value, for an upsert), runs the change once and
// leaves the statement ready for reuse. Answers whether it was committed.
bool RunKeyedChange(sqlite3* db, sqlite3_stmt* stmt, std::string_view key, const PreferenceValue* value,
                    std::string* error) {
  int rc = BindBytes(stmt, 1, key);
  if (rc == SQLITE_OK && value) rc = BindValue(stmt, 2, 3, *value);
  if (rc != SQLITE_OK) {
    *error = ErrorText(db);
    sqlite3_clear_bindings(stmt);
    return false;
  }
  return StepOnce(stmt, db, error) == SQLITE_DONE;
}

bool StatIdentity(const std::string& path, uint64_t* device, uint64_t* inode) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  *device = static_cast<uint64_t>(st.st_dev);
  *inode = static_cast<uint64_t>(st.st_ino);
  return true;
}

// Opens a connection with the store's settings. The file is outside input:
// nothing in it may run functions or rewrite the schema behind the store's back.
int OpenConnection(const std::string& name, int flags, sqlite3** db) {
  int rc = sqlite3_open_v2(name.c_str(), db, flags, nullptr);
  if (rc != SQLITE_OK) return rc;
  sqlite3_extended_result_codes(*db, 1);
  sqlite3_busy_timeout(*db, kBusyTimeoutMs);
  sqlite3_db_config(*db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(*db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  return SQLITE_OK;
}

struct Verdict {
  int rc = SQLITE_OK;
  bool damaged = false;
  std::string reason;
};

// Whether an open file can serve as the store: its pages are intact and its
// table, when there is one, has the store's shape. Only reads.
Verdict CheckContents(sqlite3* db) {
  std::string check;
  int rc = RunStatement(db, "PRAGMA quick_check(1)", &check);
  if (rc != SQLITE_OK) return {rc, IsDamage(rc), ErrorText(db)};
  if (check != "ok") return {SQLITE_CORRUPT, true, OneLine(check)};
  std::string tables;
  rc = RunStatement(db, "SELECT count(*) FROM sqlite_master WHERE name = 'preferences'", &tables);
  if (rc != SQLITE_OK) return {rc, IsDamage(rc), ErrorText(db)};
  if (tables == "0") {
    // An empty database becomes the store when it first opens for writing;
    // one that holds anything else belongs to another program.
    std::string entries;
    rc = RunStatement(db, "SELECT count(*) FROM sqlite_master", &entries);
    if (rc != SQLITE_OK) return {rc, IsDamage(rc), ErrorText(db)};
    if (entries != "0") return {SQLITE_NOTADB, true, "another program's database: no preferences table"};
    return {};
  }
  for (const char* sql : {kSelectAll, kUpsert}) {
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_OK) return {rc, true, ErrorText(db)};
  }
  return {};
}

// A "file:" URI naming the path, opened immutable (no locks, no log).
std::string ImmutableUri(const std::string& path) {
  std::string uri = "file:";
  for (char c : path) {
    if (c == '%' || c == '?' || c == '#') {
      uri += fmt::format("%{:02X}", static_cast<unsigned char>(c));
    } else {
      uri += c;
    }
  }
  return uri + "?immutable=1";
}

// SQLite keeps these beside the database; a stale log must never be replayed
// onto the fresh file, so they travel with the damaged one.
constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

}  // namespace

std::string PreferenceStoreFile(std::string_view persistentDataPath) {
  return (std::filesystem::path(persistentDataPath) / kPreferenceStoreFileName).string();
}

SqlitePreferenceStore::SqlitePreferenceStore(std::string path, SqlitePreferenceStoreOptions options)
    : path_(std::move(path)), options_(std::move(options)) {
  Open();
  lastSync_ = Now();
  if (status_ != PreferenceStoreStatus::Ready && !options_.readOnly) ReportSavingFailed();
}

void SqlitePreferenceStore::Open() {
  std::error_code ec;
  if (std::filesystem::is_directory(path_, ec)) {
    Log::Error(fmt::format(
        "Preference store {} cannot be opened (a folder is in its place); preferences will not be saved",
        path_));
    return;
  }
  OpenResult result = TryOpen(options_.readOnly ? OpenMode::ReadOnly : OpenMode::ReadWrite);
  if (result.ok) return;

  if (result.damaged && !options_.readOnly) {
    std::string moveError;
    std::string moved = MoveAside(&moveError);
    if (moved.empty()) {
      Log::Error(
          fmt::format("Preference store {} is damaged ({}) and could not be moved aside ({}); "
                      "preferences will not be saved",
                      path_, result.reason, moveError));
      return;
    }
    movedAsidePath_ = moved;
    Log::Error(fmt::format("Preference store {} is damaged ({}); moved it to {} and started a fresh store",
                           path_, result.reason, moved));
    result = TryOpen(OpenMode::ReadWrite);
    if (result.ok) return;
  }

  // A store that cannot be written (read-only folder, full disk) still
  // answers what it holds. In a read-only folder SQLite cannot make the
  // shared-memory file a write-ahead log needs, so the last resort reads the
  // file as immutable; a clean close leaves no log behind to miss.
  if (!result.damaged && std::filesystem::exists(path_, ec)) {
    std::string writeReason = result.reason;
    for (OpenMode mode : {OpenMode::ReadOnly, OpenMode::Immutable}) {
      if (mode == OpenMode::ReadOnly && options_.readOnly) continue;
      OpenResult fallback = TryOpen(mode);
      if (fallback.ok) {
        if (!options_.readOnly) {
          Log::Error(fmt::format("Preference store {} cannot be written ({}); preferences will not be saved",
                                 path_, writeReason));
        }
        return;
      }
      if (fallback.damaged) break;
    }
  }
  Log::Error(fmt::format("Preference store {} cannot be opened ({}); preferences will not be saved", path_,
                         result.reason));
  status_ = PreferenceStoreStatus::Unavailable;
}

SqlitePreferenceStore::~SqlitePreferenceStore() {
  Sync();
  Close();
}

void SqlitePreferenceStore::Close() {
  for (sqlite3_stmt** stmt : {&selectAll_, &selectOne_, &upsert_, &deleteOne_, &deleteAll_}) {
    sqlite3_finalize(*stmt);
    *stmt = nullptr;
  }
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

SqlitePreferenceStore::OpenResult SqlitePreferenceStore::TryOpen(OpenMode mode) {
  OpenResult result;
  mirror_.Clear();
  unreadableRows_ = 0;
  auto fail = [&](int rc, bool damaged) {
    result.reason = ErrorText(db_);
    result.damaged = damaged || IsDamage(rc);
    Close();
    return result;
  };
  auto reject = [&](const Verdict& verdict) {
    result.reason = verdict.reason;
    result.damaged = verdict.damaged;
    Close();
    return result;
  };

  int flags = mode == OpenMode::ReadWrite ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
  std::string name = path_;
  if (mode == OpenMode::Immutable) {
    flags |= SQLITE_OPEN_URI;
    name = ImmutableUri(path_);
  }
  int rc = OpenConnection(name, flags, &db_);
  if (rc != SQLITE_OK) return fail(rc, false);
  // The file is checked before the store sets anything up. Its first read
  // lets SQLite recover it as any open would (a hot rollback journal is
  // rolled back). Until the check has passed, closing must not fold a log
  // lying beside the file into it: an unusable file is moved aside together
  // with its log, as they were found.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  Verdict verdict = CheckContents(db_);
  if (verdict.rc != SQLITE_OK) return reject(verdict);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

  bool readOnly = mode != OpenMode::ReadWrite || sqlite3_db_readonly(db_, "main") == 1;
  walMode_ = false;
  if (!readOnly) {
    std::string journalMode;
    rc = RunStatement(db_, "PRAGMA journal_mode=WAL", &journalMode);
    if (rc != SQLITE_OK) return fail(rc, false);
    walMode_ = journalMode == "wal";
    if (!walMode_) {
      Log::Warning(fmt::format(
          "Preference store {} cannot use a write-ahead log (journal mode {}); using a synced journal", path_,
          journalMode));
    }
  }
  // With a write-ahead log, NORMAL commits without syncing and syncs at each
  // checkpoint (Sync): a crash of the game loses nothing, a power cut at
  // most what came after the last sync, and the file stays whole either way.
  // A rollback journal needs EXTRA for that: every commit and the journal's
  // removal are synced.
  rc = RunStatement(db_, walMode_ ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=EXTRA");
  if (rc != SQLITE_OK) return fail(rc, false);
  if (!readOnly) {
    rc = RunStatement(db_, kCreateTable);
    if (rc != SQLITE_OK) return fail(rc, false);
  }
  for (auto [sql, stmt] :
       {std::pair{kSelectAll, &selectAll_}, std::pair{kSelectOne, &selectOne_}, std::pair{kUpsert, &upsert_},
        std::pair{kDeleteOne, &deleteOne_}, std::pair{kDeleteAll, &deleteAll_}}) {
    rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
    if (rc != SQLITE_OK) return fail(rc, false);
  }

  std::string reason;
  if (!LoadEntries(&reason, &rc)) return fail(rc, false);

  status_ = readOnly ? PreferenceStoreStatus::ReadOnly : PreferenceStoreStatus::Ready;
  if (readOnly && mode == OpenMode::ReadWrite && !options_.readOnly) {
    Log::Error(fmt::format("Preference store {} is read-only; preferences will not be saved", path_));
  }
  RememberFileIdentities();
  result.ok = true;
  return result;
}

bool SqlitePreferenceStore::LoadEntries(std::string* reason, int* resultCode) {
  PreferenceEntries loaded;
  size_t unreadable = 0;
  int rc;
  while ((rc = sqlite3_step(selectAll_)) == SQLITE_ROW) {
    std::optional<PreferenceValue> value = ReadValue(selectAll_, 1, 2);
    if (!value || sqlite3_column_type(selectAll_, 0) != SQLITE_BLOB) {
      ++unreadable;
      continue;
    }
    loaded.Set(ColumnBytes(selectAll_, 0), std::move(*value));
  }
  if (rc != SQLITE_DONE) *reason = ErrorText(db_);
  sqlite3_reset(selectAll_);
  *resultCode = rc;
  if (rc != SQLITE_DONE) return false;

  mirror_ = std::move(loaded);
  if (unreadable != 0 && unreadable != unreadableRows_) {
    Log::Warning(fmt::format("Preference store {} ignored {} unreadable entries", path_, unreadable));
  }
  unreadableRows_ = unreadable;
  return true;
}

std::string SqlitePreferenceStore::MoveAside(std::string* error) const {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::string target;
  for (int n = 1;; ++n) {
    target = fmt::format("{}.corrupt-{}", path_, n);
    bool taken = fs::exists(target, ec);
    for (const char* suffix : kCompanionSuffixes) taken = taken || fs::exists(target + suffix, ec);
    if (!taken) break;
  }
  fs::rename(path_, target, ec);
  if (ec) {
    *error = ec.message();
    return {};
  }
  for (const char* suffix : kCompanionSuffixes) {
    std::string companion = path_ + suffix;
    if (!fs::exists(companion, ec)) continue;
    fs::rename(companion, target + suffix, ec);
    if (ec) {
      *error = fmt::format("{}: {}", companion, ec.message());
      return {};
    }
  }
  return target;
}

void SqlitePreferenceStore::RememberFileIdentities() {
  databaseId_.known = StatIdentity(path_, &databaseId_.device, &databaseId_.inode);
  walId_.known = StatIdentity(path_ + "-wal", &walId_.device, &walId_.inode);
}

bool SqlitePreferenceStore::CanWrite(std::string* reason) {
  switch (status_) {
    case PreferenceStoreStatus::Unavailable:
      *reason = "the store could not be opened";
      return false;
    case PreferenceStoreStatus::ReadOnly:
      *reason = "the store is read-only";
      return false;
    case PreferenceStoreStatus::Ready:
      break;
  }
  // SQLite keeps writing through its open descriptors when the files are
  // unlinked or replaced; such writes would be lost, so they are refused.
  uint64_t device = 0, inode = 0;
  if (!databaseId_.known || !StatIdentity(path_, &device, &inode) || device != databaseId_.device ||
      inode != databaseId_.inode) {
    *reason = "the database file was removed or replaced";
    return false;
  }
  if (walId_.known &&
      (!StatIdentity(path_ + "-wal", &device, &inode) || device != walId_.device || inode != walId_.inode)) {
    *reason = "the write-ahead log was removed or replaced";
    return false;
  }
  return true;
}

bool SqlitePreferenceStore::Write(std::string_view key, PreferenceValue value) {
  if (const PreferenceValue* current = mirror_.Find(key); current && SameValue(*current, value)) {
    return true;
  }
  std::string reason;
  if (CanWrite(&reason)) {
    if (RunKeyedChange(db_, upsert_, key, &value, &reason)) {
      mirror_.Set(key, std::move(value));
      Accepted(key);
      if (!walId_.known) RememberFileIdentities();
      return true;
    }
    ResyncKey(key);
  }
  Refuse(key, fmt::format("could not save \"{}\" ({})", key, reason));
  return false;
}

void SqlitePreferenceStore::Committed() {
  ++diskWriteCount_;
  unsynced_ = unsynced_ || walMode_;
}

void SqlitePreferenceStore::Accepted(std::string_view key) {
  Committed();
  if (refusedKeys_.empty()) return;
  if (auto it = refusedKeys_.find(key); it != refusedKeys_.end()) refusedKeys_.erase(it);
}

void SqlitePreferenceStore::Refuse(std::string_view key, std::string_view what) {
  ReportSavingFailed();
  // A change asked for every frame (the screen orientation) would otherwise
  // log one line a frame.
  if (refusedKeys_.emplace(key).second) Log::Error(fmt::format("Preference store {} {}", path_, what));
}

double SqlitePreferenceStore::Now() const {
  if (options_.clock) return options_.clock();
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool SqlitePreferenceStore::Sync() {
  if (!unsynced_) return true;
  lastSync_ = Now();
  // A checkpoint syncs the log, copies it into the database file and syncs
  // that. The store is the file's only user, so it copies every frame.
  int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    if (!syncFailureLogged_) {
      Log::Error(
          fmt::format("Preference store {} could not sync its changes to disk ({})", path_, ErrorText(db_)));
    }
    syncFailureLogged_ = true;
    return false;
  }
  unsynced_ = false;
  syncFailureLogged_ = false;
  ++syncCount_;
  return true;
}

void SqlitePreferenceStore::SyncIfDue() {
  if (unsynced_ && Now() - lastSync_ >= options_.syncIntervalSeconds) Sync();
}

void SqlitePreferenceStore::ResyncKey(std::string_view key) {
  if (!sqlite3_get_autocommit(db_)) RunStatement(db_, "ROLLBACK");
  if (BindBytes(selectOne_, 1, key) != SQLITE_OK) {
    sqlite3_clear_bindings(selectOne_);
    return;
  }
  int rc = sqlite3_step(selectOne_);
  if (rc == SQLITE_ROW) {
    if (std::optional<PreferenceValue> value = ReadValue(selectOne_, 0, 1)) {
      mirror_.Set(key, std::move(*value));
    } else {
      mirror_.Erase(key);
    }
  } else if (rc == SQLITE_DONE) {
    mirror_.Erase(key);
  }
  sqlite3_reset(selectOne_);
  sqlite3_clear_bindings(selectOne_);
}

void SqlitePreferenceStore::ResyncAll() {
  if (!sqlite3_get_autocommit(db_)) RunStatement(db_, "ROLLBACK");
  std::string reason;
  int rc;
  LoadEntries(&reason, &rc);
}

int32_t SqlitePreferenceStore::GetInt(std::string_view key, int32_t defaultValue) const {
  return mirror_.GetInt(key, defaultValue);
}

float SqlitePreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
  return mirror_.GetFloat(key, defaultValue);
}

std::string SqlitePreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
  return mirror_.GetString(key, defaultValue);
}

bool SqlitePreferenceStore::SetInt(std::string_view key, int32_t value) { return Write(key, value); }

bool SqlitePreferenceStore::SetFloat(std::string_view key, float value) { return Write(key, value); }

bool SqlitePreferenceStore::SetString(std::string_view key, std::string_view value) {
  return Write(key, std::string(value));
}

bool SqlitePreferenceStore::HasKey(std::string_view key) const { return mirror_.Find(key) != nullptr; }

bool SqlitePreferenceStore::DeleteKey(std::string_view key) {
  if (!mirror_.Find(key)) return true;
  std::string reason;
  if (CanWrite(&reason)) {
    if (RunKeyedChange(db_, deleteOne_, key, nullptr, &reason)) {
      mirror_.Erase(key);
      Accepted(key);
      return true;
    }
    ResyncKey(key);
  }
  Refuse(key, fmt::format("could not delete \"{}\" ({})", key, reason));
  return false;
}

bool SqlitePreferenceStore::DeleteAll() {
  if (mirror_.Empty() && unreadableRows_ == 0) return true;
  std::string reason;
  if (CanWrite(&reason)) {
    if (StepOnce(deleteAll_, db_, &reason) == SQLITE_DONE) {
      mirror_.Clear();
      unreadableRows_ = 0;
      deleteAllRefused_ = false;
      refusedKeys_.clear();
      Committed();
      return true;
    }
    ResyncAll();
  }
  ReportSavingFailed();
  if (!deleteAllRefused_)
    Log::Error(fmt::format("Preference store {} could not delete all entries ({})", path_, reason));
  deleteAllRefused_ = true;
  return false;
}

}  // namespace engine
