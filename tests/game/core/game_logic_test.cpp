/*
 * Tests the level controller in scenes assembled by hand: its start, the stored counters and
 * switches, the toggles, the speed booster and the loot label. MakeLevel builds the scene objects,
 * hands them to an inactive GameLogic and then activates it, so that its start finds the
 * references set. Results are read from the settings store, from the static Global state and from
 * the scene objects. The shown level is the scene number plus six for each finished loop, and a
 * loop is counted when the store holds level 6 and scene 1 starts.
 */
#include "game/core/game_logic.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/core/global.h"
#include "tests/support/level_world.h"

namespace {

using game::core::GameLogic;
using game::core::Global;

// The pieces of a level scene that the controller touches.
struct Level {
  // These are borrowed pointers into the scene, so a Level must not outlive the world it was built
  // in. The loop tests build a new one after each EnterScene.
  GameLogic* logic = nullptr;
  engine::SceneObject* soundButton = nullptr;
  engine::SceneObject* vibroButton = nullptr;
  engine::Text* label = nullptr;
  engine::Image* booster = nullptr;
  game::audio::AudioPlay* effects = nullptr;
  game::audio::AudioPlay* music = nullptr;
  engine::SceneObject* hint = nullptr;

  // Child 0 is the "On" face and child 1 the "Off" face, an order fixed by Toggle.
  bool FaceOn(engine::SceneObject* button) const {
    return button->transform().GetChild(0)->object().activeSelf();
  }
  bool FaceOff(engine::SceneObject* button) const {
    return button->transform().GetChild(1)->object().activeSelf();
  }
};

engine::SceneObject& Toggle(test::LevelWorld& w, const std::string& name) {
  engine::SceneObject& button = w.Object(name);
  // "On" has to be created first, because the faces are looked up by child index and not by name.
  w.Object("On", &button);
  w.Object("Off", &button);
  return button;
}

// Builds the controller and its scene objects in the loaded scene, activates the controller and
// runs its first frame.
Level MakeLevel(test::LevelWorld& w, bool runFirstFrame = true) {
  Level l;
  l.effects = &w.AddSoundPlayer("AudioMixerObject");
  l.music = &w.AddSoundPlayer("MusicMixerObject", true);
  l.soundButton = &Toggle(w, "SoundButton");
  l.vibroButton = &Toggle(w, "VibroButton");
  engine::SceneObject& labelObject = w.Object("LevelLabel");
  l.label = labelObject.AddComponent<engine::Text>();
  // The label starts hidden so that a test finding it active proves the controller showed it. The
  // hint below starts hidden for the same reason.
  labelObject.SetActive(false);
  engine::SceneObject& boosterObject = w.Object("Booster");
  l.booster = boosterObject.AddComponent<engine::Image>();
  // The booster begins fully charged, so a test can fire it at once or lower the charge itself.
  l.booster->SetFillAmount(1.0f);
  l.hint = &w.Object("Hint");
  l.hint->SetActive(false);

  // The controller stays inactive while its references are filled in. Activated earlier, it would
  // start with them empty.
  GameLogic& logic = w.AddInactive<GameLogic>("GameLogic");
  logic.b_sounds = l.soundButton;
  logic.b_vibro = l.vibroButton;
  logic.levelFake = l.label;
  logic.ButtonBuster = l.booster;
  logic.win_interactiveObjectl = l.hint;
  logic.Player = &w.Object("Player");
  logic.prefabBar = &w.Object("Bar");
  l.logic = &logic;
  test::LevelWorld::Activate(logic);
  // Passing false lets a test look at the state between activation and the first frame.
  if (runFirstFrame) w.Frames(1);
  return l;
}

// The field order matters, since the tests write expected values as {level, multiplyLevel,
// levelFake}.
struct Counters {
  int32_t level, multiplyLevel, levelFake;
  friend bool operator==(const Counters&, const Counters&) = default;
};
Counters Stored(const test::LevelWorld& w) {
  return {w.settings.GetInt("level"), w.settings.GetInt("multiplyLevel"),
          w.settings.GetInt("LevelFake")};
}

TEST(GameLogicStart, FirstRunCountsLevelOneAndPublishesTheLevel) {
  test::LevelWorld w;
  w.Start();
  w.EnterScene(1);
  Level l = MakeLevel(w);

  // With no finished loop, scene 1 shows level 1 + 6 * 0 = 1.
  EXPECT_EQ(Stored(w), (Counters{1, 0, 1}));
  EXPECT_EQ(l.label->text, "Level 1");
  EXPECT_TRUE(l.label->object().activeSelf());
  EXPECT_EQ(Global::GameLogic.get(), l.logic);
  EXPECT_EQ(Global::Player, l.logic->Player);
  EXPECT_EQ(Global::bar, l.logic->prefabBar);
  EXPECT_TRUE(Global::GameLoaded);
  EXPECT_EQ(l.logic->Car.get(), nullptr);  // no "Car_01" in this scene
  // The standing players' sources replace the scene-set ones.
  EXPECT_EQ(l.logic->audio.get(), l.effects->object().GetComponent<engine::AudioSource>());
  EXPECT_EQ(l.logic->music.get(), l.music->object().GetComponent<engine::AudioSource>());
  // Sound and vibration are on for a new player.
  EXPECT_TRUE(l.FaceOn(l.soundButton));
  EXPECT_FALSE(l.FaceOff(l.soundButton));
  EXPECT_TRUE(l.logic->vibro);
  EXPECT_TRUE(w.haptics.isActive());
  EXPECT_EQ(w.LogLinesStartingWith("Load MainMenu").size(), 1u);
}

TEST(GameLogicStart, ResetsTheLevelFlagsOfThePreviousLevel) {
  test::LevelWorld w;
  w.Start();
  Global::gruz = true;
  Global::MultiplySpeed = 2.0f;
  Global::LevelLose = true;
  Global::voryet = true;  // kept across levels
  w.EnterScene(2);
  // No frame has run yet, so LevelLose must already be cleared by activation. The other resets are
  // checked after the frame.
  MakeLevel(w, false);
  EXPECT_FALSE(Global::LevelLose);  // on creation
  w.Frames(1);
  EXPECT_FALSE(Global::gruz);
  EXPECT_EQ(Global::MultiplySpeed, 1.0f);
  EXPECT_TRUE(Global::voryet);
}

TEST(GameLogicStart, LoopsOfSixScenesKeepCountingTheShownLevel) {
  test::LevelWorld w;
  w.Start();
  std::vector<int32_t> shown;
  for (int loop = 0; loop < 3; ++loop) {
    for (int scene = 1; scene <= 6; ++scene) {
      w.EnterScene(scene);
      Level l = MakeLevel(w);
      shown.push_back(w.settings.GetInt("LevelFake"));
      EXPECT_EQ(l.label->text, "Level " + std::to_string(shown.back()));
    }
  }
  for (int i = 0; i < 18; ++i) EXPECT_EQ(shown[i], i + 1) << "level " << i;
  // Two changes from scene 6 to scene 1 happen in 18 scenes, so the last shown level is 6 + 6 * 2
  // = 18.
  EXPECT_EQ(Stored(w), (Counters{6, 2, 18}));
  // Only the first controller of the run logs the menu load.
  EXPECT_EQ(w.LogLinesStartingWith("Load MainMenu").size(), 1u);
}

TEST(GameLogicStart, ResumedStoreContinuesItsLoop) {
  test::LevelWorld w;
  // The stored level equals the scene being entered, so no new loop is counted and the shown level
  // is 4 + 6 * 2 = 16.
  w.settings.SetInt("level", 4);
  w.settings.SetInt("multiplyLevel", 2);
  w.Start();
  w.EnterScene(4);
  MakeLevel(w);
  EXPECT_EQ(Stored(w), (Counters{4, 2, 16}));
}

// Stored counters come from a file: whatever they hold, the shown level is a positive number
// that neither wraps nor overflows (the sanitizer build catches the overflow itself).
TEST(GameLogicStart, StoredCountersOutOfRangeNeverShowANegativeOrWrappedLevel) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  // The largest loop count whose scene 6 still fits: (2147483647 - 6) / 6 = 357913940, which gives
  // 6 + 6 * 357913940 = 2147483646. One loop more would overflow.
  constexpr int32_t kMaxLoops = (kMax - 6) / 6;
  // Without a new loop the stored count is left as it is and only the shown level is limited:
  // 400000000 stays stored, while -5 counts as 0 and scene 2 shows 2. When a new loop starts, the
  // limited count is written back: 400000000 becomes kMaxLoops, and the int32 minimum counts as 0
  // and becomes 1, which shows 1 + 6 = 7.
  struct Case {
    int32_t storedLevel, storedLoops, scene;
    Counters expected;
  } cases[] = {
      {4, 400000000, 4, {4, 400000000, 4 + 6 * kMaxLoops}},
      {6, 400000000, 1, {1, kMaxLoops, 1 + 6 * kMaxLoops}},
      {6, kMax, 1, {1, kMaxLoops, 1 + 6 * kMaxLoops}},
      {6, kMaxLoops - 1, 1, {1, kMaxLoops, 1 + 6 * kMaxLoops}},
      {3, kMax, 3, {3, kMax, 3 + 6 * kMaxLoops}},
      {2, -5, 2, {2, -5, 2}},
      {6, std::numeric_limits<int32_t>::min(), 1, {1, 1, 7}},
  };
  for (const Case& c : cases) {
    test::LevelWorld w;
    w.settings.SetInt("level", c.storedLevel);
    w.settings.SetInt("multiplyLevel", c.storedLoops);
    w.Start();
    w.EnterScene(c.scene);
    Level l = MakeLevel(w);
    const std::string what = "stored loops " + std::to_string(c.storedLoops);
    EXPECT_EQ(Stored(w), c.expected) << what;
    EXPECT_GT(w.settings.GetInt("LevelFake"), 0) << what;
    EXPECT_EQ(l.label->text, "Level " + std::to_string(c.expected.levelFake)) << what;
  }
}

