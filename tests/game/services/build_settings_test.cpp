/*
 * Checks that a set of build flags survives storage and is turned into a semicolon-separated list
 * of compiler symbols. Everything is driven by the table kFlags, whose entries pair a name with a
 * pointer to the matching bool member, so the tests can walk over the flags without naming them.
 * Load and Save use one integer key per flag; the define generators take the existing project
 * symbols, remove the template's own and append those switched on for the platform.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/storage/memory_settings.h"
#include "game/services/my_build_settings.h"

namespace {

using Quillmoor::Scripts::Settings::MyBuildSettings;

// Finds a table entry by its text name. An unknown name fails the test but still returns the first
// entry, so the caller has a valid member pointer to go on with.
MyBuildSettings::Flag FlagNamed(const std::string& name) {
  for (const auto& f : MyBuildSettings::kFlags)
    if (name == f.name) return f;
  ADD_FAILURE() << "no flag " << name;
  return MyBuildSettings::kFlags[0];
}

TEST(BuildSettings, FreshDeviceLoadsEveryFlagFalseWhateverTheSceneSet) {
  engine::MemorySettings store;
  MyBuildSettings b;
  // Every flag starts as true, so a Load that skipped missing keys would leave it true and be
  // caught. The expression reads as b.*(f.field), the member of b that the entry points to.
  for (const auto& f : MyBuildSettings::kFlags) b.*f.field = true;
  b.Load(store);
  for (const auto& f : MyBuildSettings::kFlags) EXPECT_FALSE(b.*f.field) << f.name;
}

// Switches on one flag at a time and checks all 21 keys and members each time. Two flags sharing a
// key, or an entry pointing to the wrong member, would show up as a second true value.
TEST(BuildSettings, SaveThenLoadRestoresEachFlagFromItsOwnKey) {
  ASSERT_EQ(std::size(MyBuildSettings::kFlags), 21u);
  for (const auto& only : MyBuildSettings::kFlags) {
    engine::MemorySettings store;
    MyBuildSettings saved;
    saved.*only.field = true;
    saved.Save(store);
    // The fallback of -1 equals neither true nor false, so a flag that is off must really be
    // stored as 0 and not just be missing.
    for (const auto& f : MyBuildSettings::kFlags)
      EXPECT_EQ(store.GetInt(std::string("BuildSettings: ") + f.name, -1), f.field == only.field)
          << only.name << " saved, key of " << f.name;
    MyBuildSettings loaded;
    loaded.Load(store);
    for (const auto& f : MyBuildSettings::kFlags)
      EXPECT_EQ(loaded.*f.field, f.field == only.field) << only.name << " saved, " << f.name;
  }
}

// Other non-zero numbers do not count as true, unlike in a plain C++ conversion to bool: 2 and -1
// both load as false.
TEST(BuildSettings, OnlyAStoredOneIsTrue) {
  engine::MemorySettings store;
  store.SetInt("BuildSettings: iOs", 2);
  store.SetInt("BuildSettings: android", -1);
  store.SetInt("BuildSettings: remoteConfig", 1);
  MyBuildSettings b;
  b.Load(store);
  EXPECT_FALSE(b.iOs);
  EXPECT_FALSE(b.android);
  EXPECT_TRUE(b.remoteConfig);
}

// The flags to switch on, the symbols the project already has, and the full string expected back.
struct DefineCase {
  const char* label;
  bool android;  // else iOS
  std::vector<std::string> flags;
  std::string existing;
  std::string expected;
};

class Defines : public testing::TestWithParam<DefineCase> {};

TEST_P(Defines, AreGeneratedAfterTheProjectSymbols) {
  const DefineCase& c = GetParam();
  MyBuildSettings b;
  for (const std::string& name : c.flags) b.*FlagNamed(name).field = true;
  const std::string got =
      c.android ? b.GenerateDefine_Android(c.existing) : b.GenerateDefine_iOS(c.existing);
  EXPECT_EQ(got, c.expected);
}

// Project symbols come first, then the generated ones in table order, each ended by a semicolon.
// "PROJECT;FLAG_GA" loses FLAG_GA because that flag is off, and gains FLAG_AF. Removal works on
// whole symbols, so FLAG_FAST is kept although it begins with FLAG_FA. The general iOs and android
// flags produce no symbol.
INSTANTIATE_TEST_SUITE_P(
    BuildSettings, Defines,
    testing::Values(
        DefineCase{"NothingSet", true, {}, "", ""},
        DefineCase{"RemoteConfigAlone", true, {"remoteConfig"}, "", "FLAG_REMOTE_CONFIG;"},
        DefineCase{
            "InTableOrder", true, {"androidAppsFlyer", "androidFaceboook"}, "", "FLAG_FA;FLAG_AF;"},
        DefineCase{"OldTemplateSymbolReplaced",
                   true,
                   {"androidAppsFlyer"},
                   "PROJECT;FLAG_GA",
                   "PROJECT;FLAG_AF;"},
        DefineCase{"NotRepeated",
                   false,
                   {"remoteConfig", "iOsFaceboook"},
                   "FLAG_REMOTE_CONFIG;FLAG_FA;KEEP;FLAG_FA;",
                   "KEEP;FLAG_REMOTE_CONFIG;FLAG_FA;"},
        DefineCase{"OtherPlatformIgnored", true, {"iOsTenjin", "iOs", "android"}, "A;B", "A;B;"},
        DefineCase{"SymbolsContainingTemplateNamesStayWhole",
                   true,
                   {},
                   "FLAG_FAST;MY_FLAG_GA;;B",
                   "FLAG_FAST;MY_FLAG_GA;B;"},
        DefineCase{
            "EveryIosSymbol",
            false,
            {"remoteConfig", "iOsFaceboook", "iOsGameAnalytics", "iOsAppsFlyer", "iOsFlurry",
             "iOsTenjin", "iOsIronSource", "iOsYandexMetrica", "iOsAppLovin", "iOsSuperSonic"},
            "",
            "FLAG_REMOTE_CONFIG;FLAG_FA;FLAG_GA;FLAG_AF;FLAG_FlURRY;FLAG_TENJIN;"
            "FLAG_IRONSOURCE;FLAG_YANDEX_METRICA;FLAG_APPLOVIN;FLAG_SUPERSONIC;"}),
    [](const testing::TestParamInfo<DefineCase>& param_info) { return param_info.param.label; });

// Separators at both ends go and runs shrink to one, so ";;A;;;B;" becomes "A;B" with no closing
// semicolon. ClearOldDefines returns its result in the same trimmed form.
TEST(BuildSettings, RemoveGarbageLeavesSingleSeparators) {
  EXPECT_EQ(MyBuildSettings::RemoveGarbage(";;A;;;B;"), "A;B");
  EXPECT_EQ(MyBuildSettings::RemoveGarbage(";;"), "");
  EXPECT_EQ(MyBuildSettings::ClearOldDefines("FLAG_SUPERSONIC;X;FLAG_APPLOVIN"), "X");
}

}  // namespace
