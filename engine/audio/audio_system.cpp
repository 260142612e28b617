/*
 * Loads clips by resource path and remembers the outcome, moves playing sources on, and holds the
 * output they send to. Both LoadClip forms end in TryLoadClip, which fills the cache. The free
 * functions serve callers that hold only an Engine: they use the subsystem when there is one and
 * read the file themselves otherwise.
 */
#include "engine/audio/audio_system.h"

#include <fmt/format.h>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"

namespace engine {

namespace {
std::string LastSegment(std::string_view path) {
  std::size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}
}  // namespace

// The null output is made even when `output` is given, so SetOutput(nullptr) has something to go
// back to. It has to stay declared before output_, whose initializer reads it.
AudioSystem::AudioSystem(Engine& engine, AudioOutput* output)
    : engine_(engine),
      // Nobody reads the fallback's records: it only traces.
      nullOutput_(std::make_unique<NullAudioOutput>(engine.services().trace, /*keepPlays=*/false)),
      output_(output ? output : nullOutput_.get()) {}

void AudioSystem::SetOutput(AudioOutput* output) {
  output_ = output ? output : nullOutput_.get();
}

void AudioSystem::UpdateAudio(float dt) {
  // A source plays only while live (OnDisable stops it).
  for (AudioSource* s : engine_.FindLive<AudioSource>())
    if (s->isPlaying()) s->Advance(dt);
}

// Failures are cached as well: a path without a file keeps its empty error, and a bad file warns
// once. A file added later is not seen until ForgetFiles clears the map.
AudioClipResult AudioSystem::TryLoadClip(std::string_view resourcePath) {
  if (auto it = clips_.find(resourcePath); it != clips_.end()) return it->second;
  AudioClipResult r;
  if (auto file = engine_.ResolveResource(resourcePath, ".wav")) {
    r = LoadWavFile(*file);
    if (r.clip) {
      // Named as the game asks for it ("Sounds/Car Door (4)" -> "Car Door (4)").
      auto named = std::make_shared<AudioClip>(*r.clip);
      named->name = LastSegment(resourcePath);
      r.clip = std::move(named);
    } else {
      engine_.diagnostics().Warn(r.error);
    }
  }
  clips_.emplace(std::string(resourcePath), r);
  return r;
}

AudioClipRef AudioSystem::LoadClip(std::string_view resourcePath) {
  return TryLoadClip(resourcePath).clip;
}

// Nothing is put between the parts, so `folder` brings its own slash. Reusing the buffer saves
// building a new string for each lookup.
AudioClipRef AudioSystem::LoadClip(std::string_view folder, std::string_view name) {
  joined_.assign(folder);
  joined_.append(name);
  return TryLoadClip(joined_).clip;
}

void RegisterAudioTypes(TypeRegistry& types) {
  types.Add<AudioSource>("AudioSource");
}

// An existing subsystem keeps its cached clips and only changes its output.
AudioSystem& AddAudioSystem(Engine& engine, AudioOutput* output) {
  if (AudioSystem* existing = engine.Get<AudioSystem>()) {
    existing->SetOutput(output);
    return *existing;
  }
  return engine.AddSubsystem<AudioSystem>(engine, output);
}

AudioClipRef LoadAudioClip(Engine& engine, std::string_view resourcePath) {
  if (AudioSystem* audio = engine.Get<AudioSystem>()) return audio->LoadClip(resourcePath);
  auto file = engine.ResolveResource(resourcePath, ".wav");
  if (!file) return nullptr;
  AudioClipResult r = LoadWavFile(*file);
  if (!r) {
    engine.diagnostics().Warn(r.error);
    return nullptr;
  }
  return r.clip;
}

AudioClipRef LoadAudioClip(Engine& engine, std::string_view folder, std::string_view name) {
  if (AudioSystem* audio = engine.Get<AudioSystem>()) return audio->LoadClip(folder, name);
  std::string path(folder);
  path += name;
  return LoadAudioClip(engine, path);
}

}  // namespace engine
