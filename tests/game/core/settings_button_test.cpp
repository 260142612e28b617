/*
 * Checks a settings button that flips a panel flag on each press and plays the clip for the new
 * state. MakeButton builds the button beside a clip animation; the tests press it with
 * ShowSettings and read its show flag and the playing clip, first with both clips, then with none
 * or one.
 */
#include "game/core/settings_button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/clip_animation.h"
#include "tests/support/level_world.h"

namespace {

using game::core::SettingsButton;

// A settings button whose animation holds the named clips (one second each, no keys).
SettingsButton& MakeButton(test::LevelWorld& w, const std::vector<std::string>& clips) {
  engine::SceneObject& object = w.Object("Settings");
  auto* animation = object.AddComponent<engine::ClipAnimation>();
  for (const std::string& name : clips) {
    engine::AnimationClip clip;
    clip.name = name;
    clip.length = 1.0f;
    animation->AddClip(clip);
  }
  auto& button = *object.AddComponent<SettingsButton>();
  // The clips are in place before the button is added, and after this one frame animlist holds
  // their names in that order.
  w.Frames(1);
  return button;
}

TEST(SettingsButton, SlidesInWithTheFirstClipAndOutWithTheSecond) {
  test::LevelWorld w;
  w.Start();
  SettingsButton& button = MakeButton(w, {"SlideIn", "SlideOut"});
  auto* animation = button.object().GetComponent<engine::ClipAnimation>();
  EXPECT_EQ(button.animlist, (std::vector<std::string>{"SlideIn", "SlideOut"}));

  button.ShowSettings();
  EXPECT_TRUE(button.show);
  EXPECT_EQ(animation->playingClip(), "SlideIn");
  button.ShowSettings();
  EXPECT_FALSE(button.show);
  EXPECT_EQ(animation->playingClip(), "SlideOut");
  EXPECT_EQ(w.LogLinesStartingWith("Show settings").size(), 2u);
}

TEST(SettingsButton, MissingClipsPlayNothing) {
  for (std::size_t clips : {0u, 1u}) {
    test::LevelWorld w;
    w.Start();
    std::vector<std::string> names = {"SlideIn"};
    names.resize(clips);
    SettingsButton& button = MakeButton(w, names);
    auto* animation = button.object().GetComponent<engine::ClipAnimation>();
    button.ShowSettings();
    EXPECT_TRUE(button.show);
    EXPECT_EQ(animation->playingClip(), clips ? "SlideIn" : "");
    // No frame has run since the first press, so SlideIn would still count as playing; after the
    // stop, an empty clip name shows that the second press started nothing.
    animation->Stop();
    button.ShowSettings();  // no second clip: the panel state still flips
    EXPECT_FALSE(button.show);
    EXPECT_EQ(animation->playingClip(), "");
  }
}

}  // namespace
