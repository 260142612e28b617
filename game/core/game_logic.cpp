#include "game/core/game_logic.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/anim/clip_animation.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "engine/scene/scene_object.h"
#include "engine/storage/stored_settings.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/audio/audio_mixer.h"
#include "game/audio/sound_clips.h"
#include "game/core/global.h"
#include "game/core/object_names.h"
#include "game/services/global_events.h"

namespace game::core {

namespace {

constexpr int kFirstLevelScene = 1;
constexpr int kLastLevelScene = 6;
constexpr int kHintScene = 5;
constexpr float kBoosterDuration = 3.0f;    // [Units: s] double speed after a boost
constexpr float kRechargeStep = 0.0005f;    // fill fraction added per recharge step
constexpr float kRechargeInterval = 0.01f;  // [Units: s] between recharge steps

// The largest loop count whose levels can all be shown: its scene 6 is the largest 32-bit level.
constexpr int32_t kMaxLoops = (std::numeric_limits<int32_t>::max() - kLastLevelScene) / 6;

// The stored loop count, which comes from a file like any outside input: a negative count or
// one whose levels could not be shown is held to the range the game can count in.
int32_t StoredLoops(const engine::StoredSettings& settings) {
  return std::clamp(settings.GetInt("multiplyLevel", 0), 0, kMaxLoops);
}

// Shows a two-faced toggle's "on" face (child 0) or its "off" face (child 1).
void ShowFace(const engine::Ref<engine::SceneObject>& button, bool on) {
  if (!button) return;
  if (engine::Transform* face = button->transform().GetChild(0)) face->object().SetActive(on);
  if (engine::Transform* face = button->transform().GetChild(1)) face->object().SetActive(!on);
}

void SetMute(const engine::Ref<engine::AudioSource>& source, bool mute) {
  if (source) source->SetMute(mute);
}

// The audio source of the named standing sound player, or `current` when there is none.
engine::Ref<engine::AudioSource> StandingSource(engine::Engine& engine, const char* name,
                                                engine::Ref<engine::AudioSource> current) {
  if (engine::SceneObject* player = engine.FindObject(name))
    if (auto* source = player->GetComponent<engine::AudioSource>()) return source;
  return current;
}

}  // namespace

void GameLogic::Reflect(engine::TypeBuilder<GameLogic>& t) {
  t.Field("interface_losing", &GameLogic::interface_losing)
      .Field("interface_won", &GameLogic::interface_won)
      .Field("_HidenObject", &GameLogic::_HidenObject)
      .Field("HidenObject", &GameLogic::HidenObject)
      .Field("HidenObjectText", &GameLogic::HidenObjectText)
      .Field("Player", &GameLogic::Player)
      .Field("Car", &GameLogic::Car)
      .Field("prefabBar", &GameLogic::prefabBar)
      .Field("music", &GameLogic::music)
      .Field("audio", &GameLogic::audio)
      .Field("MainMenu", &GameLogic::MainMenu)
      .Field("vibro", &GameLogic::vibro)
      .Field("LightObjects", &GameLogic::LightObjects)
      .Field("b_sounds", &GameLogic::b_sounds)
      .Field("b_vibro", &GameLogic::b_vibro)
      .Field("GetItToTheCar", &GameLogic::GetItToTheCar)
      .Field("levelFake", &GameLogic::levelFake)
      .Field("ButtonBuster", &GameLogic::ButtonBuster)
      .Field("win_interactiveObjectl", &GameLogic::win_interactiveObjectl)
      .Operation("LoadAuction", &GameLogic::LoadAuction)
      .Operation("Buster", &GameLogic::Buster)
      .Operation("PlayAnimation", &GameLogic::PlayAnimation)
      .Operation("SoundEnable", &GameLogic::SoundEnable)
      .Operation("VibroEnable", &GameLogic::VibroEnable)
      .Operation("GoNextLevel", &GameLogic::GoNextLevel)
      .Operation("ResetCountObject", &GameLogic::ResetCountObject)
      .Operation("RestartLevel", &GameLogic::RestartLevel)
      .Operation("losing", &GameLogic::losing);
}

void GameLogic::OnCreate() {
  if (!Global::GameLoaded) {
    engine().log().Write("Load MainMenu");
    Global::GameLoaded = true;
  }
  Global::bar = prefabBar;
  Global::GameLogic = this;
  Global::Player = Player;
  Global::LevelLose = false;
}

void GameLogic::OnStart() {
  engine::Engine& eng = engine();
  const int scene = eng.activeSceneIndex();

  // 1. The one-time hint of scene 5.
  if (win_interactiveObjectl && !Global::ShowHind && scene == kHintScene) {
    win_interactiveObjectl->SetActive(true);
    Global::ShowHind = true;
  }
  // 2-4. Per-level flags and the car.
  Global::MultiplySpeed = 1.0f;
  Car = eng.FindObject(kCarName);
  Global::gruz = false;

  // 5. The standing sound players replace the scene-set sources.
  audio = StandingSource(eng, "AudioMixerObject", audio);
  music = StandingSource(eng, "MusicMixerObject", music);

  // 6. Stored sound setting: 1 is off.
  engine::StoredSettings& settings = eng.settings();
  const bool soundOff = settings.GetInt("sound", 0) == 1;
  SetMute(music, soundOff);
  SetMute(audio, soundOff);
  ShowFace(b_sounds, !soundOff);

  // 7. Stored vibration setting: 1 is off.
  const bool vibroOff = settings.GetInt("vibro", 0) == 1;
  ShowFace(b_vibro, !vibroOff);
  vibro = !vibroOff;
  eng.haptics().SetActive(vibro);

  // 8. Level counters: a scene number below the stored one means a new loop of the six levels.
  // The three keys are one step: a crash leaves all of them as they were or all updated.
  {
    engine::SettingsBatch batch(settings);
    int32_t loops = StoredLoops(settings);
    if (scene < settings.GetInt("level", 0)) {
      loops = std::min(loops + 1, kMaxLoops);
      settings.SetInt("multiplyLevel", loops);
    }
    settings.SetInt("level", scene);
    settings.SetInt("LevelFake", static_cast<int32_t>(scene + int64_t{6} * loops));
  }

  // 9. The level label.
  if (levelFake) {
    levelFake->text = "Level " + std::to_string(settings.GetInt("LevelFake", 0));
    levelFake->object().SetActive(true);
  }
}

void GameLogic::LoadAuction() {
  const engine::SceneObject* auction = engine().LoadPrefab("prefabs/auction");
  engine::SceneObject* canvas = engine().FindObject(kCanvasName);
  if (!auction || !canvas) return;
  engine().Clone(*auction, canvas);
}

void GameLogic::Buster() {
  engine::Image* button = ButtonBuster.get();
  if (!button) return;
  if (button->fillAmount() != 1.0f) {
    audio::AudioMixer::Play(audio::kButtonClickClip);
    return;
  }
  audio::AudioMixer::Play(audio::kSirenClip);
  Global::MultiplySpeed = 2.0f;
  button->SetFillAmount(0.0f);
  StartSequence(DisableBuster());
  StartSequence(ButtonBack());
}

engine::Sequence GameLogic::DisableBuster() {
  co_await engine::Wait(kBoosterDuration);
  Global::MultiplySpeed = 1.0f;
}

engine::Sequence GameLogic::ButtonBack() {
  while (true) {
    engine::Image* button = ButtonBuster.get();
    if (!button) co_return;
    if (button->fillAmount() < 1.0f) {
      button->SetFillAmount(button->fillAmount() + kRechargeStep);
      co_await engine::Wait(kRechargeInterval);
    } else {
      audio::AudioMixer::Play(audio::kRechargedClip);
      co_return;
    }
  }
}

void GameLogic::PlayAnimation(engine::Ref<engine::SceneObject> obj) {
  if (!obj) return;
  if (auto* animation = obj->GetComponent<engine::ClipAnimation>()) animation->Play();
}

void GameLogic::SoundEnable() {
  engine::StoredSettings& settings = engine().settings();
  if (music) {
    if (music->mute()) {
      music->SetMute(false);
      settings.SetInt("sound", 0);
    } else {
      music->SetMute(true);
      settings.SetInt("sound", 1);
    }
  }
  if (audio) audio->SetMute(!audio->mute());
}

void GameLogic::VibroEnable() {
  engine::Engine& eng = engine();
  if (vibro) {
    vibro = false;
    eng.haptics().SetActive(false);
    eng.log().Write("Set Vibro Active false");
    eng.settings().SetInt("vibro", 1);
  } else {
    vibro = true;
    eng.haptics().SetActive(true);
    eng.log().Write("Set Vibro Active true");
    eng.settings().SetInt("vibro", 0);
  }
}

void GameLogic::GoNextLevel() {
  const int scene = engine().activeSceneIndex();
  engine().LoadScene(scene == kLastLevelScene ? kFirstLevelScene : scene + 1);
}

void GameLogic::OnEnable() {
  using Quillmoor::Scripts::Utils::Delegate;
  using Quillmoor::Scripts::Utils::GlobalEvents;
  stealEnded_ = GlobalEvents<StealEnded>::Happened.Connect(
      Delegate<StealEnded>::Bind<&GameLogic::OnStealEnded>(this));
}

void GameLogic::OnDisable() {
  stealEnded_.Reset();
}

void GameLogic::OnStealEnded(StealEnded) {
  HidenObject -= 1;
  ResetCountObject();
}

void GameLogic::ResetCountObject() {
  if (HidenObjectText) HidenObjectText->text = std::to_string(HidenObject);
}

void GameLogic::RestartLevel() {
  engine().LoadScene(engine().activeSceneIndex());
}

void GameLogic::losing() {
  engine().log().Write("losing");
}

}  // namespace game::core