TEST(GameLogicStart, StoredOffSettingsShowOffFacesAndMute) {
  test::LevelWorld w;
  // The stored switches are inverted: 1 means off and 0 means on. They are set before Start so
  // that the controller finds them.
  w.settings.SetInt("sound", 1);
  w.settings.SetInt("vibro", 1);
  w.Start();
  w.EnterScene(1);
  Level l = MakeLevel(w);
  EXPECT_FALSE(l.FaceOn(l.soundButton));
  EXPECT_TRUE(l.FaceOff(l.soundButton));
  EXPECT_FALSE(l.FaceOn(l.vibroButton));
  EXPECT_TRUE(l.FaceOff(l.vibroButton));
  EXPECT_TRUE(l.logic->music->mute());
  EXPECT_TRUE(l.logic->audio->mute());
  EXPECT_FALSE(l.logic->vibro);
  EXPECT_FALSE(w.haptics.isActive());
}

TEST(GameLogicStart, SceneFiveHintShowsOncePerRun) {
  test::LevelWorld w;
  w.Start();
  struct Visit {
    int scene;
    bool hintShown;
  };
  // The second visit to scene 5 is the point of this list. MakeLevel builds a hidden hint each
  // time, so what suppresses it there is state that outlasts the scene, Global::ShowHind.
  const Visit visits[] = {{4, false}, {5, true}, {6, false}, {5, false}};
  for (const Visit& v : visits) {
    w.EnterScene(v.scene);
    Level l = MakeLevel(w);
    EXPECT_EQ(l.hint->activeSelf(), v.hintShown) << "scene " << v.scene;
  }
  EXPECT_TRUE(Global::ShowHind);
}

