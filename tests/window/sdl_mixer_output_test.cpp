// Sound through SDL2_mixer: sources reach mixer channels with their volume and mute, and no audio
// device means no output (the game then plays silent), never a failure.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/sdl_mixer_output.h"

namespace {

// One second of a 440 Hz tone, mono, 22.05 kHz: long enough to still be playing when looked at.
engine::AudioClipRef Tone() {
  auto clip = std::make_shared<engine::AudioClip>();
  clip->name = "tone";
  clip->channels = 1;
  clip->sampleRate = 22050;
  for (int i = 0; i < 22050; ++i)
    clip->samples.push_back(static_cast<int16_t>((i % 50) * 400 - 10000));
  return clip;
}

engine::ObjectId Source(uint32_t n) {
  return {n, 1};
}

// SDL's dummy audio driver takes sound like a device and throws it away.
class MixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    mixer_ = engine::SdlMixerOutput::Open(error);
    if (!mixer_) GTEST_SKIP() << "SDL's dummy audio driver is not there: " << error;
  }
  void TearDown() override {
    mixer_.reset();
    unsetenv("SDL_AUDIODRIVER");
  }
  std::unique_ptr<engine::SdlMixerOutput> mixer_;
};

TEST_F(MixerTest, PlaysStopsAndFollowsVolumeAndMute) {
  const engine::AudioClipRef clip = Tone();
  mixer_->Play(Source(1), clip, {.volume = 0.5f});
  mixer_->Play(Source(2), clip, {.volume = 1.0f, .pitch = 1.5f, .loop = true});
  EXPECT_EQ(mixer_->playingCount(), 2);
  EXPECT_EQ(mixer_->mixerVolume(Source(1)), 64);

  mixer_->SetMute(Source(1), true);
  EXPECT_EQ(mixer_->mixerVolume(Source(1)), 0);
  mixer_->SetVolume(Source(1), 0.0f);  // what a muted source reports
  mixer_->SetMute(Source(1), false);
  EXPECT_EQ(mixer_->mixerVolume(Source(1)), 64) << "unmuting brings back the volume it had";
  mixer_->SetVolume(Source(1), 0.25f);
  EXPECT_EQ(mixer_->mixerVolume(Source(1)), 32);

  mixer_->Stop(Source(1));
  EXPECT_EQ(mixer_->mixerVolume(Source(1)), -1);
  EXPECT_EQ(mixer_->playingCount(), 1);
  mixer_->Play(Source(2), clip, {.volume = 1.0f});  // a new play replaces the source's sound
  EXPECT_EQ(mixer_->playingCount(), 1);
}

TEST_F(MixerTest, SourcesMutedFromTheStartPlayAtFullVolumeWhenUnmuted) {
  mixer_->Play(Source(3), Tone(), {.volume = 0.0f, .mute = true});
  EXPECT_EQ(mixer_->mixerVolume(Source(3)), 0);
  mixer_->SetMute(Source(3), false);
  EXPECT_EQ(mixer_->mixerVolume(Source(3)), 128);
}

TEST_F(MixerTest, StartTimeBeyondTheClipAndNullClipsPlayNothing) {
  mixer_->Play(Source(4), Tone(), {.startTime = 5.0f});
  mixer_->Play(Source(5), nullptr, {});
  EXPECT_EQ(mixer_->playingCount(), 0);
}

TEST(MixerWithoutDevice, OpeningReportsWhyAndGivesNoOutput) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  std::string error;
  std::unique_ptr<engine::SdlMixerOutput> mixer = engine::SdlMixerOutput::Open(error);
  unsetenv("SDL_AUDIODRIVER");
  EXPECT_EQ(mixer, nullptr);
  EXPECT_NE(error.find("audio"), std::string::npos) << error;
}

// Where the default driver finds no output device at all (a machine or container without a
// sound card), opening says so quietly: nothing on standard error, where the sound library below
// SDL would otherwise print its own "error" lines.
TEST(MixerWithoutDevice, NoDeviceIsFoundQuietly) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) GTEST_SKIP() << "no audio driver starts here";
  const int devices = SDL_GetNumAudioDevices(0);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  if (devices != 0) GTEST_SKIP() << "this machine has a sound output device (or cannot list them)";

  std::fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  FILE* captured = std::tmpfile();
  ASSERT_NE(captured, nullptr);
  dup2(fileno(captured), STDERR_FILENO);
  std::string error;
  std::unique_ptr<engine::SdlMixerOutput> mixer = engine::SdlMixerOutput::Open(error);
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  std::string printed;
  std::rewind(captured);
  for (int c; (c = std::fgetc(captured)) != EOF;) printed.push_back(static_cast<char>(c));
  std::fclose(captured);

  EXPECT_EQ(mixer, nullptr);
  EXPECT_NE(error.find("no sound output device"), std::string::npos) << error;
  EXPECT_EQ(error.find("error"), std::string::npos) << error;
  EXPECT_EQ(printed, "") << "printed while looking for a device";
}

}  // namespace
