#include "engine/audio/sdl_mixer_output.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace engine {

namespace {

uint64_t KeyOf(ObjectId id) {
  return (static_cast<uint64_t>(id.index) << 32) | id.generation;
}

int MixerVolume(float volume) {
  return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

struct SdlMixerOutput::Impl {
  struct Converted {
    AudioClipRef clip;           // kept so the clip's address is not reused while cached
    std::vector<uint8_t> bytes;  // device format
    Mix_Chunk* chunk = nullptr;  // over `bytes`
  };
  struct Playing {
    int channel = -1;
    Mix_Chunk* chunk = nullptr;                   // what was started on the channel
    Mix_Chunk* ownChunk = nullptr;                // a chunk made for a start time inside the clip
    const std::vector<uint8_t>* bytes = nullptr;  // the converted clip it plays from
    float volume = 1.0f;  // as last given while not muted (full when the play began muted)
    bool muted = false;
  };

  int frequency = 44100;
  Uint16 format = AUDIO_S16SYS;
  int channels = 2;
  std::map<std::pair<const AudioClip*, int>, Converted> converted;  // clip, pitch in percent
  std::map<uint64_t, Playing> playing;

  ~Impl() {
    Mix_HaltChannel(-1);
    for (auto& [key, p] : playing)
      if (p.ownChunk) Mix_FreeChunk(p.ownChunk);
    for (auto& [key, c] : converted)
      if (c.chunk) Mix_FreeChunk(c.chunk);
  }

  int frameBytes() const { return SDL_AUDIO_BITSIZE(format) / 8 * channels; }

  bool Ours(const Playing& p) const {
    return p.channel >= 0 && Mix_Playing(p.channel) && Mix_GetChunk(p.channel) == p.chunk;
  }

  void Release(uint64_t key) {
    auto it = playing.find(key);
    if (it == playing.end()) return;
    if (Ours(it->second)) Mix_HaltChannel(it->second.channel);
    if (it->second.ownChunk) Mix_FreeChunk(it->second.ownChunk);
    playing.erase(it);
  }

  // Drops converted clips that no channel plays once the cache grows large.
  void Trim() {
    if (converted.size() < 96) return;
    for (auto it = converted.begin(); it != converted.end();) {
      bool inUse = false;
      for (int c = 0; c < kChannels && !inUse; ++c)
        inUse = Mix_Playing(c) && Mix_GetChunk(c) == it->second.chunk;
      for (const auto& [key, p] : playing)
        if (p.bytes == &it->second.bytes && Ours(p)) inUse = true;
      if (!inUse) {
        // Finished sounds of that clip are forgotten with it, so no record keeps its address.
        for (auto p = playing.begin(); p != playing.end();) {
          if (p->second.bytes != &it->second.bytes) {
            ++p;
            continue;
          }
          if (p->second.ownChunk) Mix_FreeChunk(p->second.ownChunk);
          p = playing.erase(p);
        }
        Mix_FreeChunk(it->second.chunk);
        it = converted.erase(it);
      } else {
        ++it;
      }
    }
  }

  Converted* Convert(const AudioClipRef& clip, float pitch) {
    const int percent = std::clamp(static_cast<int>(std::lround(pitch * 100.0f)), 1, 300);
    const auto key = std::make_pair(clip.get(), percent);
    if (auto it = converted.find(key); it != converted.end()) return &it->second;
    if (clip->samples.empty() || clip->channels < 1 || clip->channels > 2 || clip->sampleRate <= 0)
      return nullptr;
    Trim();
    SDL_AudioCVT cvt;
    const int sourceRate = std::max(1, clip->sampleRate * percent / 100);
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip->channels), sourceRate,
                          format, static_cast<Uint8>(channels), frequency) < 0)
      return nullptr;
    const int length = static_cast<int>(clip->samples.size() * sizeof(int16_t));
    Converted c;
    c.clip = clip;
    c.bytes.resize(static_cast<std::size_t>(length) * static_cast<std::size_t>(cvt.len_mult));
    std::memcpy(c.bytes.data(), clip->samples.data(), static_cast<std::size_t>(length));
    cvt.buf = c.bytes.data();
    cvt.len = length;
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) return nullptr;
    c.bytes.resize(static_cast<std::size_t>(cvt.needed ? cvt.len_cvt : length));
    if (c.bytes.empty()) return nullptr;
    c.chunk = Mix_QuickLoad_RAW(c.bytes.data(), static_cast<Uint32>(c.bytes.size()));
    if (!c.chunk) return nullptr;
    return &converted.emplace(key, std::move(c)).first->second;
  }
};

