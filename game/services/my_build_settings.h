#pragma once
// Which outside services a build includes, per platform, and the define symbols that follow.
// On creation the 21 flags are loaded from stored settings ("BuildSettings: " + flag name, 1 for
// true), so stored values override the scene. Save and the define generators are build-time
// tools; nothing in the running game calls them.
#include <string>

#include "engine/core/reflection.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/scene_object.h"

namespace engine {
class StoredSettings;
}

namespace Quillmoor::Scripts::Settings {

class MyBuildSettings : public engine::Behaviour {
 public:
  static constexpr const char* FLAG_REMOTECONFIG = "FLAG_REMOTE_CONFIG";
  static constexpr const char* FLAG_FACEBOOK = "FLAG_FA";
  static constexpr const char* FLAG_GAME_ANALYTICS = "FLAG_GA";
  static constexpr const char* FLAG_APPS_FLYER = "FLAG_AF";
  static constexpr const char* FLAG_FLURRY = "FLAG_FlURRY";
  static constexpr const char* FLAG_TENJIN = "FLAG_TENJIN";
  static constexpr const char* FLAG_IRONSOURCE = "FLAG_IRONSOURCE";
  static constexpr const char* FLAG_YANDEX_METRICA = "FLAG_YANDEX_METRICA";
  static constexpr const char* FLAG_APPLOVIN = "FLAG_APPLOVIN";
  static constexpr const char* FLAG_SUPERSONIC = "FLAG_SUPERSONIC";
  static constexpr const char* kKeyPrefix = "BuildSettings: ";

  bool remoteConfig = false;
  bool iOs = false;  // master switch: stored and loaded, not used by the define generation
  bool iOsFaceboook = false;
  bool iOsGameAnalytics = false;
  bool iOsAppsFlyer = false;
  bool iOsFlurry = false;
  bool iOsTenjin = false;
  bool iOsIronSource = false;
  bool iOsYandexMetrica = false;
  bool iOsAppLovin = false;
  bool iOsSuperSonic = false;
  bool android = false;  // master switch: stored and loaded, not used by the define generation
  bool androidFaceboook = false;
  bool androidGameAnalytics = false;
  bool androidAppsFlyer = false;
  bool androidFlurry = false;
  bool androidTenjin = false;
  bool androidIronSource = false;
  bool androidYandexMetrica = false;
  bool androidAppLovin = false;
  bool androidSuperSonic = false;

  static void Reflect(engine::TypeBuilder<MyBuildSettings>& t);

  // Writes every flag to its stored key, 1 for true and 0 for false.
  void Save();
  void Save(engine::StoredSettings& settings) const;
  // Reads every flag from its stored key: 1 is true, anything else or a missing key false.
  void Load(const engine::StoredSettings& settings);

  // `value` is a define-symbols string ("A;B;C"). Removes the template's symbols, keeps the
  // others, and appends this platform's generated symbols.
  std::string GenerateDefine_iOS(const std::string& value) const;
  std::string GenerateDefine_Android(const std::string& value) const;

  std::string GenerateDefines_iOS() const;
  std::string GenerateDefines_Android() const;
  static std::string ClearOldDefines(const std::string& value);
  // Removes every symbol equal to `key` (whole symbols only: "FLAG_FA" leaves "FLAG_FAST").
  static std::string RemoveKey(const std::string& value, const std::string& key);
  // Drops the empty symbols that removals leave, so the rest are separated by single ';'.
  static std::string RemoveGarbage(const std::string& value);

  // The flags in stored order, with their field names.
  struct Flag {
    const char* name;
    bool MyBuildSettings::*field;
  };
  static const Flag kFlags[21];

 protected:
  void OnCreate() override;
};

}  // namespace Quillmoor::Scripts::Settings
