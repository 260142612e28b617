#pragma once
// Plays audio sources through SDL2_mixer on the default audio device: each playing source gets a
// mixer channel; the clip is converted once to the device's format (and to the source's pitch,
// by resampling) and kept while it may be played again.
//
//   std::string why;
//   std::unique_ptr<engine::SdlMixerOutput> mixer = engine::SdlMixerOutput::Open(why);
//   // null: no audio device (why says so); the game plays silent with the null output.
#include <memory>
#include <string>

#include "engine/audio/audio_output.h"

namespace engine {

class SdlMixerOutput final : public AudioOutput {
 public:
  static constexpr int kChannels = 32;  // sounds at once; a further one is dropped

  // Opens the default device. Null with the reason in `error` when there is none.
  static std::unique_ptr<SdlMixerOutput> Open(std::string& error);
  ~SdlMixerOutput() override;
  SdlMixerOutput(const SdlMixerOutput&) = delete;
  SdlMixerOutput& operator=(const SdlMixerOutput&) = delete;

  void Play(ObjectId source, const AudioClipRef& clip, const PlaybackSettings& settings) override;
  void Stop(ObjectId source) override;
  void SetVolume(ObjectId source, float volume) override;
  void SetMute(ObjectId source, bool mute) override;
  // Pitch and loop take effect from the source's next Play (a playing sound keeps its speed;
  // the source stops it at the end of its pass when it no longer loops).
  void SetPitch(ObjectId source, float pitch) override;
  void SetLoop(ObjectId source, bool loop) override;

  int playingCount() const;  // sources with a sound on a channel now
  // The mixer volume (0..128) the source's sound plays at now; -1 when it plays nothing.
  int mixerVolume(ObjectId source) const;

 private:
  SdlMixerOutput();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
