#include "engine/storage/sqlite_settings.h"

#include <sqlite3.h>

#include <unistd.h>

#include <cctype>
#include <chrono>
#include <system_error>
#include <utility>

#include <fmt/format.h>

namespace engine {

namespace fs = std::filesystem;

struct SqliteSettings::Database {
  sqlite3* handle = nullptr;
  sqlite3_stmt* putInt = nullptr;
  sqlite3_stmt* putText = nullptr;

  ~Database() {
    sqlite3_finalize(putInt);
    sqlite3_finalize(putText);
    sqlite3_close(handle);  // checkpoints the write-ahead log into the file
  }
  std::string error() const { return handle ? sqlite3_errmsg(handle) : "out of memory"; }
};

namespace {

constexpr int kBusyTimeoutMs = 5000;   // how long another game's lock on the file is waited for
constexpr int kMaxAsideCopies = 1000;  // damaged copies kept beside a settings file

// Whether `path` and its folder are writable by this process (root too: a read-only file
// system says no), so that a refusal to write must come from the file's own content.
bool PlaceWritable(const fs::path& path) {
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  return access(path.c_str(), W_OK) == 0 && access(folder.c_str(), W_OK) == 0;
}

// Whether a failure met after the file was opened comes from the file's content rather than
// from the place it is in. Besides plain damage this is a header that SQLite can read but not
// use: a file format it does not know ("unsupported file format"), or a write version above
// its own, which opens the file read-only in a folder that could be written.
bool IsDamage(int code, const fs::path& path) {
  const int primary = code & 0xff;
  if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_ERROR) return true;
  return primary == SQLITE_READONLY && PlaceWritable(path);
}

// Runs `step` again while another connection holds the lock it needs. The busy handler covers
// most waits, but SQLite gives up at once where waiting could deadlock (switching the journal
// mode, a write after a read of an older snapshot); another game opening the same new save
// gets there, so those are retried here for as long as the busy timeout would wait.
template <class StepFn>
int WhileBusy(StepFn step) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
  int rc = step();
  while ((rc & 0xff) == SQLITE_BUSY && std::chrono::steady_clock::now() < deadline) {
    sqlite3_sleep(5);
    rc = step();
  }
  return rc;
}

// "file:" URI of `path` for sqlite3_open_v2 with SQLITE_OPEN_URI; `query` is appended.
std::string FileUri(const fs::path& path, const char* query) {
  std::string uri = "file:";
  for (const unsigned char c : path.string()) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      uri.push_back(static_cast<char>(c));
    } else {
      uri += fmt::format("%{:02X}", c);
    }
  }
  return uri + query;
}

// Runs `sql`, handing each row's first column to `row`. Returns the SQLite result code.
template <class RowFn>
int Query(sqlite3* db, const char* sql, RowFn row) {
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) row(statement);
  sqlite3_finalize(statement);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int Exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  return text ? std::string(reinterpret_cast<const char*>(text),
                            static_cast<size_t>(sqlite3_column_bytes(statement, column)))
              : std::string();
}

fs::path WithSuffix(fs::path path, const char* suffix) {
  path += suffix;
  return path;
}

// Whether `candidate` and the log name beside it can be made: free, and not too long for the
// file system (a check that fails for any reason says no).
bool FreeName(const fs::path& candidate) {
  std::error_code ec, walEc;
  const bool taken = fs::exists(candidate, ec);
  const bool walTaken = fs::exists(WithSuffix(candidate, "-wal"), walEc);
  return !taken && !ec && !walTaken && !walEc;
}

// "<path>.damaged-<n>" for the first free n, so earlier copies are kept; when that name cannot
// be made (a file name near the file system's limit) "damaged-<n>.db" in the same folder.
// Nothing after kMaxAsideCopies of either.
std::optional<fs::path> AsideName(const fs::path& path) {
  for (int n = 1; n <= kMaxAsideCopies; ++n) {
    const fs::path candidate = WithSuffix(path, fmt::format(".damaged-{}", n).c_str());
    if (FreeName(candidate)) return candidate;
    std::error_code ec;
    if (!fs::exists(candidate, ec) || ec) break;  // the long name itself cannot be made
  }
  for (int n = 1; n <= kMaxAsideCopies; ++n) {
    const fs::path candidate = path.parent_path() / fmt::format("damaged-{}.db", n);
    if (FreeName(candidate)) return candidate;
  }
  return std::nullopt;
}

}  // namespace

