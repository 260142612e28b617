#pragma once
// Where audio sources send their sound: the window's mixer, or the null output of headless runs.
// Sources are named by a key that stays the same for one AudioSource (its object id).
#include <cstdint>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/object.h"

namespace engine {

class Trace;

struct PlaybackSettings {
  float volume = 1.0f;  // [Limit: 0..1] already 0 while muted
  float pitch = 1.0f;   // speed factor
  bool loop = false;
  bool mute = false;
  int priority = 128;      // [Limit: 0..256] 0 most important
  float startTime = 0.0f;  // [Units: s] into the clip
};

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  virtual void Play(ObjectId source, const AudioClipRef& clip,
                    const PlaybackSettings& settings) = 0;
  virtual void Stop(ObjectId source) = 0;
  // Changes to a playing source (volume already 0 while muted).
  virtual void SetVolume(ObjectId source, float volume) = 0;
  virtual void SetMute(ObjectId source, bool mute) = 0;
  virtual void SetPitch(ObjectId source, float pitch) = 0;
  virtual void SetLoop(ObjectId source, bool loop) = 0;
};

// Plays nothing. Each play is written to the trace (kind "sound", the clip's name) when one is
// given, and kept in `plays` for tests unless `keepPlays` is false (a long headless run would
// otherwise hold every sound it ever played).
class NullAudioOutput final : public AudioOutput {
 public:
  struct PlayRecord {
    ObjectId source;
    std::string clip;
    PlaybackSettings settings;
  };

  explicit NullAudioOutput(Trace* trace = nullptr, bool keepPlays = true)
      : trace_(trace), keepPlays_(keepPlays) {}
  void Play(ObjectId source, const AudioClipRef& clip, const PlaybackSettings& settings) override;
  void Stop(ObjectId) override {}
  void SetVolume(ObjectId, float) override {}
  void SetMute(ObjectId, bool) override {}
  void SetPitch(ObjectId, float) override {}
  void SetLoop(ObjectId, bool) override {}

  const std::vector<PlayRecord>& plays() const { return plays_; }

 private:
  Trace* trace_;
  bool keepPlays_;
  std::vector<PlayRecord> plays_;
};

}  // namespace engine
