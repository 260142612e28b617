/*
 * Runs the level controller in a scene loaded from a file, where its references and the button
 * bindings come from data and not from test code. A click goes through the button's binding to an
 * operation, and the outcome is read from the settings, the Global state, the animations and the
 * scene tree. The last test follows the level loop across a scene change and a restart.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/clip_animation.h"
#include "engine/audio/audio_source.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/audio/audio_mixer.h"
#include "game/core/game_logic.h"
#include "game/core/global.h"
#include "game/core/settings_button.h"
#include "tests/support/level_world.h"

namespace {

using game::core::GameLogic;
using game::core::Global;

// A level scene file wired as the level scenes are: the controller's references, the standing
// sound players, and buttons bound to the controller's operations.
struct SceneWorld : test::LevelWorld {
  SceneWorld() {
    // All seven entries name the same scene file, so the levels differ only in their index.
    Start(std::vector<std::string>(7, "scenes/level.json"),
          std::string(BURGLAR_TEST_DATA_DIR) + "/levelflow/content");
  }
  void Load(int scene) {
    const engine::LoadResult r = world->LoadSceneNow(scene);
    ASSERT_TRUE(r.ok) << r.error.ToString();
    // The controller fills in the label and the Global references in its first frame, so callers
    // can check them straight after Load.
    Frames(1);
  }
  engine::SceneObject& Find(const std::string& path) const {
    engine::SceneObject* o = world->FindObject(path);
    // A wrong path stops the test with the path in the message, where a null object would crash
    // without saying which one was missing.
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
  }
  void Click(const std::string& path) {
    ASSERT_TRUE(Find(path).GetComponent<engine::Button>()->Click()) << path;
  }
  // Looked up again on each call, because a scene change replaces the controller and a kept
  // reference would dangle.
  GameLogic& Logic() const { return *Find("GameLogic").GetComponent<GameLogic>(); }
  std::string Label() const { return Find("Canvas/LevelLabel").GetComponent<engine::Text>()->text; }
};

TEST(LevelScene, ControllerStartsFromItsSceneFile) {
  SceneWorld w;
  w.Load(3);
  GameLogic& logic = w.Logic();
  EXPECT_EQ(w.Label(), "Level 3");
  EXPECT_TRUE(w.Find("Canvas/LevelLabel").activeSelf());
  EXPECT_EQ(logic.Car.get(), &w.Find("Car_01"));
  EXPECT_EQ(Global::Player.get(), &w.Find("Player"));
  // Must be an ASSERT, since the next line dereferences the reference.
  ASSERT_TRUE(Global::bar);
  EXPECT_EQ(Global::bar->name(), "Bar");
  EXPECT_EQ(game::audio::AudioMixer::audio.get(), &w.Find("AudioMixerObject"));
  EXPECT_EQ(game::audio::AudioMixer::music.get(), &w.Find("MusicMixerObject"));
  EXPECT_EQ(logic.audio.get(), w.Find("AudioMixerObject").GetComponent<engine::AudioSource>());
}

TEST(LevelScene, ButtonsCallTheBoundOperations) {
  SceneWorld w;
  w.Load(2);
  GameLogic& logic = w.Logic();

  w.Click("Canvas/SoundButton");
  EXPECT_EQ(w.settings.GetInt("sound"), 1);
  EXPECT_TRUE(logic.music->mute());
  w.Click("Canvas/VibroButton");
  EXPECT_EQ(w.settings.GetInt("vibro"), 1);
  EXPECT_FALSE(w.haptics.isActive());

  // The booster doubles the speed only at full charge, so the scene file has to supply a full
  // image.
  w.Click("Canvas/Booster");
  EXPECT_EQ(Global::MultiplySpeed, 2.0f);

  w.Click("Canvas/Door");
  EXPECT_EQ(w.Find("Canvas/Door").GetComponent<engine::ClipAnimation>()->playingClip(), "swing");

  w.Click("Canvas/Settings");
  EXPECT_EQ(w.Find("Canvas/Settings").GetComponent<engine::ClipAnimation>()->playingClip(),
            "slide_in");
  EXPECT_TRUE(w.Find("Canvas/Settings").GetComponent<game::core::SettingsButton>()->show);

  w.Click("Canvas/Auction");
  // The auction is an instance placed under the canvas, hence the "(Clone)" in its name, and its
  // content is checked through the "Lots" child.
  engine::Transform* auction = w.Find("Canvas").transform().Find("AuctionScreen(Clone)");
  ASSERT_NE(auction, nullptr);
  EXPECT_NE(auction->Find("Lots"), nullptr);
  EXPECT_EQ(w.world->activeSceneIndex(), 2);  // the auction is laid over the level
}

TEST(LevelScene, NextAndRestartButtonsMoveThroughTheLoop) {
  SceneWorld w;
  w.Load(6);
  w.Click("Canvas/Next");
  // One frame carries out the load and the next lets the new controller start, which the label
  // check needs. Scene 1 after scene 6 counts a loop, so it shows 1 + 6 * 1 = 7.
  w.Frames(2);
  EXPECT_EQ(w.world->activeSceneIndex(), 1);
  EXPECT_EQ(w.Label(), "Level 7");

  w.Click("Canvas/Restart");
  w.Frames(2);
  EXPECT_EQ(w.world->activeSceneIndex(), 1);
  // The store already holds level 1, so reloading scene 1 adds no loop and the label stays at 7.
  EXPECT_EQ(w.Label(), "Level 7");
  EXPECT_EQ(w.settings.GetInt("multiplyLevel"), 1);
  // Exactly one line shows that the restart reported its progress and the earlier click on Next
  // did not.
  EXPECT_EQ(w.LogLinesStartingWith("LEVEL PROGRESS").size(), 1u);
}

}  // namespace