SqliteSettings::SqliteSettings(fs::path path, Diagnostics* diagnostics)
    : path_(std::move(path)), diagnostics_(diagnostics) {
  std::error_code ec;
  if (path_.has_parent_path()) fs::create_directories(path_.parent_path(), ec);
  if (ec) {
    StopSaving(fmt::format("cannot create the folder for settings file {}: {}", path_.string(),
                           ec.message()));
    return;
  }

  std::string reason;
  OpenOutcome outcome = TryOpen(reason);
  if (outcome == OpenOutcome::Damaged) {
    db_.reset();
    const std::optional<fs::path> asideName = AsideName(path_);
    if (!asideName) {
      StopSaving(fmt::format(
          "settings file {} is damaged ({}); left it as it is: no free name to move it aside to",
          path_.string(), reason));
      return;
    }
    const fs::path& aside = *asideName;
    fs::rename(path_, aside, ec);
    if (ec) {
      StopSaving(fmt::format("settings file {} is damaged ({}) and could not be moved aside: {}",
                             path_.string(), reason, ec.message()));
      return;
    }
    // The log and index beside it belong to the damaged file, never to the fresh one.
    std::error_code ignored;
    if (fs::exists(WithSuffix(path_, "-wal"), ignored)) {
      fs::rename(WithSuffix(path_, "-wal"), WithSuffix(aside, "-wal"), ignored);
    }
    fs::remove(WithSuffix(path_, "-shm"), ignored);
    status_.movedAside = aside;
    Report(fmt::format("settings file {} is damaged ({}); moved it to {} and started afresh",
                       path_.string(), reason, aside.string()));
    values_ = MemorySettings();
    outcome = TryOpen(reason);
  }
  if (outcome != OpenOutcome::Ok) {
    db_.reset();
    // What is stored is still shown when it can be read at all.
    if (!loaded_) LoadReadOnly();
    StopSaving(fmt::format("cannot save settings to {}: {}", path_.string(), reason));
  }
}

SqliteSettings::~SqliteSettings() = default;

SqliteSettings::OpenOutcome SqliteSettings::TryOpen(std::string& reason) {
  loaded_ = false;
  db_ = std::make_unique<Database>();
  int rc = sqlite3_open_v2(path_.c_str(), &db_->handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                           nullptr);
  if (rc != SQLITE_OK) {
    reason = db_->error();
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ? OpenOutcome::Damaged
                                                                 : OpenOutcome::Unwritable;
  }
  auto fail = [&](int code) {
    reason = db_->error();
    return IsDamage(code, path_) ? OpenOutcome::Damaged : OpenOutcome::Unwritable;
  };
  sqlite3_extended_result_codes(db_->handle, 1);
  // Before the first statement: another game may hold the file from here on.
  sqlite3_busy_timeout(db_->handle, kBusyTimeoutMs);

  // The full check, not the quick one: an index that no longer matches its table passes the
  // quick check, and writing through it damages the file further.
  std::string check;
  rc = WhileBusy([&] {
    check.clear();
    return Query(db_->handle, "PRAGMA integrity_check", [&](sqlite3_stmt* s) {
      if (check.empty()) check = ColumnText(s, 0);
    });
  });
  if (rc != SQLITE_OK) return fail(rc);
  if (check != "ok") {
    reason = check;
    return OpenOutcome::Damaged;
  }

  // Load what is there first, so a store that cannot be written still shows its values.
  rc = WhileBusy([&] { return Load(); });
  if ((rc & 0xff) == SQLITE_ERROR) {
    reason = fmt::format("not a settings store: {}", db_->error());
    return OpenOutcome::Damaged;
  }
  if (rc != SQLITE_OK) return fail(rc);
  loaded_ = true;
  if (sqlite3_db_readonly(db_->handle, "main") == 1) {
    reason = "the file can only be opened for reading";
    return IsDamage(SQLITE_READONLY, path_) ? OpenOutcome::Damaged : OpenOutcome::Unwritable;
  }
  // A settings table that cannot be written as one (a view, say) is found before the switch
  // to the write-ahead log changes the file, so a file moved aside is kept as it was.
  if (tableFound_ && (rc = Prepare()) != SQLITE_OK) return fail(rc);

  std::string mode;
  rc = WhileBusy([&] {
    return Query(db_->handle, "PRAGMA journal_mode=WAL",
                 [&](sqlite3_stmt* s) { mode = ColumnText(s, 0); });
  });
  if (rc != SQLITE_OK) return fail(rc);
  if (mode != "wal") {
    reason = "the write-ahead log cannot be used here";
    return OpenOutcome::Unwritable;
  }
  if ((rc = Exec(db_->handle, "PRAGMA synchronous=FULL")) != SQLITE_OK) return fail(rc);
  rc = WhileBusy([&] {
    return Exec(db_->handle,
                "CREATE TABLE IF NOT EXISTS settings ("
                "key TEXT PRIMARY KEY NOT NULL, int_value INTEGER, text_value TEXT)");
  });
  if (rc != SQLITE_OK) return fail(rc);

  if (!db_->putInt && (rc = Prepare()) != SQLITE_OK) return fail(rc);
  return OpenOutcome::Ok;
}

int SqliteSettings::Prepare() {
  int rc = sqlite3_prepare_v3(db_->handle,
                              "INSERT OR REPLACE INTO settings (key, int_value, text_value) "
                              "VALUES (?1, ?2, NULL)",
                              -1, SQLITE_PREPARE_PERSISTENT, &db_->putInt, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_prepare_v3(db_->handle,
                            "INSERT OR REPLACE INTO settings (key, int_value, text_value) "
                            "VALUES (?1, NULL, ?2)",
                            -1, SQLITE_PREPARE_PERSISTENT, &db_->putText, nullptr);
  }
  return rc;
}

