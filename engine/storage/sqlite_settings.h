#pragma once
// Stored settings in an SQLite database file, one per save path.
//
// Every write is its own committed transaction (write-ahead log, full sync), so a value is on
// disk when SetInt/SetString returns and a killed process loses nothing it was told was saved.
// The writes of a batch (SettingsBatch) are one transaction, committed when it closes.
// Reads come from a copy held in memory. Another process using the same file is waited for
// (up to 5 s for each statement); both then read and write the one store, each keeping the
// values it read at its start plus its own writes.
//
// Opening never fails and never silently overwrites a file:
// - a damaged file, one that is not a settings database, or one whose header SQLite cannot use
//   for reading and writing, is reported with its path, renamed to "<path>.damaged-<n>" (the
//   first unused n; "damaged-<n>.db" in the same folder when that name is too long), and a
//   fresh store is started; with no free name it is left as it is and nothing is saved;
// - when nothing can be written there (read-only folder, full disk, a path that cannot be a
//   file), one message says so and the store keeps working in memory without saving, starting
//   from the values stored in the file when it can be read.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/log/game_log.h"
#include "engine/storage/memory_settings.h"
#include "engine/storage/stored_settings.h"

namespace engine {

struct SettingsStatus {
  bool saving = true;                 // false: changes are kept in memory for this run only
  std::vector<std::string> problems;  // each problem met, naming the file
  std::optional<std::filesystem::path> movedAside;  // where a damaged file was put
};

class SqliteSettings final : public StoredSettings {
 public:
  // Problems are also sent to `diagnostics` as warnings when it is given.
  explicit SqliteSettings(std::filesystem::path path, Diagnostics* diagnostics = nullptr);
  ~SqliteSettings() override;
  SqliteSettings(const SqliteSettings&) = delete;
  SqliteSettings& operator=(const SqliteSettings&) = delete;

  int32_t GetInt(const std::string& key, int32_t fallback = 0) const override;
  void SetInt(const std::string& key, int32_t value) override;
  std::string GetString(const std::string& key, const std::string& fallback = "") const override;
  void SetString(const std::string& key, const std::string& value) override;
  bool HasKey(const std::string& key) const override;
  std::map<std::string, StoredValue> Entries() const override { return values_.Entries(); }
  void BeginBatch() override;
  void EndBatch() override;

  const std::filesystem::path& path() const { return path_; }
  const SettingsStatus& status() const { return status_; }

 private:
  struct Database;
  enum class OpenOutcome { Ok, Damaged, Unwritable };

  OpenOutcome TryOpen(std::string& reason);
  int Load();     // reads the settings table, if there is one, into values_; an SQLite result code
  int Prepare();  // the two write statements; an SQLite result code
  void LoadReadOnly();
  void Report(std::string message);
  void StopSaving(std::string message);
  void Commit(const std::string& key, const MemorySettings::Value& value);
  void Write(const std::vector<std::pair<std::string, MemorySettings::Value>>& writes);

  std::filesystem::path path_;
  Diagnostics* diagnostics_;
  SettingsStatus status_;
  MemorySettings values_;
  std::unique_ptr<Database> db_;
  bool loaded_ = false;      // values_ holds what the file stores
  bool tableFound_ = false;  // the file has a settings table
  int batchDepth_ = 0;
  std::vector<std::pair<std::string, MemorySettings::Value>> pending_;  // writes of an open batch
};

}  // namespace engine
