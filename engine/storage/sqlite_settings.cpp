#include "engine/storage/sqlite_settings.h"

#include <sqlite3.h>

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

bool IsDamage(int code) {
  int primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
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

// "<path>.damaged-<n>" for the first n whose name is free, so earlier copies are kept.
fs::path AsideName(const fs::path& path) {
  for (int n = 1;; ++n) {
    fs::path candidate = path;
    candidate += fmt::format(".damaged-{}", n);
    std::error_code ec;
    if (!fs::exists(candidate, ec) && !ec) return candidate;
  }
}

fs::path WithSuffix(fs::path path, const char* suffix) {
  path += suffix;
  return path;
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
    fs::path aside = AsideName(path_);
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
    StopSaving(fmt::format("cannot save settings to {}: {}", path_.string(), reason));
  }
}

SqliteSettings::~SqliteSettings() = default;

SqliteSettings::OpenOutcome SqliteSettings::TryOpen(std::string& reason) {
  db_ = std::make_unique<Database>();
  int rc = sqlite3_open_v2(path_.c_str(), &db_->handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                           nullptr);
  auto fail = [&](int code) {
    reason = db_->error();
    return IsDamage(code) ? OpenOutcome::Damaged : OpenOutcome::Unwritable;
  };
  if (rc != SQLITE_OK) return fail(rc);
  sqlite3_extended_result_codes(db_->handle, 1);
  sqlite3_busy_timeout(db_->handle, 5000);

  // The full check, not the quick one: an index that no longer matches its table passes the
  // quick check, and writing through it damages the file further.
  std::string check;
  rc = Query(db_->handle, "PRAGMA integrity_check", [&](sqlite3_stmt* s) {
    if (check.empty()) check = ColumnText(s, 0);
  });
  if (rc != SQLITE_OK) return fail(rc);
  if (check != "ok") {
    reason = check;
    return OpenOutcome::Damaged;
  }

  // Load what is there first, so a store that cannot be written still shows its values.
  // The table is looked up the way the statements below name it (SQL names are case-blind,
  // and a damaged schema may hold a name that is not text), not by comparing schema rows.
  int tables = 0;
  rc = Query(db_->handle, "PRAGMA table_info(settings)", [&](sqlite3_stmt*) { tables = 1; });
  if (rc != SQLITE_OK) return fail(rc);
  if (tables > 0) {
    rc =
        Query(db_->handle, "SELECT key, int_value, text_value FROM settings", [&](sqlite3_stmt* s) {
          std::string key = ColumnText(s, 0);
          if (sqlite3_column_type(s, 2) == SQLITE_TEXT) {
            values_.SetString(key, ColumnText(s, 2));
          } else {
            values_.SetInt(key, static_cast<int32_t>(sqlite3_column_int64(s, 1)));
          }
        });
    if ((rc & 0xff) == SQLITE_ERROR) {
      reason = fmt::format("not a settings store: {}", db_->error());
      return OpenOutcome::Damaged;
    }
    if (rc != SQLITE_OK) return fail(rc);
  }

  std::string mode;
  rc = Query(db_->handle, "PRAGMA journal_mode=WAL",
             [&](sqlite3_stmt* s) { mode = ColumnText(s, 0); });
  if (rc != SQLITE_OK) return fail(rc);
  if (mode != "wal") {
    reason = "the write-ahead log cannot be used here";
    return OpenOutcome::Unwritable;
  }
  if ((rc = Exec(db_->handle, "PRAGMA synchronous=FULL")) != SQLITE_OK) return fail(rc);
  rc = Exec(db_->handle,
            "CREATE TABLE IF NOT EXISTS settings ("
            "key TEXT PRIMARY KEY NOT NULL, int_value INTEGER, text_value TEXT)");
  if (rc != SQLITE_OK) return fail(rc);

  rc = sqlite3_prepare_v3(db_->handle,
                          "INSERT OR REPLACE INTO settings (key, int_value, text_value) "
                          "VALUES (?1, ?2, NULL)",
                          -1, SQLITE_PREPARE_PERSISTENT, &db_->putInt, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_prepare_v3(db_->handle,
                            "INSERT OR REPLACE INTO settings (key, int_value, text_value) "
                            "VALUES (?1, NULL, ?2)",
                            -1, SQLITE_PREPARE_PERSISTENT, &db_->putText, nullptr);
  }
  if (rc != SQLITE_OK) return fail(rc);
  return OpenOutcome::Ok;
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

void SqliteSettings::Commit(const std::string& key, const MemorySettings::Value& value) {
  if (!db_) return;
  sqlite3_stmt* statement = std::holds_alternative<int32_t>(value) ? db_->putInt : db_->putText;
  sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  if (const auto* number = std::get_if<int32_t>(&value)) {
    sqlite3_bind_int64(statement, 2, *number);
  } else {
    const auto& text = std::get<std::string>(value);
    sqlite3_bind_text(statement, 2, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  int rc = sqlite3_step(statement);
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  if (rc != SQLITE_DONE) {
    StopSaving(
        fmt::format("could not save setting '{}' to {}: {}", key, path_.string(), db_->error()));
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