int SqliteSettings::Load() {
  values_ = MemorySettings();
  tableFound_ = false;
  // The table is looked up the way the statements below name it (SQL names are case-blind,
  // and a damaged schema may hold a name that is not text), not by comparing schema rows.
  int tables = 0;
  int rc = Query(db_->handle, "PRAGMA table_info(settings)", [&](sqlite3_stmt*) { tables = 1; });
  if (rc != SQLITE_OK || tables == 0) return rc;
  tableFound_ = true;
  return Query(db_->handle, "SELECT key, int_value, text_value FROM settings",
               [&](sqlite3_stmt* s) {
                 std::string key = ColumnText(s, 0);
                 if (sqlite3_column_type(s, 2) == SQLITE_TEXT) {
                   values_.SetString(key, ColumnText(s, 2));
                 } else {
                   values_.SetInt(key, static_cast<int32_t>(sqlite3_column_int64(s, 1)));
                 }
               });
}

void SqliteSettings::LoadReadOnly() {
  std::error_code ec;
  if (!fs::is_regular_file(path_, ec)) return;
  // A write-ahead-log database cannot be read the usual way where its index file cannot be
  // made (a read-only folder); as an unchanging file it can. The plain read-only way comes
  // first, as it still sees a log left beside the file.
  for (const char* query : {"?mode=ro", "?mode=ro&immutable=1"}) {
    db_ = std::make_unique<Database>();
    const std::string uri = FileUri(path_, query);
    if (sqlite3_open_v2(uri.c_str(), &db_->handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                        nullptr) == SQLITE_OK) {
      sqlite3_busy_timeout(db_->handle, kBusyTimeoutMs);
      if (Load() == SQLITE_OK) break;
    }
    values_ = MemorySettings();
  }
  db_.reset();
}

void SqliteSettings::Report(std::string message) {
  if (diagnostics_) diagnostics_->Warn(message);
  status_.problems.push_back(std::move(message));
}

void SqliteSettings::StopSaving(std::string message) {
  db_.reset();
  status_.saving = false;
  Report(message + "; settings are kept in memory for this run only");
}

void SqliteSettings::BeginBatch() {
  ++batchDepth_;
}

void SqliteSettings::EndBatch() {
  if (batchDepth_ == 0 || --batchDepth_ > 0) return;
  std::vector<std::pair<std::string, MemorySettings::Value>> writes;
  writes.swap(pending_);
  Write(writes);
}

void SqliteSettings::Commit(const std::string& key, const MemorySettings::Value& value) {
  if (batchDepth_ > 0) {
    pending_.emplace_back(key, value);
    return;
  }
  Write({{key, value}});
}

void SqliteSettings::Write(
    const std::vector<std::pair<std::string, MemorySettings::Value>>& writes) {
  if (!db_ || writes.empty()) return;
  // One write commits by itself; more go in one transaction, all or none of them.
  const bool grouped = writes.size() > 1;
  if (grouped) {
    if (Exec(db_->handle, "BEGIN IMMEDIATE") != SQLITE_OK) {
      StopSaving(fmt::format("could not save settings to {}: {}", path_.string(), db_->error()));
      return;
    }
  }
  for (const auto& [key, value] : writes) {
    sqlite3_stmt* statement = std::holds_alternative<int32_t>(value) ? db_->putInt : db_->putText;
    sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (const auto* number = std::get_if<int32_t>(&value)) {
      sqlite3_bind_int64(statement, 2, *number);
    } else {
      const auto& text = std::get<std::string>(value);
      sqlite3_bind_text(statement, 2, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (rc != SQLITE_DONE) {
      const std::string error = db_->error();
      if (grouped) Exec(db_->handle, "ROLLBACK");
      StopSaving(fmt::format("could not save setting '{}' to {}: {}", key, path_.string(), error));
      return;
    }
  }
  if (grouped && Exec(db_->handle, "COMMIT") != SQLITE_OK) {
    const std::string error = db_->error();
    Exec(db_->handle, "ROLLBACK");
    StopSaving(fmt::format("could not save settings to {}: {}", path_.string(), error));
  }
}

int32_t SqliteSettings::GetInt(const std::string& key, int32_t fallback) const {
  return values_.GetInt(key, fallback);
}

void SqliteSettings::SetInt(const std::string& key, int32_t value) {
  values_.SetInt(key, value);
  Commit(key, value);
}

std::string SqliteSettings::GetString(const std::string& key, const std::string& fallback) const {
  return values_.GetString(key, fallback);
}

void SqliteSettings::SetString(const std::string& key, const std::string& value) {
  values_.SetString(key, value);
  Commit(key, value);
}

bool SqliteSettings::HasKey(const std::string& key) const {
  return values_.HasKey(key);
}

}  // namespace engine
