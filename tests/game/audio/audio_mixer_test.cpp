/*
 * Exercises the static play calls of AudioMixer in a small world that holds one effects player and
 * one music player. A successful Play leaves a new AudioPlay object, a clone, beside the standing
 * effects player, and the tests read the clone's source for clip, volume, pitch, loop and mute.
 * The facade reaches the standing players through AudioMixer::audio and AudioMixer::music, so the
 * fixture runs one frame after adding them to let them register. Later tests step frames to follow
 * how long a clone lives, and check the music calls, which use the effects player's own source.
 */
#include "game/audio/audio_mixer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "game/audio/audio_play.h"
#include "tests/support/level_world.h"

namespace {

using game::audio::AudioMixer;
using game::audio::AudioPlay;

const std::string kShort = "ui_menu_button_click_05";  // 0.06 s
const std::string kLong = "car_goOn";                  // 0.9 s

// Both pointers are borrowed from the world. No test on this fixture destroys the two standing
// players, so the pointers hold for the whole test.
struct MixerWorld : test::LevelWorld {
  AudioPlay* effects = nullptr;
  AudioPlay* music = nullptr;

  MixerWorld() {
    Start();
    effects = &AddSoundPlayer("AudioMixerObject");
    music = &AddSoundPlayer("MusicMixerObject", true);
    Frames(1);  // registration
  }
  // The clones started from the standing effects player, oldest first.
  std::vector<AudioPlay*> Clones() const {
    // Whatever is neither of the two standing players counts as a clone. Tests rely on the order:
    // front is the oldest play, back() the newest.
    std::vector<AudioPlay*> out;
    for (AudioPlay* p : world->FindAll<AudioPlay>())
      if (p != effects && p != music) out.push_back(p);
    return out;
  }
  // Dereferences without a check, so the object of the given player must carry an AudioSource.
  engine::AudioSource& SourceOf(AudioPlay* p) const {
    return *p->object().GetComponent<engine::AudioSource>();
  }
};

TEST(SoundPlayers, StandingPlayersRegisterAndClonesDoNot) {
  MixerWorld w;
  EXPECT_EQ(AudioMixer::audio.get(), &w.effects->object());
  EXPECT_EQ(AudioMixer::music.get(), &w.music->object());
  AudioMixer::Play(kLong);
  // The frame gives the clone its chance to register. If it did, AudioMixer::audio would no longer
  // point at the effects player in the check below.
  w.Frames(1);
  ASSERT_EQ(w.Clones().size(), 1u);
  EXPECT_FALSE(w.Clones()[0]->main);
  EXPECT_EQ(AudioMixer::audio.get(), &w.effects->object());
  EXPECT_EQ(w.effects->coutPlays, 1);
}

TEST(SoundFacade, EveryOverloadPlaysOneCloneWithItsOptions) {
  struct Case {
    const char* call;
    std::function<void()> play;
    std::string clip;
    float volume;  // of the clone's source
    bool randomPitch;
    int32_t priority;
  };
  const std::vector<std::string> one = {kLong};
  // Requested volumes of 0 and -2 leave the clone at 1.0, while 0.5 and 0.25 are taken as given,
  // so a zero volume is no way to silence a play. Priority is 0 unless the call passes one, as the
  // 9 does here.
  const Case cases[] = {
      {"name", [] { AudioMixer::Play(kLong); }, kLong, 1.0f, false, 0},
      {"name, rnd", [] { AudioMixer::Play(kLong, true); }, kLong, 1.0f, true, 0},
      {"names, rnd", [&] { AudioMixer::Play(one, true); }, kLong, 1.0f, true, 0},
      {"name, rnd, volume", [] { AudioMixer::Play(kLong, false, 0.5f); }, kLong, 0.5f, false, 0},
      {"name, volume", [] { AudioMixer::Play(kLong, 0.5f); }, kLong, 0.5f, false, 0},
      {"name, volume 0", [] { AudioMixer::Play(kLong, 0.0f); }, kLong, 1.0f, false, 0},
      {"name, volume < 0", [] { AudioMixer::Play(kLong, -2.0f); }, kLong, 1.0f, false, 0},
      {"name, volume, priority", [] { AudioMixer::Play(kLong, 0.25f, 9); }, kLong, 0.25f, false, 9},
      {"names, volume", [&] { AudioMixer::Play(one, 0.5f); }, kLong, 0.5f, false, 0},
  };
  for (const Case& c : cases) {
    // A new world for each case keeps the expected counts at exactly one clone and one counted
    // play.
    MixerWorld w;
    // Fixes the base pitch, because the cases without random pitch compare the clone's pitch with
    // exactly 1 and the end of the loop checks that this value is unchanged.
    w.effects->Pitch = 1.0f;
    c.play();
    const auto clones = w.Clones();
    ASSERT_EQ(clones.size(), 1u) << c.call;
    AudioPlay* clone = clones[0];
    engine::AudioSource& source = w.SourceOf(clone);
    EXPECT_TRUE(source.isPlaying()) << c.call;  // already playing when Play returns
    ASSERT_TRUE(source.clip()) << c.call;
    EXPECT_EQ(source.clip()->name, c.clip) << c.call;
    EXPECT_FLOAT_EQ(source.volume(), c.volume) << c.call;
    EXPECT_EQ(clone->priority, c.priority) << c.call;
    if (c.randomPitch) {
      EXPECT_GE(source.pitch(), 1.0f) << c.call;
      EXPECT_LE(source.pitch(), 1.5f) << c.call;
    } else {
      EXPECT_EQ(source.pitch(), 1.0f) << c.call;
    }
    EXPECT_FALSE(source.loop()) << c.call;
    EXPECT_TRUE(clone->startplay) << c.call;
    EXPECT_EQ(clone->object().transform().parent(), nullptr) << c.call;
    // The options of one call do not leak into the next.
    EXPECT_FALSE(w.effects->rndPitch) << c.call;
    EXPECT_EQ(w.effects->Pitch, 1.0f) << c.call;
    EXPECT_EQ(w.effects->coutPlays, 1) << c.call;
  }
}

TEST(SoundFacade, RandomPitchStaysBetweenOneAndOneAndAHalfAndDoesNotLeak) {
  MixerWorld w;
  bool aboveOne = false;
  for (int i = 0; i < 40; ++i) {
    AudioMixer::Play(kShort, true);
    // No frame runs inside this loop, so no earlier clone has been removed and back() is the one
    // just started.
    const float pitch = w.SourceOf(w.Clones().back()).pitch();
    EXPECT_GE(pitch, 1.0f);
    EXPECT_LE(pitch, 1.5f);
    // The bounds above would also accept a pitch stuck at 1. If draws are uniform from 1 to 1.5,
    // one in ten lands at or below 1.05, so forty in a row doing so is practically impossible.
    aboveOne = aboveOne || pitch > 1.05f;
  }
  EXPECT_TRUE(aboveOne);
  AudioMixer::Play(kShort);
  EXPECT_EQ(w.SourceOf(w.Clones().back()).pitch(), 1.0f);
}

TEST(SoundFacade, ArrayOverloadsPickEveryNameAndIgnoreAnEmptyArray) {
  MixerWorld w;
  const std::vector<std::string> names = {"Coins (20)", "Coins (21)", "Car Door (4)"};
  std::vector<int> seen(names.size(), 0);
  for (int i = 0; i < 60; ++i) {
    // The type of the second argument picks the overload: a float is a volume, a bool is random
    // pitch. Alternating gives each overload 30 of the 60 plays.
    if (i % 2)
      AudioMixer::Play(names, 0.5f);
    else
      AudioMixer::Play(names, false);
    const std::string clip = w.SourceOf(w.Clones().back()).clip()->name;
    for (std::size_t n = 0; n < names.size(); ++n) seen[n] += clip == names[n];
  }
  // An even draw gives about 20 plays per name, so asking for more than 5 leaves wide room for
  // chance.
  for (std::size_t n = 0; n < names.size(); ++n) EXPECT_GT(seen[n], 5) << names[n];

  const std::size_t before = w.Clones().size();
  // An empty array must return before it starts a clone, and must not leave rndPitch switched on
  // for the next call.
  AudioMixer::Play(std::vector<std::string>{}, true);
  AudioMixer::Play(std::vector<std::string>{}, 0.5f);
  EXPECT_EQ(w.Clones().size(), before);
  EXPECT_FALSE(w.effects->rndPitch);
}

TEST(SoundFacade, WithoutAStandingPlayerNothingPlays) {
  test::LevelWorld w;
  w.Start();
  AudioMixer::Play(kShort);  // nothing registered yet
  AudioMixer::StopMusic();
  AudioMixer::PlayMusic(kShort, true);
  EXPECT_TRUE(w.audioOut.plays().empty());

  AudioPlay& player = w.AddSoundPlayer("AudioMixerObject");
  w.Frames(1);
  // The facade's reference is static and outlives the scene object, so the calls below must notice
  // that the object is gone instead of playing from it.
  w.world->Destroy(player.object());
  w.Frames(1);
  AudioMixer::Play(kShort);  // registered player gone with its scene
  AudioMixer::Play(kShort, 0.5f, 3);
  AudioMixer::Play(std::vector<std::string>{kShort}, true);
  EXPECT_TRUE(w.audioOut.plays().empty());
  EXPECT_TRUE(w.world->FindAll<AudioPlay>().empty());
}

TEST(SoundClones, CloneIsDestroyedInTheFirstFrameAfterItsClipEnds) {
  MixerWorld w;
  AudioMixer::Play(kShort);
  AudioMixer::Play(kShort);  // two plays in one frame overlap
  ASSERT_EQ(w.Clones().size(), 2u);
  // A Ref turns false once its object is destroyed, so the test can ask about the clone after its
  // end, which a raw pointer would not allow.
  engine::Ref<engine::SceneObject> clone = &w.Clones()[0]->object();
  EXPECT_NE(clone, w.Clones()[1]->object());
  EXPECT_EQ(w.audioOut.plays().size(), 2u);

  int frames = 0;
  // 0.06 s at 60 frames a second is 3.6 frames, so the source is first seen stopped after the
  // fourth. The clone goes one frame later. The limit of 100 keeps a clip that never stops from
  // hanging the test.
  while (w.SourceOf(clone->GetComponent<AudioPlay>()).isPlaying() && frames < 100) {
    w.Frames(1);
    ++frames;
  }
  EXPECT_EQ(frames, 4);  // 0.06 s at 1/60 s a frame
  EXPECT_TRUE(clone);    // stopped in this frame's audio phase: still here
  w.Frames(1);
  EXPECT_FALSE(clone);
  EXPECT_TRUE(w.Clones().empty());
  EXPECT_TRUE(w.effects->object().activeSelf());  // the standing player stays
}

TEST(SoundClones, MissingClipGoesAwayAtTheNextFrame) {
  MixerWorld w;
  AudioMixer::Play("no_such_clip");
  AudioMixer::Play("../prefabs/auction");
  // An unknown name still makes a clone, only without a clip, and the next frame clears it away.
  ASSERT_EQ(w.Clones().size(), 2u);
  EXPECT_FALSE(w.SourceOf(w.Clones()[0]).clip());
  w.Frames(1);
  EXPECT_TRUE(w.Clones().empty());
}

TEST(SoundClones, MuteAndSwitchAreCopiedAtThePlay) {
  MixerWorld w;
  AudioMixer::Play(kLong);
  AudioPlay* before = w.Clones()[0];
  // A clone takes the mute state of the standing source when it starts, so this change reaches the
  // second play but not the one already running.
  w.SourceOf(w.effects).SetMute(true);  // sound switched off
  AudioMixer::Play(kLong);
  AudioPlay* after = w.Clones()[1];
  EXPECT_FALSE(w.SourceOf(before).mute());  // plays to its end
  EXPECT_TRUE(w.SourceOf(after).mute());
  EXPECT_TRUE(w.audioOut.plays()[1].settings.mute);

  w.SourceOf(w.effects).SetMute(false);
  w.effects->set = AudioPlay::value::off;
  AudioMixer::Play(kLong, 0.5f);
  // The switch wins over the requested volume: 0.5 was asked for, yet the clone is silent.
  EXPECT_EQ(w.SourceOf(w.Clones()[2]).volume(), 0.0f);
}

TEST(SoundClones, LoopingCloneLivesOn) {
  MixerWorld w;
  w.effects->loop = true;
  AudioMixer::Play(kShort);
  AudioPlay* clone = w.Clones()[0];
  // One-shot clones show startplay true. A looping clone leaves it false and is not removed when
  // its clip length has passed.
  EXPECT_FALSE(clone->startplay);
  // Two seconds is more than thirty lengths of the 0.06 s clip, ample time for a wrong removal to
  // show.
  w.Run(2.0);
  ASSERT_EQ(w.Clones().size(), 1u);
  EXPECT_TRUE(w.SourceOf(w.Clones()[0]).isPlaying());
}

TEST(SoundFacade, MusicPlaysOnTheStandingPlayerWithoutTouchingLaterPlays) {
  MixerWorld w;
  AudioMixer::PlayMusic("theme_loop", true);
  // PlayMusic plays on the effects player's source, not on that of the separate music player, and
  // makes no clone.
  engine::AudioSource& own = w.SourceOf(w.effects);
  ASSERT_TRUE(own.clip());
  EXPECT_EQ(own.clip()->name, "theme_loop");
  EXPECT_TRUE(own.loop());
  EXPECT_EQ(own.pitch(), 1.0f);
  EXPECT_TRUE(w.Clones().empty());

  AudioMixer::Play(kShort);
  EXPECT_FALSE(w.SourceOf(w.Clones()[0]).loop());  // a one-shot still plays once
  w.Run(5.0);
  EXPECT_TRUE(own.isPlaying());  // the standing player is never destroyed
  EXPECT_TRUE(w.Clones().empty());
  AudioMixer::StopMusic();
  EXPECT_FALSE(own.isPlaying());

  AudioMixer::PlayMusic(kShort, false);  // a one-time play on the player itself
  // The 0.06 s clip is long over by now. A clone would have been destroyed, but the standing
  // player must stay registered.
  w.Run(1.0);
  EXPECT_EQ(AudioMixer::audio.get(), &w.effects->object());
}

TEST(SoundPlayers, CheckAppliesTheSwitch) {
  MixerWorld w;
  w.effects->set = AudioPlay::value::off;
  // Changing set alone is not what is tested here: Check carries the switch over to the source's
  // volume, with no frame needed.
  w.effects->Check();
  EXPECT_EQ(w.SourceOf(w.effects).volume(), 0.0f);
  w.effects->set = AudioPlay::value::on;
  w.effects->Check();
  EXPECT_EQ(w.SourceOf(w.effects).volume(), 1.0f);
}

}  // namespace
