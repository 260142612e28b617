/*
 * Drives audio sources with a generated one-second sound and checks when they count as playing.
 * Playback time advances with the stepped frames, so Frames decides when a sound ends and no real
 * time passes. What was started is read back from the trace and from the recording output. The
 * scene test at the end sends the same resource paths through scene loading, where a bad path
 * fails the load.
 */
#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_system.h"
#include "tests/support/media_world.h"

namespace {

using engine::AudioSource;

struct SourceWorld : test::MediaWorld {
  AudioSource* source = nullptr;
  SourceWorld() {
    // One channel, 8000 samples per second, 16 bits and 8000 frames: exactly one second. LoadClip
    // takes the path below "resources" without the extension.
    Write("resources/Sounds/one_second.wav", test::MakeWav(1, 8000, 16, 8000));
    engine::SceneObject& o = Make("Speaker");
    source = o.AddComponent<AudioSource>();
    source->SetClip(media.audio->LoadClip("Sounds/one_second"));
  }
};

// A one-second clip lasts 60 / pitch frames: 60 at pitch 1, 40 at 1.5 and 120 at 0.5. Each row
// checks the frame before the end and then the end itself, so being one frame off either way
// fails.
TEST(AudioSource, StopsPlayingAtTheClipsEndOnGameTimeTimesPitch) {
  struct Case {
    float pitch;
    int lastPlayingFrame;  // frames of 1/60 s
  } const cases[] = {{1.0f, 59}, {1.5f, 39}, {0.5f, 119}};
  for (const Case& c : cases) {
    SourceWorld w;
    w.source->SetPitch(c.pitch);
    w.source->Play();
    EXPECT_TRUE(w.source->isPlaying());
    w.Frames(c.lastPlayingFrame);
    EXPECT_TRUE(w.source->isPlaying()) << "pitch " << c.pitch;
    w.Frames(1);
    EXPECT_FALSE(w.source->isPlaying()) << "pitch " << c.pitch;
    EXPECT_EQ(w.source->time(), 0.0f);
  }
}

TEST(AudioSource, LoopingMutedAndStoppedSources) {
  SourceWorld w;
  w.source->SetLoop(true);
  w.source->SetMute(true);
  w.source->Play();
  // 2.5 s of a one-second loop are two full passes and half of the third, hence a time of 0.5.
  w.Frames(150);
  EXPECT_TRUE(w.source->isPlaying()) << "a loop never ends; muting does not stop it";
  EXPECT_NEAR(w.source->time(), 0.5f, 0.01f);
  w.source->Stop();
  EXPECT_FALSE(w.source->isPlaying());

  w.source->SetLoop(false);
  w.source->Play();
  w.source->object().SetActive(false);
  EXPECT_FALSE(w.source->isPlaying()) << "deactivating stops it";
  w.source->Play();
  EXPECT_FALSE(w.source->isPlaying()) << "an inactive source does not start";
}

TEST(AudioSource, EachPlayIsTracedAsASound) {
  SourceWorld w;
  w.source->SetVolume(0.5f);
  w.source->Play();
  // The second Play comes while the first sound is still going, and must count as a sound of its
  // own.
  w.source->Play();
  auto* silent = w.Make("Silent").AddComponent<AudioSource>();
  silent->Play();
  EXPECT_FALSE(silent->isPlaying()) << "no clip, nothing to play";
  auto lines = w.TraceLinesOfKind("sound");
  // The silent source has been played by now too, so exactly two lines also shows that a source
  // without a clip leaves no trace.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("\"clip\":\"one_second\""), std::string::npos) << lines[0];
  ASSERT_EQ(w.audioOut.plays().size(), 2u);
  EXPECT_EQ(w.audioOut.plays()[0].settings.volume, 0.5f);
}

// Out-of-range values are clamped to the nearest limit and not refused: volume 2 becomes 1, pitch
// -1 becomes 0 and priority 999 becomes 256.
TEST(AudioSource, SettingsStayInRange) {
  SourceWorld w;
  w.source->SetVolume(2.0f);
  w.source->SetPitch(-1.0f);
  w.source->SetPriority(999);
  EXPECT_EQ(w.source->volume(), 1.0f);
  EXPECT_EQ(w.source->pitch(), 0.0f);
  EXPECT_EQ(w.source->priority(), 256);
}

TEST(AudioSource, PlaysOnAwakeWhenEnabledWithAClip) {
  SourceWorld w;
  engine::SceneObject& o = w.Make("Music");
  // Switched off before the component is added, so that the clip and loop flag are set by the time
  // the source awakes. Play is never called here; activation alone starts the sound.
  o.SetActive(false);
  auto* music = o.AddComponent<AudioSource>();
  music->SetClip(w.media.audio->LoadClip("Sounds/one_second"));
  music->SetLoop(true);
  EXPECT_FALSE(music->isPlaying());
  o.SetActive(true);
  EXPECT_TRUE(music->isPlaying());
}

}  // namespace

namespace {

TEST(AudioScene, ClipFieldsNameSoundResources) {
  struct Case {
    std::string clip;
    std::string message;  // "" when the load succeeds
  } const cases[] = {
      {"Sounds/one_second", ""},
      {"Sounds/none", "no sound resource 'Sounds/none'"},
      {"Sounds/broken", "broken.wav: chunk 'data' at byte 36 claims"},
      {"../../secret", "no sound resource"},
  };
  for (const Case& c : cases) {
    test::MediaWorld w;
    w.Write("resources/Sounds/one_second.wav", test::MakeWav(1, 8000, 16, 8000));
    // The header still claims 8000 * 2 = 16000 data bytes, but after the 44 bytes of headers only
    // 56 are left.
    w.Write("resources/Sounds/broken.wav", test::MakeWav(1, 8000, 16, 8000).substr(0, 100));
    engine::LoadResult r = w.engine->LoadSceneFromText(
        R"({"objects": [{"name": "MusicMixerObject", "components": [
            {"type": "AudioSource", "clip": ")" +
            c.clip + R"(", "loop": true, "volume": 0.5}]}]})",
        "level2.json");
    if (c.message.empty()) {
      ASSERT_TRUE(r.ok) << r.error.ToString();
      auto* s = w.engine->FindObject("MusicMixerObject")->GetComponent<engine::AudioSource>();
      EXPECT_TRUE(s->isPlaying()) << "plays on awake";
      // The clip is named after the last part of its path.
      EXPECT_EQ(s->clip()->name, "one_second");
      EXPECT_EQ(s->volume(), 0.5f);
      continue;
    }
    ASSERT_FALSE(r.ok) << c.clip;
    const std::string text = r.error.ToString();
    // The column depends on the indentation inside the raw string above: 12 spaces and 32
    // characters come before the clip's value, so it starts at column 45. Reindenting that text
    // changes the expected number.
    EXPECT_NE(text.find("level2.json: line 2, column 45: objects[0].components[0].clip: object "
                        "'MusicMixerObject': field 'AudioSource.clip'"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
  }
}

}  // namespace
