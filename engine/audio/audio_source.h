#pragma once
// AudioSource: plays one clip at a time. The playback position runs on game time × pitch, so
// isPlaying() turns false when a clip that does not loop has ended, with or without a device.
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_output.h"
#include "engine/scene/scene_object.h"

namespace engine {

class AudioSource final : public Component {
 public:
  static void Reflect(TypeBuilder<AudioSource>& t);

  void Play();  // from the start; a source without a clip stays silent and not playing
  void Stop();  // back to the start
  bool isPlaying() const { return playing_; }

  const AudioClipRef& clip() const { return clip_; }
  void SetClip(AudioClipRef clip);  // stops a playing clip

  float volume() const;     // 0..1
  void SetVolume(float v);  // kept within 0..1
  float pitch() const;      // 0..3
  void SetPitch(float p);   // [Limit: 0..3]
  bool loop() const { return loop_; }
  void SetLoop(bool on);
  bool mute() const { return mute_; }
  void SetMute(bool on);
  int priority() const;     // 0..256
  void SetPriority(int p);  // [Limit: 0..256]

  bool playOnAwake = true;  // play whenever the source becomes enabled

  float time() const { return static_cast<float>(time_); }  // [Units: s] playback position
  void SetTime(float seconds);                              // clamped to the clip

  // Moves the playback position on by `dt` game seconds × pitch (the audio subsystem calls it).
  void Advance(float dt);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  AudioOutput* output() const;
  PlaybackSettings settings() const;

  AudioClipRef clip_;
  float volume_ = 1.0f;
  float pitch_ = 1.0f;
  bool loop_ = false;
  bool mute_ = false;
  int priority_ = 128;
  bool playing_ = false;
  double time_ = 0.0;
};

}  // namespace engine
