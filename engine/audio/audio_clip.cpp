/*
 * Turns the bytes of a RIFF/WAVE file into interleaved 16-bit samples. LoadWavFile reads the whole
 * file into memory and hands it to ParseWav, which walks the chunks once and judges the format
 * only after the walk, so the format and data chunks may come in either order. A failure comes
 * back as a null clip with a message that begins with the file's label. The field codec resolves a
 * resource path, through the audio subsystem when the engine has one, and passes failures on to
 * the load context.
 */
#include "engine/audio/audio_clip.h"

#include <cstring>
#include <fstream>

#include <fmt/format.h>

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"

namespace engine {

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// 256 MiB, 268,435,456 bytes. LoadWavFile compares the size with it before allocating the buffer.
constexpr std::uintmax_t kMaxFileBytes = 256u * 1024u * 1024u;

// Put together byte by byte, so the host's byte order and the alignment of `p` do not matter.
// Bytes 0x44 0xAC give 0xAC44, 44100. The caller has to make sure the bytes are there.
uint16_t U16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Unprintable bytes become '?', so the id of a damaged chunk can go into an error message.
std::string ChunkName(const uint8_t* p) {
  std::string s;
  for (int i = 0; i < 4; ++i) {
    char c = static_cast<char>(p[i]);
    s += (c >= 32 && c < 127) ? c : '?';
  }
  return s;
}

}  // namespace

AudioClipResult ParseWav(std::span<const uint8_t> bytes, const std::string& label,
                         std::string name) {
  auto fail = [&](const std::string& what) {
    return AudioClipResult{nullptr, label + ": " + what};
  };
  const std::size_t size = bytes.size();
  const uint8_t* data = bytes.data();
  // The RIFF id, a 4-byte size and the WAVE id. That size is not read: the length of the span
  // bounds the walk.
  if (size < 12) return fail("too short for a WAV file");
  if (std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
    return fail("not a RIFF/WAVE file");

  bool haveFormat = false;
  uint16_t format = 0, channels = 0, blockAlign = 0, bits = 0;
  uint32_t sampleRate = 0;
  const uint8_t* pcm = nullptr;
  std::size_t pcmBytes = 0;

  std::size_t pos = 12;
  while (pos < size) {
    if (size - pos < 8) return fail(fmt::format("truncated chunk header at byte {}", pos));
    std::string id = ChunkName(data + pos);
    std::size_t chunkSize = U32(data + pos + 4);
    std::size_t body = pos + 8;
    // Compared with what is left, not as body + chunkSize, a sum that could wrap where size_t has
    // 32 bits. The header check above keeps `size - body` from going below zero.
    if (chunkSize > size - body)
      return fail(fmt::format("chunk '{}' at byte {} claims {} bytes but only {} remain", id, pos,
                              chunkSize, size - body));
    if (id == "fmt ") {
      if (chunkSize < 16)
        return fail(fmt::format("format chunk of {} bytes is too short", chunkSize));
      const uint8_t* f = data + body;
      format = U16(f);
      channels = U16(f + 2);
      sampleRate = U32(f + 4);
      blockAlign = U16(f + 12);
      bits = U16(f + 14);
      if (format == kFormatExtensible) {
        // The sub-format GUID starts with the real format tag.
        if (chunkSize < 40) return fail("extensible format chunk is too short");
        format = U16(f + 24);
      }
      haveFormat = true;
    } else if (id == "data") {
      if (pcm) return fail("more than one data chunk");
      // Not null even for an empty data chunk, so it also marks the chunk as seen. Such a file
      // gives a clip without samples.
      pcm = data + body;
      pcmBytes = chunkSize;
    }
    // Chunks are padded to an even length; the pad byte of the last chunk may be missing.
    pos = body + chunkSize + (chunkSize & 1u);
  }

  if (!haveFormat) return fail("no format chunk");
  if (!pcm) return fail("no data chunk");
  if (format != kFormatPcm) return fail(fmt::format("unsupported encoding {} (only PCM)", format));
  if (channels != 1 && channels != 2)
    return fail(fmt::format("unsupported channel count {} (mono or stereo)", channels));
  if (bits != 8 && bits != 16)
    return fail(fmt::format("unsupported sample size of {} bits (8 or 16)", bits));
  if (sampleRate == 0 || sampleRate > 384000)
    return fail(fmt::format("unsupported sample rate {} Hz", sampleRate));
  // 16-bit stereo needs 2 * (16 / 8) = 4. With channels and bits already checked, passing also
  // means blockAlign is not zero, which the division below relies on.
  if (blockAlign != channels * (bits / 8))
    return fail(fmt::format("block size {} does not match {} channels of {} bits", blockAlign,
                            channels, bits));

  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->source = label;
  clip->channels = channels;
  clip->sampleRate = static_cast<int>(sampleRate);
  clip->bitsPerSample = bits;
  std::size_t frames = pcmBytes / blockAlign;  // a partial last frame is dropped
  std::size_t count = frames * channels;
  clip->samples.resize(count);
  if (bits == 8) {
    // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
    // 32512.
    for (std::size_t i = 0; i < count; ++i)
      clip->samples[i] = static_cast<int16_t>((static_cast<int>(pcm[i]) - 128) * 256);
  } else {
    for (std::size_t i = 0; i < count; ++i)
      clip->samples[i] = static_cast<int16_t>(U16(pcm + 2 * i));
  }
  return {std::move(clip), ""};
}

AudioClipResult LoadWavFile(const std::filesystem::path& file) {
  std::string label = file.string();
  std::error_code ec;
  std::uintmax_t bytes = std::filesystem::file_size(file, ec);
  if (ec) return {nullptr, label + ": cannot read the file (" + ec.message() + ")"};
  if (bytes > kMaxFileBytes) return {nullptr, label + ": file too large for a sound clip"};
  std::ifstream in(file, std::ios::binary);
  if (!in) return {nullptr, label + ": cannot open the file"};
  std::vector<uint8_t> data(static_cast<std::size_t>(bytes));
  in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
  // The size was taken before the file was opened, so a file that shrank in between ends here.
  if (static_cast<std::uintmax_t>(in.gcount()) != bytes)
    return {nullptr, label + ": cannot read the whole file"};
  return ParseWav(data, label, file.stem().string());
}

// Null and the empty path both clear the field. On an error `v` keeps its earlier value.
void FieldCodec<AudioClipRef>::Read(const FieldSource& s, AudioClipRef& v, LoadContext& ctx) {
  if (s.isNull()) {
    v.reset();
    return;
  }
  if (!s.isString()) {
    ctx.Error("expected a sound resource path such as \"Sounds/door\"");
    return;
  }
  std::string path = s.asString();
  if (path.empty()) {
    v.reset();
    return;
  }
  AudioClipResult r;
  if (AudioSystem* audio = ctx.engine().Get<AudioSystem>()) {
    r = audio->TryLoadClip(path);
  } else if (auto file = ctx.engine().ResolveResource(path, ".wav")) {
    r = LoadWavFile(*file);
    if (r.clip) {
      auto named = std::make_shared<AudioClip>(*r.clip);
      // "Sounds/door" gives "door". Without a slash, npos + 1 wraps to 0 and the whole path is the
      // name.
      named->name = path.substr(path.find_last_of('/') + 1);
      r.clip = named;
    }
  }
  if (!r) {
    ctx.Error(r.error.empty()
                  ? fmt::format("no sound resource '{}' (a .wav file under resources)", path)
                  : r.error);
    return;
  }
  v = r.clip;
}

}  // namespace engine