SdlMixerOutput::SdlMixerOutput() : impl_(std::make_unique<Impl>()) {}

SdlMixerOutput::~SdlMixerOutput() {
  impl_.reset();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::unique_ptr<SdlMixerOutput> SdlMixerOutput::Open(std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("no audio: ") + SDL_GetError();
    return nullptr;
  }
  // Asked first: opening a device on a machine without any makes the sound library below SDL
  // print its own "error" lines, where the game only has to play silent. -1 means the driver
  // cannot list its devices, so only opening tells.
  if (SDL_GetNumAudioDevices(/*iscapture=*/0) == 0) {
    error = std::string("no sound output device (") + SDL_GetCurrentAudioDriver() + " audio)";
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    error = std::string("no audio device: ") + Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  std::unique_ptr<SdlMixerOutput> out(new SdlMixerOutput());
  Mix_QuerySpec(&out->impl_->frequency, &out->impl_->format, &out->impl_->channels);
  Mix_AllocateChannels(kChannels);
  return out;
}

void SdlMixerOutput::Play(ObjectId source, const AudioClipRef& clip,
                          const PlaybackSettings& settings) {
  Impl& m = *impl_;
  const uint64_t key = KeyOf(source);
  m.Release(key);
  if (!clip || !(settings.pitch > 0.005f)) return;
  Impl::Converted* c = m.Convert(clip, settings.pitch);
  if (!c) return;

  Impl::Playing p;
  p.chunk = c->chunk;
  p.bytes = &c->bytes;
  // A start inside the clip plays from there: a chunk over the rest of the converted bytes.
  const int frame = m.frameBytes();
  const double seconds = std::max(0.0, static_cast<double>(settings.startTime)) / settings.pitch;
  const auto offset =
      static_cast<std::size_t>(seconds * m.frequency) * static_cast<std::size_t>(frame);
  if (offset > 0) {
    if (offset >= c->bytes.size()) return;
    p.ownChunk =
        Mix_QuickLoad_RAW(c->bytes.data() + offset, static_cast<Uint32>(c->bytes.size() - offset));
    if (!p.ownChunk) return;
    p.chunk = p.ownChunk;
  }
  p.channel = Mix_PlayChannel(-1, p.chunk, settings.loop ? -1 : 0);
  if (p.channel < 0) {  // every channel busy: this sound is dropped
    if (p.ownChunk) Mix_FreeChunk(p.ownChunk);
    return;
  }
  p.muted = settings.mute;
  p.volume = settings.mute ? 1.0f : settings.volume;
  Mix_Volume(p.channel, MixerVolume(settings.mute ? 0.0f : settings.volume));
  // Sounds that ended earlier on this channel are over.
  for (auto it = m.playing.begin(); it != m.playing.end();) {
    if (it->second.channel == p.channel) {
      if (it->second.ownChunk) Mix_FreeChunk(it->second.ownChunk);
      it = m.playing.erase(it);
    } else {
      ++it;
    }
  }
  m.playing[key] = p;
}

void SdlMixerOutput::Stop(ObjectId source) {
  impl_->Release(KeyOf(source));
}

void SdlMixerOutput::SetVolume(ObjectId source, float volume) {
  Impl& m = *impl_;
  auto it = m.playing.find(KeyOf(source));
  if (it == m.playing.end()) return;
  Impl::Playing& p = it->second;
  if (!p.muted) p.volume = volume;
  if (m.Ours(p)) Mix_Volume(p.channel, MixerVolume(p.muted ? 0.0f : volume));
}

void SdlMixerOutput::SetMute(ObjectId source, bool mute) {
  Impl& m = *impl_;
  auto it = m.playing.find(KeyOf(source));
  if (it == m.playing.end()) return;
  Impl::Playing& p = it->second;
  p.muted = mute;
  if (m.Ours(p)) Mix_Volume(p.channel, MixerVolume(mute ? 0.0f : p.volume));
}

void SdlMixerOutput::SetPitch(ObjectId, float) {}

// The source's own clock stops a sound that no longer loops when its pass ends, and a loop that
// is switched on is started afresh by the source.
void SdlMixerOutput::SetLoop(ObjectId, bool) {}

int SdlMixerOutput::mixerVolume(ObjectId source) const {
  auto it = impl_->playing.find(KeyOf(source));
  if (it == impl_->playing.end() || !impl_->Ours(it->second)) return -1;
  return Mix_Volume(it->second.channel, -1);
}

int SdlMixerOutput::playingCount() const {
  int n = 0;
  for (const auto& [key, p] : impl_->playing) n += impl_->Ours(p) ? 1 : 0;
  return n;
}

}  // namespace engine
