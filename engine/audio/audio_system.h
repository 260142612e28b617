#pragma once
// The audio subsystem: loads clips by resource path (cached per engine), moves every playing
// source's position on in the frame's audio phase, and holds the output backend.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_output.h"
#include "engine/core/subsystem.h"

namespace engine {

class Engine;
class TypeRegistry;

class AudioSystem final : public Subsystem {
 public:
  // `output` is not owned; null gives a NullAudioOutput writing to the engine's trace.
  AudioSystem(Engine& engine, AudioOutput* output);

  void UpdateAudio(float dt) override;

  // The clip at a resource path ("Sounds/door"), or null when no file is there (silent) or the
  // file cannot be decoded (reported once on the diagnostics).
  AudioClipRef LoadClip(std::string_view resourcePath);
  // The same for the path `folder` + `name` ("Sounds/", "door"), joined in a kept buffer.
  AudioClipRef LoadClip(std::string_view folder, std::string_view name);
  // The same with the reason: error is "" for a path that names no file.
  AudioClipResult TryLoadClip(std::string_view resourcePath);
  void ForgetFiles() override { clips_.clear(); }

  AudioOutput& output() const { return *output_; }
  void SetOutput(AudioOutput* output);  // null goes back to the null output

 private:
  Engine& engine_;
  std::unique_ptr<NullAudioOutput> nullOutput_;
  AudioOutput* output_;
  std::map<std::string, AudioClipResult, std::less<>> clips_;
  std::string joined_;  // LoadClip's path
};

// Registers AudioSource.
void RegisterAudioTypes(TypeRegistry& types);
// Adds the audio subsystem; `output` null for headless runs.
AudioSystem& AddAudioSystem(Engine& engine, AudioOutput* output = nullptr);
// The clip at a resource path through the engine's audio subsystem (loaded directly, uncached,
// when the engine has none).
AudioClipRef LoadAudioClip(Engine& engine, std::string_view resourcePath);
// The same for the path `folder` + `name`.
AudioClipRef LoadAudioClip(Engine& engine, std::string_view folder, std::string_view name);

}  // namespace engine
