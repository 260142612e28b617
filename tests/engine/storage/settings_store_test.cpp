// Behaviour every settings store shares, run against each implementation.
#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/log/trace.h"
#include "engine/storage/memory_settings.h"
#include "engine/storage/sqlite_settings.h"
#include "engine/storage/traced_settings.h"
#include "tests/support/temp_dir.h"

namespace engine {
namespace {

// One implementation under test: `name` ends up in the test's name, and `make` builds a new store,
// given the fixture's folder.
struct StoreMaker {
  const char* name;
  std::function<std::unique_ptr<StoredSettings>(const test::TempDir&)> make;
};

class SettingsStore : public testing::TestWithParam<StoreMaker> {
 protected:
  test::TempDir dir;
  // Declared after `dir` because members are initialised in order and destroyed in reverse: the
  // folder exists before the store is made and outlives it.
  std::unique_ptr<StoredSettings> store = GetParam().make(dir);
};

TEST_P(SettingsStore, MissingKeysReadAsTheFallback) {
  EXPECT_EQ(store->GetInt("level"), 0);
  EXPECT_EQ(store->GetInt("Analytics_PreviousLevel", -1), -1);
  EXPECT_EQ(store->GetString("version"), "");
  EXPECT_EQ(store->GetString("version", "none"), "none");
  EXPECT_FALSE(store->HasKey("level"));
}

TEST_P(SettingsStore, ValuesRoundTrip) {
  const struct {
    const char* key;
    int32_t value;
  } ints[] = {
      {"level", 4},       {"sound", 1},           {"zero", 0}, {"neg", -1}, {"max", INT32_MAX},
      {"min", INT32_MIN}, {"Golden Vase (1)", 1}, {"", 7}};
  // All values are written before the first is read back, so a write that disturbed another key
  // would show. The fallback 99 is not among the values, so a lost key cannot pass for a stored
  // one.
  for (const auto& c : ints) store->SetInt(c.key, c.value);
  for (const auto& c : ints) {
    EXPECT_EQ(store->GetInt(c.key, 99), c.value) << c.key;
    EXPECT_TRUE(store->HasKey(c.key));
  }
  const struct {
    const char* key;
    const char* value;
  } strings[] = {{"version", "0.1.0"},
                 {"empty", ""},
                 {"quote", "it's \"x\"; DROP TABLE"},
                 {"utf8", "\xd0\x92\xd0\xbe\xd1\x80"}};
  for (const auto& c : strings) store->SetString(c.key, c.value);
  for (const auto& c : strings) EXPECT_EQ(store->GetString(c.key, "?"), c.value) << c.key;
}

// A key holds one value of one kind. Reading it as the other kind gives the caller's fallback,
// with no conversion, and a later write of either kind takes the key over.
TEST_P(SettingsStore, WritingTheOtherKindReplacesTheValue) {
  store->SetString("k", "text");
  EXPECT_EQ(store->GetInt("k", 5), 5);
  store->SetInt("k", 3);
  EXPECT_EQ(store->GetInt("k"), 3);
  EXPECT_EQ(store->GetString("k", "none"), "none");
  store->SetInt("k", 8);
  EXPECT_EQ(store->GetInt("k"), 8);
}

TEST_P(SettingsStore, EntriesListEveryKeyWithItsValueOfTheKindLastWritten) {
  EXPECT_TRUE(store->Entries().empty());
  store->SetInt("level", 3);
  store->SetString("version", "0.1.0");
  store->SetString("k", "text");
  store->SetInt("k", 8);
  {
    // The inner scope closes the batch before the entries are listed, so its write has to appear
    // beside the plain ones.
    SettingsBatch batch(*store);
    store->SetInt("LevelFake", 12);
  }
  // "k" was written as text and then as a number, so it is listed once, as 8.
  const std::map<std::string, StoredValue> expected = {
      {"LevelFake", 12}, {"k", 8}, {"level", 3}, {"version", std::string("0.1.0")}};
  EXPECT_EQ(store->Entries(), expected);
}

TEST_P(SettingsStore, ABatchIsReadAtOnceAndKeptWhole) {
  {
    SettingsBatch outer(*store);
    store->SetInt("multiplyLevel", 1);
    {
      SettingsBatch inner(*store);  // batches nest: only the outermost one commits
      store->SetInt("level", 1);
    }
    store->SetInt("LevelFake", 7);
    store->SetString("version", "0.1.0");
    // Reads inside an open batch already see its writes, including "level" from the nested batch
    // that has just closed.
    EXPECT_EQ(store->GetInt("level"), 1);
    EXPECT_EQ(store->GetInt("LevelFake"), 7);
  }
  // A plain write after the batch shows that closing it left the store ready for single writes.
  store->SetInt("sound", 1);
  EXPECT_EQ(store->GetInt("multiplyLevel"), 1);
  EXPECT_EQ(store->GetString("version"), "0.1.0");
  EXPECT_EQ(store->GetInt("sound"), 1);
}

// Every TEST_P above runs once per store, under names such as
// AllStores/SettingsStore.ValuesRoundTrip/Sqlite. A new implementation joins by adding a
// StoreMaker with a unique name made of letters, digits or underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(AllStores, SettingsStore,
                         testing::Values(StoreMaker{"Memory",
                                                    [](const test::TempDir&) {
                                                      return std::make_unique<MemorySettings>();
                                                    }},
                                         StoreMaker{"Sqlite",
                                                    [](const test::TempDir& dir) {
                                                      return std::make_unique<SqliteSettings>(
                                                          dir / "settings.db");
                                                    }}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The wrapper stores through `inner`, which is why "version" can be read there directly. Writing
// the same value twice still gives two lines, so three writes make three lines.
TEST(TracedSettings, RecordsEachWriteAndPassesReadsThrough) {
  MemorySettings inner;
  Trace trace;
  TracedSettings traced(inner, trace);
  traced.SetInt("level", 2);
  traced.SetInt("level", 2);
  traced.SetString("version", "0.1.0");
  EXPECT_EQ(traced.GetInt("level"), 2);
  EXPECT_EQ(inner.GetString("version"), "0.1.0");
  EXPECT_TRUE(traced.HasKey("version"));
  // ASSERT rather than EXPECT: the lines below index into the vector and must not run if it is too
  // short.
  ASSERT_EQ(trace.lines().size(), 3u);
  EXPECT_NE(trace.lines()[0].find(R"("kind":"save","key":"level","value":2)"), std::string::npos);
  EXPECT_NE(trace.lines()[2].find(R"("value":"0.1.0")"), std::string::npos);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A trace line says a write is saved; inside a batch that is true only once the batch is
// committed, so the lines come then, in the order of the writes.
TEST(TracedSettings, BatchedWritesAreRecordedWhenTheBatchCloses) {
  MemorySettings inner;
  Trace trace;
  TracedSettings traced(inner, trace);
  {
    SettingsBatch batch(traced);
    traced.SetInt("multiplyLevel", 1);
    {
      SettingsBatch nested(traced);
      traced.SetInt("level", 1);
    }
    // Closing the nested batch must not release any lines, so the trace is still empty after this
    // third write.
    traced.SetString("version", "x");
    EXPECT_EQ(traced.GetInt("level"), 1);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty trace.
    EXPECT_TRUE(trace.lines().empty()) << trace.lines().front();
  }
  ASSERT_EQ(trace.lines().size(), 3u);
  EXPECT_NE(trace.lines()[0].find(R"("key":"multiplyLevel","value":1)"), std::string::npos);
  EXPECT_NE(trace.lines()[1].find(R"("key":"level","value":1)"), std::string::npos);
  EXPECT_NE(trace.lines()[2].find(R"("key":"version","value":"x")"), std::string::npos);
  // With no batch open, a write is recorded at once, as the fourth line.
  traced.SetInt("sound", 1);
  EXPECT_EQ(trace.lines().size(), 4u);
}

}  // namespace
}  // namespace engine