TEST(GameLogicToggles, VibroStoredOffTurnsOnAtFirstPressWithoutSwitchingFaces) {
  test::LevelWorld w;
  w.settings.SetInt("vibro", 1);
  w.Start();
  w.EnterScene(1);
  Level l = MakeLevel(w);

  l.logic->VibroEnable();
  EXPECT_TRUE(l.logic->vibro);
  EXPECT_TRUE(w.haptics.isActive());
  // The default of -1 tells a stored 0 from a missing key, which a default of 0 would hide.
  EXPECT_EQ(w.settings.GetInt("vibro", -1), 0);
  EXPECT_TRUE(w.Logged("Set Vibro Active true"));
  EXPECT_TRUE(l.FaceOff(l.vibroButton));  // the faces stay as the level start set them
  EXPECT_FALSE(l.FaceOn(l.vibroButton));

  // The second press proves that the toggle follows the current state and writes the inverted
  // value, 1 for off.
  l.logic->VibroEnable();
  EXPECT_FALSE(l.logic->vibro);
  EXPECT_FALSE(w.haptics.isActive());
  EXPECT_EQ(w.settings.GetInt("vibro"), 1);
  EXPECT_TRUE(w.Logged("Set Vibro Active false"));
}

TEST(GameLogicToggles, SoundToggleMutesBothSourcesAndStoresTheChoice) {
  test::LevelWorld w;
  w.Start();
  w.EnterScene(1);
  Level l = MakeLevel(w);

  l.logic->SoundEnable();
  EXPECT_TRUE(l.logic->music->mute());
  EXPECT_TRUE(l.logic->audio->mute());
  EXPECT_EQ(w.settings.GetInt("sound"), 1);
  EXPECT_TRUE(l.FaceOn(l.soundButton));  // faces unchanged

  l.logic->SoundEnable();
  EXPECT_FALSE(l.logic->music->mute());
  EXPECT_FALSE(l.logic->audio->mute());
  // Again -1 as the default, so that "on" is shown to be really written as 0 and not just absent.
  EXPECT_EQ(w.settings.GetInt("sound", -1), 0);
}

