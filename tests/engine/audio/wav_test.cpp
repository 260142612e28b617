/*
 * Feeds generated, patched and cut WAV bytes to ParseWav and checks the decoded clip or the error
 * text. MakeWav supplies a valid file, and the damaged ones are made from it by changing or
 * removing bytes at fixed offsets, so those offsets depend on its layout. The last test goes
 * through AudioSystem instead, to cover resource paths, caching and warnings.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "tests/support/media_world.h"

namespace {

using engine::ParseWav;
using test::MakeWav;

// The span does not own the bytes, so the string has to outlive it. A temporary passed straight
// into ParseWav lives until that call's full expression ends, which is long enough for the parse.
std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Overwrites 4 little-endian bytes at `at`.
std::string Patch32(std::string s, std::size_t at, uint32_t v) {
  // The lowest byte goes first: 0xfffffff0 is stored as f0 ff ff ff. The caller must leave room
  // for four bytes after the offset.
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
  return s;
}
// The 16-bit counterpart, also low byte first, so 3 becomes 03 00.
std::string Patch16(std::string s, std::size_t at, uint16_t v) {
  s[at] = static_cast<char>(v & 0xff);
  s[at + 1] = static_cast<char>(v >> 8);
  return s;
}

// The length is frames divided by rate, whatever the channel count: 22050 stereo frames at 44100
// last 0.5 s. A file with no frames at all is valid and has length 0.
TEST(WavClip, DecodesPcmOfEverySupportedShape) {
  struct Case {
    int channels, rate, bits, frames;
    float seconds;
  } const cases[] = {
      {1, 44100, 16, 44100, 1.0f}, {2, 44100, 16, 22050, 0.5f}, {1, 22050, 8, 11025, 0.5f},
      {2, 8000, 8, 2000, 0.25f},   {1, 48000, 16, 0, 0.0f},     {2, 11025, 16, 3, 3.0f / 11025},
  };
  for (const Case& c : cases) {
    auto r = ParseWav(Bytes(MakeWav(c.channels, c.rate, c.bits, c.frames)), "t.wav", "t");
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.clip->channels, c.channels);
    EXPECT_EQ(r.clip->sampleRate, c.rate);
    EXPECT_EQ(r.clip->frames(), c.frames);
    EXPECT_FLOAT_EQ(r.clip->length(), c.seconds);
  }
  // 8-bit samples are centred and widened; 16-bit ones are kept.
  auto eight = ParseWav(Bytes(MakeWav(1, 8000, 8, 1)), "e.wav", "e");
  // (160 - 128) * 256 is 8192, or 0x2000, the same level that the 16-bit file stores directly
  // below.
  EXPECT_EQ(eight.clip->samples.at(0), (0xa0 - 128) * 256);
  auto sixteen = ParseWav(Bytes(MakeWav(1, 8000, 16, 1)), "s.wav", "s");
  EXPECT_EQ(sixteen.clip->samples.at(0), 0x2000);
}

TEST(WavClip, SkipsUnknownChunksAndAcceptsAMissingLastPadByte) {
  std::string wav = MakeWav(1, 8000, 16, 10);
  // A "LIST" chunk of odd length (padded) between the format and the data.
  std::string list = "LIST";
  // The explicit length is needed because the size field contains zero bytes, which would
  // otherwise end the string after "\x03".
  list += std::string("\x03\x00\x00\x00", 4) + "abc" + std::string(1, '\0');
  // Byte 36 is where the data chunk's header starts, so the new chunk lands between the two known
  // ones. The size in the RIFF header is left as it was, and the file must still parse.
  std::string withList = wav.substr(0, 36) + list + wav.substr(36);
  auto r = ParseWav(Bytes(withList), "l.wav", "l");
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(r.clip->frames(), 10);
  // Odd data size without the pad byte at the very end of the file.
  std::string odd = MakeWav(1, 8000, 8, 5);
  odd.pop_back();
  EXPECT_TRUE(ParseWav(Bytes(odd), "o.wav", "o"));
}

TEST(WavClip, DamagedOrUnsupportedFilesAreErrorsNamingTheFile) {
  // Within the format chunk the patches hit its size at 16, encoding at 20, channels at 22, rate
  // at 24, block size at 32 and bits at 34. The samples begin at 44 and take 200 bytes, so cutting
  // 10 leaves 190. The huge size would wrap to 4 if added to offset 20 in 32 bits, so it also
  // tests the bounds arithmetic.
  const std::string good = MakeWav(1, 8000, 16, 100);  // fmt at 12, data header at 36
  struct Case {
    const char* what;
    std::string bytes;
    std::string message;
  } const cases[] = {
      {"empty", "", "too short"},
      {"not riff", "RIFX" + good.substr(4), "not a RIFF/WAVE file"},
      {"truncated data", good.substr(0, good.size() - 10),
       "chunk 'data' at byte 36 claims 200 bytes but only 190 remain"},
      {"huge chunk", Patch32(good, 16, 0xfffffff0u), "chunk 'fmt ' at byte 12 claims"},
      {"cut in a header", good.substr(0, 40), "truncated chunk header at byte 36"},
      {"short format", Patch32(good, 16, 8), "format chunk of 8 bytes is too short"},
      {"no data", good.substr(0, 36), "no data chunk"},
      {"no format", good.substr(0, 12) + good.substr(36), "no format chunk"},
      {"float samples", Patch16(good, 20, 3), "unsupported encoding 3"},
      {"three channels", Patch16(good, 22, 3), "unsupported channel count 3"},
      {"24 bit", Patch16(good, 34, 24), "unsupported sample size of 24 bits"},
      {"rate zero", Patch32(good, 24, 0), "unsupported sample rate 0"},
      {"block size", Patch16(good, 32, 7), "block size 7 does not match"},
  };
  for (const Case& c : cases) {
    auto r = ParseWav(Bytes(c.bytes), "Sounds/bad.wav", "bad");
    EXPECT_FALSE(r) << c.what;
    EXPECT_EQ(r.error.rfind("Sounds/bad.wav: ", 0), 0u) << c.what << ": " << r.error;
    EXPECT_NE(r.error.find(c.message), std::string::npos) << c.what << ": " << r.error;
  }
}

// Cuts the file at every length short of the full one. Either outcome is accepted, since the point
// is that a successful parse never claims more 16-bit samples than the remaining bytes can hold.
TEST(WavClip, EveryTruncationIsReadSafely) {
  const std::string good = MakeWav(2, 8000, 16, 40);
  for (std::size_t n = 0; n < good.size(); ++n) {
    auto r = ParseWav(Bytes(good.substr(0, n)), "cut.wav", "cut");
    if (r) {
      EXPECT_LE(r.clip->samples.size() * 2, n);  // never more samples than bytes
    }
  }
}

TEST(WavClip, LoadedByResourcePathOncePerEngine) {
  test::MediaWorld w;
  w.Write("resources/Sounds/door.wav", MakeWav(1, 8000, 16, 4000));
  // A bare RIFF header with no chunks after it. Its length is given explicitly because of the zero
  // bytes in the size field.
  w.Write("resources/Sounds/broken.wav", std::string("RIFF\x04\x00\x00\x00WAVE", 12));
  engine::AudioSystem& audio = *w.media.audio;

  engine::AudioClipRef door = audio.LoadClip("Sounds/door");
  ASSERT_TRUE(door);
  EXPECT_EQ(door->name, "door");
  EXPECT_FLOAT_EQ(door->length(), 0.5f);
  // Compares the references, so a second load has to return the same clip and not an equal copy.
  EXPECT_EQ(audio.LoadClip("Sounds/door"), door) << "cached";

  EXPECT_FALSE(audio.LoadClip("Sounds/none"));
  EXPECT_TRUE(w.diagnostics.warnings.empty()) << "a missing sound is silent";
  EXPECT_FALSE(audio.LoadClip("../outside"));

  EXPECT_FALSE(audio.LoadClip("Sounds/broken"));
  EXPECT_FALSE(audio.LoadClip("Sounds/broken"));
  // The count covers the whole test: the broken file warns once for two loads, and the path
  // leading outside the resources has added no warning.
  ASSERT_EQ(w.diagnostics.warnings.size(), 1u);
  EXPECT_NE(w.diagnostics.warnings[0].find("broken.wav: no format chunk"), std::string::npos)
      << w.diagnostics.warnings[0];
}

}  // namespace
