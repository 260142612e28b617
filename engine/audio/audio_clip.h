#pragma once
// A sound clip decoded from a WAV file: PCM, 8 or 16 bits, mono or stereo, any sample rate.
// Samples are kept as signed 16-bit, interleaved per channel, for an output backend to play.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/scene/scene_object.h"  // reflection.h needs SceneObject complete

namespace engine {

class AudioClip {
 public:
  std::string name;              // "chime_bell_positive_ring_02" (file name without extension)
  std::string source;            // file it was read from
  int channels = 1;              // 1 or 2
  int sampleRate = 44100;        // [Units: Hz]
  int bitsPerSample = 16;        // of the file: 8 or 16
  std::vector<int16_t> samples;  // frames × channels

  int64_t frames() const {
    return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0;
  }
  double lengthExact() const {
    return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0.0;
  }
  float length() const { return static_cast<float>(lengthExact()); }  // [Units: s]
};

using AudioClipRef = std::shared_ptr<const AudioClip>;

struct AudioClipResult {
  AudioClipRef clip;  // null on failure
  std::string error;  // names the file and what is wrong with it
  explicit operator bool() const { return clip != nullptr; }
};

// Decodes WAV bytes; `label` names the file in errors. Every chunk size is checked against the
// bytes that are there: a damaged file is an error, never a read past the end.
AudioClipResult ParseWav(std::span<const uint8_t> bytes, const std::string& label,
                         std::string name);
AudioClipResult LoadWavFile(const std::filesystem::path& file);

// An AudioSource's `clip` field: a resource path ("Sounds/door") of a WAV file under
// content/resources. A path that names no file, or a file that cannot be decoded, fails the load.
template <>
struct FieldCodec<AudioClipRef> {
  static void Read(const FieldSource& s, AudioClipRef& v, LoadContext& ctx);
  static void Remap(AudioClipRef&, const CloneMap&) {}
};

}  // namespace engine