TEST(GameLogicToggles, SoundToggleWithoutMusicSourceStoresNothing) {
  test::LevelWorld w;
  w.Start();
  w.EnterScene(1);
  Level l = MakeLevel(w);
  // With the music reference empty, the effects source is still muted but the choice is not saved.
  // The missing key also shows that the level start writes no "sound" value of its own.
  l.logic->music.Reset();
  l.logic->SoundEnable();
  EXPECT_TRUE(l.logic->audio->mute());
  EXPECT_FALSE(w.settings.HasKey("sound"));
}

TEST(GameLogicBooster, BelowFullChargeOnlyClicks) {
  test::LevelWorld w;
  w.Start();
  w.EnterScene(1);
  Level l = MakeLevel(w);
  // This is one recharge step of 0.0005 below full, so even the last step before full must not
  // fire the booster.
  l.booster->SetFillAmount(0.9995f);
  l.logic->Buster();
  EXPECT_EQ(w.PlayedClips(), std::vector<std::string>{"ui_menu_button_click_05"});
  EXPECT_EQ(Global::MultiplySpeed, 1.0f);
  EXPECT_FLOAT_EQ(l.booster->fillAmount(), 0.9995f);
}

TEST(GameLogicBooster, FullChargeDoublesSpeedForThreeSecondsThenRecharges) {
  test::LevelWorld w;
  w.Start();
  w.EnterScene(1);
  Level l = MakeLevel(w);
  l.logic->Buster();
  EXPECT_EQ(w.PlayedClips(), std::vector<std::string>{"comedy_siren_whistle_fun_up_03"});
  EXPECT_EQ(Global::MultiplySpeed, 2.0f);
  // Firing empties the booster and the first step of 0.0005 follows within the same call, so the
  // fill is never seen at 0 here.
  EXPECT_FLOAT_EQ(l.booster->fillAmount(), 0.0005f);  // the first recharge step runs at once

  // A second press while recharging only clicks.
  l.logic->Buster();
  EXPECT_EQ(w.PlayedClips().back(), "ui_menu_button_click_05");

  // At 60 frames a second this is 174 frames, and the 0.2 s below adds 12. The boost of 3 s, or
  // 180 frames, must end between the two checks.
  w.Run(2.9);
  EXPECT_EQ(Global::MultiplySpeed, 2.0f);
  w.Run(0.2);
  EXPECT_EQ(Global::MultiplySpeed, 1.0f);

  // One recharge step per frame at 60 frames a second: about 2000 steps to full, then the
  // reload clip.
  int frames = 186;  // ran above
  // Steps of 0.0005 need 1 / 0.0005 = 2000 frames to fill. The tolerance of 3 below allows for
  // rounding in the repeated float additions, and the limit of 3000 ends the loop if the clip
  // never plays.
  while (w.PlayedClips().back() != "gun_rifle_sniper_load_bullet_02" && frames < 3000) {
    w.Frames(1);
    ++frames;
  }
  EXPECT_NEAR(frames, 2000, 3);
  EXPECT_EQ(l.booster->fillAmount(), 1.0f);
  // Counting the plays before another 60 frames would reveal a recharge that keeps running and
  // repeats its clip.
  const std::size_t plays = w.PlayedClips().size();
  w.Run(1.0);
  EXPECT_EQ(w.PlayedClips().size(), plays);  // the recharge ended with its clip
  l.logic->Buster();
  EXPECT_EQ(Global::MultiplySpeed, 2.0f);
}

TEST(GameLogicLabels, ResetCountObjectWritesTheLootLeft) {
  test::LevelWorld w;
  w.Start();
  w.EnterScene(1);
  Level l = MakeLevel(w);
  engine::SceneObject& count = w.Object("Count");
  l.logic->HidenObjectText = count.AddComponent<engine::Text>();
  // HidenObject is the loot still left, and ResetCountObject writes it to the label as a plain
  // number.
  l.logic->HidenObject = 7;
  l.logic->ResetCountObject();
  EXPECT_EQ(l.logic->HidenObjectText->text, "7");
  l.logic->losing();
  EXPECT_TRUE(w.Logged("losing"));
}

}  // namespace
