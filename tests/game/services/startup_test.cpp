/*
 * Brings up the publisher-layer behaviours in a world with recording services and checks what
 * reaches those services, the log and the warnings. The fixture sets up a private config directory
 * first. A test then fills that directory, the environment or the stored settings, calls Start,
 * and only then adds the behaviour, because Start creates the engine that the behaviour lives in.
 * The last test drives the file-backed analytics clients directly and reads their output back from
 * disk.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/platform/analytics_file.h"
#include "engine/platform/analytics_service_keys.h"
#include "engine/ui/image.h"
#include "game/services/dont_destroy_on_load.h"
#include "game/services/game_input.h"
#include "game/services/global_events.h"
#include "game/services/my_apps_flyer.h"
#include "game/services/my_build_settings.h"
#include "game/services/my_facebook_analytics.h"
#include "tests/game/services/services_world.h"

namespace {

using Quillmoor::Scripts::Settings::MyAppsFlyer;
using Quillmoor::Scripts::Settings::MyBuildSettings;
using Quillmoor::Scripts::Settings::MyFacebookAnalytics;
using Quillmoor::Scripts::Utils::GameInput;
using Quillmoor::Scripts::Utils::GlobalEvents;
using Quillmoor::Scripts::Utils::OnGameInputEnable;

// A private config dir and no service-key variables, so the user's own settings never leak in.
class ConfigDir {
 public:
  // The process id keeps test processes that run side by side apart. Within one process each
  // fixture gets the same path, so the destructor has to empty it or a services.json would carry
  // over to the next test.
  ConfigDir() {
    dir_ = std::filesystem::temp_directory_path() /
           ("burglar-services-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ / "burglar");
    ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    ::unsetenv("BURGLAR_MYAPPSFLYER_DEVKEY");
  }
  ~ConfigDir() {
    ::unsetenv("BURGLAR_MYAPPSFLYER_DEVKEY");
    // The overload taking an error code reports a failed removal instead of throwing, since an
    // exception leaving a destructor would end the whole test run.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // The unnamed stream is flushed and closed at the end of the statement, so the file is complete
  // when this returns. A second call replaces the text.
  void WriteServices(const std::string& json) const {
    std::ofstream(dir_ / "burglar" / "services.json") << json;
  }
  const std::filesystem::path& path() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

class Startup : public testing::Test {
 protected:
  // Needs Start to have run, as the world is null before that. The object is inactive while the
  // component is added, so the fields are in place before the behaviour wakes, as with values
  // loaded from a scene.
  MyAppsFlyer& AddAppsFlyer(const std::string& sceneKey, bool remoteConfig, bool debug = false) {
    auto& obj = w.world->CreateObject("AppsFlyer");
    obj.SetActive(false);
    auto* b = obj.AddComponent<MyAppsFlyer>();
    b->devKey = sceneKey;
    b->remoteConfig = remoteConfig;
    b->isDebug = debug;
    obj.SetActive(true);
    w.Run(1.0 / 60.0);  // starts before its first frame
    return *b;
  }
  // Keeps the recorded order and drops calls whose setup text is empty, so a test can compare the
  // whole start sequence at once.
  std::vector<std::string> SetupCalls(const std::string& service) const {
    std::vector<std::string> out;
    for (const auto& c : w.analytics.CallsOf(service))
      if (!c.setup.empty()) out.push_back(c.setup);
    return out;
  }
  // Looks for the text as a substring of trace lines, log lines and warnings. What the recording
  // client stores is left out on purpose: the key has to arrive there.
  bool AppearsAnywhere(const std::string& secret) const {
    for (const auto& line : w.trace.lines())
      if (line.find(secret) != std::string::npos) return true;
    for (const auto& line : w.log.lines())
      if (line.find(secret) != std::string::npos) return true;
    for (const auto& line : w.diagnostics.warnings)
      if (line.find(secret) != std::string::npos) return true;
    return false;
  }

  // Must stay declared before the world: members are built in order and destroyed in reverse, so
  // the environment is ready before the world exists and the directory outlives the engine.
  ConfigDir config;
  test::ServicesWorld w;
};

TEST_F(Startup, AttributionWithRemoteConfigIsNotStarted) {
  w.Start();
  AddAppsFlyer("SCENEKEY", true);
  EXPECT_TRUE(SetupCalls("attribution").empty());
}

TEST_F(Startup, AttributionStartsWithTheSceneKeyWhenNothingIsConfigured) {
  w.Start();
  AddAppsFlyer("SCENEKEY", false, true);
  // Comparing the whole list also fixes the order: key and debug mode are set before Initialize.
  EXPECT_EQ(SetupCalls("attribution"),
            (std::vector<std::string>{"SetDeveloperKey", "SetDebugMode", "Initialize"}));
  EXPECT_EQ(w.analytics.attribution.developerKey, "SCENEKEY");
  EXPECT_TRUE(w.analytics.attribution.debugMode);
  EXPECT_EQ(w.analytics.attribution.initializedKey, "SCENEKEY");
  EXPECT_EQ(w.analytics.attribution.callbackObject, MyAppsFlyer::kCallbackObjectName);
}

// One source of the key per row. The expected key is used twice: it must reach the client, and it
// must not show up in any output.
struct KeySource {
  const char* label;
  const char* fileJson;  // null: no file
  const char* env;       // null: not set
  const char* expected;
};

class ServiceKeySource : public Startup, public testing::WithParamInterface<KeySource> {};

TEST_P(ServiceKeySource, ConfiguredKeyReplacesTheSceneValueAndIsNeverWrittenOut) {
  const KeySource& c = GetParam();
  if (c.fileJson) config.WriteServices(c.fileJson);
  // The fixture's destructor unsets this again, so the next row starts without it.
  if (c.env) ::setenv("BURGLAR_MYAPPSFLYER_DEVKEY", c.env, 1);
  w.Start();
  AddAppsFlyer("SCENEKEY", false);
  EXPECT_EQ(w.analytics.attribution.developerKey, c.expected);
  EXPECT_FALSE(AppearsAnywhere(c.expected));
}

// EnvironmentWins supplies both sources to show which one is preferred. In the malformed row the
// string and the object are never closed, so nothing can be read and the scene's key stays. The
// last row is valid JSON that holds only another name.
INSTANTIATE_TEST_SUITE_P(
    Startup, ServiceKeySource,
    testing::Values(
        KeySource{"FromFile", R"({"MyAppsFlyer.devKey": "FILEKEY123"})", nullptr, "FILEKEY123"},
        KeySource{"EnvironmentWins", R"({"MyAppsFlyer.devKey": "FILEKEY123"})", "ENVKEY456",
                  "ENVKEY456"},
        KeySource{"MalformedFileKeepsScene", R"({"MyAppsFlyer.devKey": "BROKENKEY)", nullptr,
                  "SCENEKEY"},
        KeySource{"OtherNamesKeepScene", R"({"MyTenjin.publisherKey": "X"})", nullptr, "SCENEKEY"}),
    [](const testing::TestParamInfo<KeySource>& param_info) { return param_info.param.label; });

TEST_F(Startup, MalformedServicesFileIsReportedWithoutItsText) {
  config.WriteServices(R"({"MyAppsFlyer.devKey": "BROKENKEY)");
  w.Start();
  AddAppsFlyer("SCENEKEY", false);
  // Asserted, not merely expected, because the next line indexes the first warning.
  ASSERT_EQ(w.diagnostics.warnings.size(), 1u);
  EXPECT_NE(w.diagnostics.warnings[0].find("services.json"), std::string::npos);
  EXPECT_FALSE(AppearsAnywhere("BROKENKEY"));
}

struct SocialCase {
  const char* label;
  bool alreadyInitialized;
  bool initSucceeds;
  int initializeCalls;
  int activateCalls;
  std::vector<std::string> lines;
};

class SocialStartup : public Startup, public testing::WithParamInterface<SocialCase> {};

// The client's flags are set before the behaviour is added, and no frame is run afterwards, so the
// start has to happen while the component is being added. The log is compared as a whole: with
// AlreadyInitialized even one line would fail.
TEST_P(SocialStartup, InitializesOnlyWhenNeededAndActivatesOnSuccess) {
  const SocialCase& c = GetParam();
  w.analytics.social.initialized = c.alreadyInitialized;
  w.analytics.social.initSucceeds = c.initSucceeds;
  w.Start();
  w.Add<MyFacebookAnalytics>("Facebook");
  EXPECT_EQ(w.analytics.social.initializeCalls, c.initializeCalls);
  EXPECT_EQ(w.analytics.social.activateCalls, c.activateCalls);
  EXPECT_EQ(w.log.lines(), c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Startup, SocialStartup,
    testing::Values(
        SocialCase{"AlreadyInitialized", true, true, 0, 1, {}},
        SocialCase{"InitializedNow", false, true, 1, 1, {"Facebook SDK - Initialized"}},
        SocialCase{
            "InitializationFailed", false, false, 1, 0, {"Failed to Initialize the Facebook SDK"}}),
    [](const testing::TestParamInfo<SocialCase>& param_info) { return param_info.param.label; });

// The flag without a stored value shows that loading overwrites the scene: true becomes false. No
// frame runs between activation and the checks, so the values must be loaded by the time SetActive
// returns.
TEST_F(Startup, BuildSettingsLoadTheStoredFlagsOnCreation) {
  w.settings.SetInt("BuildSettings: androidTenjin", 1);
  w.Start();
  auto& obj = w.world->CreateObject("Build");
  obj.SetActive(false);
  auto* b = obj.AddComponent<MyBuildSettings>();
  b->iOsAppLovin = true;  // as a scene would set it
  obj.SetActive(true);
  EXPECT_TRUE(b->androidTenjin);
  EXPECT_FALSE(b->iOsAppLovin);
}

TEST_F(Startup, GameInputImageFollowsTheBusRecord) {
  w.Start();
  auto& obj = w.world->CreateObject("Input");
  auto* image = obj.AddComponent<engine::Image>();
  obj.AddComponent<GameInput>();
  GlobalEvents<OnGameInputEnable>::Call(OnGameInputEnable{false});
  EXPECT_FALSE(image->raycastTarget);
  GlobalEvents<OnGameInputEnable>::Call(OnGameInputEnable{true});
  EXPECT_TRUE(image->raycastTarget);

  // Destroyed: its handler leaves the channel, so raising is safe.
  const std::size_t before = GlobalEvents<OnGameInputEnable>::Happened.handlerCount();
  // The count is compared with an earlier reading, not with zero, because the channel is static
  // and shared by the whole process. One frame is run before the handler is expected to be gone.
  w.world->Destroy(obj);
  w.Run(1.0 / 60.0);
  EXPECT_EQ(GlobalEvents<OnGameInputEnable>::Happened.handlerCount(), before - 1);
  GlobalEvents<OnGameInputEnable>::Call(OnGameInputEnable{false});
}

TEST_F(Startup, FileClientsWriteOneJsonLinePerEvent) {
  const auto file = config.path() / "data" / "analytics.jsonl";
  {
    // The inner block ends the clients' life before the file is read, so no line can still be
    // waiting in a buffer. Nothing here creates the "data" folder, so opening the clients has to
    // do it.
    engine::FileAnalytics clients(file);
    ASSERT_TRUE(clients.isOpen());
    clients.attribution.SetDeveloperKey("SECRETKEY");
    clients.metrics.ReportEvent("level_start", {{"level", 1}, {"level_diff", std::string("easy")}});
    clients.metrics.SendBufferedEvents();
    clients.social.LogAppEvent("game_start");
  }
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // Four calls give three lines: setting the developer key writes nothing, which keeps it out of
  // the file.
  EXPECT_EQ(
      lines,
      (std::vector<std::string>{
          R"({"event":"level_start","params":{"level":1,"level_diff":"easy"},"service":"metrics"})",
          R"({"send":true,"service":"metrics"})", R"({"event":"game_start","service":"social"})"}));
}

}  // namespace
