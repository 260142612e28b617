/*
 * Loads and saves the service flags and turns them into ';'-separated define symbols. Two tables
 * drive it: kFlags ties each flag to its stored key and reflected name, and kDefineRows ties each
 * per-service symbol to its iOS and Android flags. A GenerateDefine call first strips the
 * template's symbols from the given string through ClearOldDefines, then appends what Generate
 * builds from the flags now in memory, so flags must be loaded or set before it.
 */
#include "game/services/my_build_settings.h"

#include <vector>

#include "engine/core/engine.h"
#include "engine/storage/stored_settings.h"

namespace Quillmoor::Scripts::Settings {
namespace {

using B = MyBuildSettings;

// The template's define symbols after FLAG_REMOTECONFIG, in generation order, with the flag that
// switches each on iOS and on Android.
struct DefineRow {
  const char* symbol;
  bool B::*iOS;
  bool B::*android;
};
// A new service needs a row here, for its symbol to be generated and cleared, and its two flags in
// kFlags, to be stored and reflected.
constexpr DefineRow kDefineRows[] = {
    {B::FLAG_FACEBOOK, &B::iOsFaceboook, &B::androidFaceboook},
    {B::FLAG_GAME_ANALYTICS, &B::iOsGameAnalytics, &B::androidGameAnalytics},
    {B::FLAG_APPS_FLYER, &B::iOsAppsFlyer, &B::androidAppsFlyer},
    {B::FLAG_FLURRY, &B::iOsFlurry, &B::androidFlurry},
    {B::FLAG_TENJIN, &B::iOsTenjin, &B::androidTenjin},
    {B::FLAG_IRONSOURCE, &B::iOsIronSource, &B::androidIronSource},
    {B::FLAG_YANDEX_METRICA, &B::iOsYandexMetrica, &B::androidYandexMetrica},
    {B::FLAG_APPLOVIN, &B::iOsAppLovin, &B::androidAppLovin},
    {B::FLAG_SUPERSONIC, &B::iOsSuperSonic, &B::androidSuperSonic},
};

// Keeps empty parts: "A;;B" gives "A", "" and "B", and an empty string gives one empty part. For
// the last part end is npos, and substr cuts the oversized count at the end of the string.
std::vector<std::string> Split(const std::string& value) {
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  for (;;) {
    const auto end = value.find(';', start);
    parts.push_back(value.substr(start, end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

std::string Join(const std::vector<std::string>& parts) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += ';';
    out += parts[i];
  }
  return out;
}

// row.*platform picks the row's flag for the platform and b.* reads it. Each symbol ends in ';',
// so remoteConfig and iOsTenjin alone give "FLAG_REMOTE_CONFIG;FLAG_TENJIN;" on iOS.
std::string Generate(const B& b, bool B::*DefineRow::*platform) {
  std::string out;
  if (b.remoteConfig) out += std::string(B::FLAG_REMOTECONFIG) + ";";
  for (const DefineRow& row : kDefineRows)
    if (b.*(row.*platform)) out += std::string(row.symbol) + ";";
  return out;
}

// With only iOsTenjin on, the iOS call clears "A;FLAG_FA;B" to "A;B", adds the missing ';' and
// returns "A;B;FLAG_TENJIN;".
std::string WithGenerated(const std::string& value, const std::string& generated) {
  std::string out = B::ClearOldDefines(value);
  if (!out.empty() && out.back() != ';') out += ';';
  return out + generated;
}

}  // namespace

// Each name is also the end of a stored key, so renaming one leaves the value saved under the old
// name unread.
const MyBuildSettings::Flag MyBuildSettings::kFlags[21] = {
    {"remoteConfig", &B::remoteConfig},
    {"iOs", &B::iOs},
    {"iOsFaceboook", &B::iOsFaceboook},
    {"iOsGameAnalytics", &B::iOsGameAnalytics},
    {"iOsAppsFlyer", &B::iOsAppsFlyer},
    {"iOsFlurry", &B::iOsFlurry},
    {"iOsTenjin", &B::iOsTenjin},
    {"iOsIronSource", &B::iOsIronSource},
    {"iOsYandexMetrica", &B::iOsYandexMetrica},
    {"iOsAppLovin", &B::iOsAppLovin},
    {"iOsSuperSonic", &B::iOsSuperSonic},
    {"android", &B::android},
    {"androidFaceboook", &B::androidFaceboook},
    {"androidGameAnalytics", &B::androidGameAnalytics},
    {"androidAppsFlyer", &B::androidAppsFlyer},
    {"androidFlurry", &B::androidFlurry},
    {"androidTenjin", &B::androidTenjin},
    {"androidIronSource", &B::androidIronSource},
    {"androidYandexMetrica", &B::androidYandexMetrica},
    {"androidAppLovin", &B::androidAppLovin},
    {"androidSuperSonic", &B::androidSuperSonic},
};

void MyBuildSettings::Reflect(engine::TypeBuilder<MyBuildSettings>& t) {
  for (const Flag& flag : kFlags) t.Field(flag.name, flag.field);
  // The cast picks the overload without arguments; the bare name would be ambiguous.
  t.Operation("Save", static_cast<void (MyBuildSettings::*)()>(&MyBuildSettings::Save));
}

// A flag set in the scene but never stored becomes false here.
void MyBuildSettings::OnCreate() {
  Load(engine().settings());
}

void MyBuildSettings::Save() {
  Save(engine().settings());
}

void MyBuildSettings::Save(engine::StoredSettings& settings) const {
  engine::SettingsBatch batch(settings);  // the flags are saved together or not at all
  for (const Flag& flag : kFlags)
    settings.SetInt(std::string(kKeyPrefix) + flag.name, this->*flag.field ? 1 : 0);
}

void MyBuildSettings::Load(const engine::StoredSettings& settings) {
  for (const Flag& flag : kFlags)
    this->*flag.field = settings.GetInt(std::string(kKeyPrefix) + flag.name, 0) == 1;
}

std::string MyBuildSettings::GenerateDefines_iOS() const {
  return Generate(*this, &DefineRow::iOS);
}

std::string MyBuildSettings::GenerateDefines_Android() const {
  return Generate(*this, &DefineRow::android);
}

std::string MyBuildSettings::GenerateDefine_iOS(const std::string& value) const {
  return WithGenerated(value, GenerateDefines_iOS());
}

std::string MyBuildSettings::GenerateDefine_Android(const std::string& value) const {
  return WithGenerated(value, GenerateDefines_Android());
}

std::string MyBuildSettings::RemoveKey(const std::string& value, const std::string& key) {
  std::vector<std::string> kept;
  for (std::string& part : Split(value))
    if (part != key) kept.push_back(std::move(part));
  return Join(kept);
}

// Clears all ten template symbols whatever the flags say, so a service since switched off goes
// too. Empty parts can come from the input: "A;FLAG_FA;" becomes "A;" and then "A".
std::string MyBuildSettings::ClearOldDefines(const std::string& value) {
  std::string out = RemoveKey(value, FLAG_REMOTECONFIG);
  for (const DefineRow& row : kDefineRows) out = RemoveKey(out, row.symbol);
  return RemoveGarbage(out);
}

std::string MyBuildSettings::RemoveGarbage(const std::string& value) {
  std::vector<std::string> kept;
  for (std::string& part : Split(value))
    if (!part.empty()) kept.push_back(std::move(part));
  return Join(kept);
}

}  // namespace Quillmoor::Scripts::Settings
