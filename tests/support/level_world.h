#pragma once
// A headless engine with the media layers, recording services and every game type, for the
// level-flow, sound and prop tests. The process-wide game state (Global, the sound facade, the
// analytics facade) is put back to its start values for each world.
//
//   test::LevelWorld w;
//   w.Start();                        // or Start(buildList) for scene loads
//   w.EnterScene(3);                  // an empty scene 3 is now loaded
//   auto& logic = w.AddInactive<game::core::GameLogic>("GameLogic");
//   ... set scene fields ...
//   w.Activate(logic);                // OnCreate with the fields set, OnStart at the next frame
//   w.Frames(1);
#include <cmath>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/audio/audio_output.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/log/game_log.h"
#include "engine/log/trace.h"
#include "engine/platform/analytics_recording.h"
#include "engine/platform/haptics.h"
#include "engine/platform/seeded_random.h"
#include "engine/setup/media_module.h"
#include "engine/storage/memory_settings.h"
#include "game/audio/audio_mixer.h"
#include "game/audio/audio_play.h"
#include "game/core/global.h"
#include "game/register_types.h"
#include "game/services/my_analytics.h"
#include "game/services/services_binding.h"

namespace test {

struct LevelWorld {
  static constexpr float kFrame = 1.0f / 60.0f;

  engine::Trace trace;
  engine::RecordingGameLog log;
  engine::RecordingDiagnostics diagnostics;
  engine::MemorySettings settings;
  engine::RecordingHaptics haptics;
  engine::SeededRandom random{7};
  engine::RecordingAnalytics analytics{&trace};
  engine::NullAudioOutput audioOut{&trace};
  engine::TypeRegistry types;
  std::unique_ptr<engine::Engine> world;
  engine::MediaSubsystems media;

  LevelWorld() {
    game::core::Global::ResetStatics();
    game::audio::AudioMixer::ResetStatics();
    Quillmoor::Scripts::MyAnalytics::MyAnalytics::ResetStatics();
    engine::RegisterMediaTypes(types);
    RegisterGameTypes(types);
  }
  ~LevelWorld() {
    world.reset();
    game::core::Global::ResetStatics();
    game::audio::AudioMixer::ResetStatics();
  }

  // Creates the engine; stored settings may be filled first. Build-list entries are relative to
  // `contentDir` (absolute paths name test files).
  engine::Engine& Start(std::vector<std::string> buildList = {},
                        std::filesystem::path contentDir = BURGLAR_CONTENT_DIR) {
    engine::EngineConfig config;
    config.contentDir = std::move(contentDir);
    config.buildList = std::move(buildList);
    config.services.log = &log;
    config.services.diagnostics = &diagnostics;
    config.services.settings = &settings;
    config.services.haptics = &haptics;
    config.services.random = &random;
    config.services.trace = &trace;
    config.services.AttachAnalytics(analytics.clients());
    world = std::make_unique<engine::Engine>(std::move(config), types);
    trace.SetTime(&world->time());
    media = engine::AddMediaSubsystems(*world, &audioOut);
    Quillmoor::Scripts::Utils::ServicesBinding::Bind(*world);  // as the game binds its engine
    return *world;
  }

  // Loads an empty scene under the scene number `index`.
  void EnterScene(int index) {
    const engine::LoadResult r =
        world->LoadSceneFromText(R"({"objects": []})", "scene" + std::to_string(index), index);
    if (!r.ok) throw std::runtime_error(r.error.ToString());
  }

  engine::SceneObject& Object(const std::string& name, engine::SceneObject* parent = nullptr) {
    return world->CreateObject(name, parent);
  }

  // A component on a new inactive object: set its fields, then Activate it.
  template <class T>
  T& AddInactive(const std::string& name, engine::SceneObject* parent = nullptr) {
    engine::SceneObject& object = world->CreateObject(name, parent);
    object.SetActive(false);
    return *object.AddComponent<T>();
  }
  static void Activate(engine::Component& component) { component.object().SetActive(true); }

  // A standing sound player as the level scenes hold them ("AudioMixerObject" with music
  // false, "MusicMixerObject" with music true): an audio source and an AudioPlay with `main` set.
  // It registers with the sound facade before its first frame.
  game::audio::AudioPlay& AddSoundPlayer(const std::string& name, bool music = false) {
    engine::SceneObject& object = world->CreateObject(name);
    object.SetActive(false);
    object.AddComponent<engine::AudioSource>();
    auto& play = *object.AddComponent<game::audio::AudioPlay>();
    play.main = &play;
    play.music = music;
    object.SetActive(true);
    return play;
  }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) world->Step(kFrame);
  }
  // Whole frames of 1/60 s for `seconds` of game time.
  void Run(double seconds) { Frames(static_cast<int>(std::lround(seconds * 60.0))); }

  // Clip names of every play the audio output received, in order.
  std::vector<std::string> PlayedClips() const {
    std::vector<std::string> out;
    for (const auto& play : audioOut.plays()) out.push_back(play.clip);
    return out;
  }
  bool Logged(const std::string& line) const {
    for (const std::string& l : log.lines())
      if (l == line) return true;
    return false;
  }
  std::vector<std::string> LogLinesStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& line : log.lines())
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
  }
};

}  // namespace test
