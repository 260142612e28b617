/*
 * Finds font files, bakes a fixed set of characters at a given pixel size into a texture, and
 * decodes UTF-8 text into the code points used for lookup. FontCache::Get drives it: it consults
 * baked_, obtains the file bytes through FontData, packs the glyphs with stb_truetype and uploads
 * the atlas. Failures are cached as well, and the first one is described in problem_. Baking and
 * destruction need a current GL context.
 */
#include "engine/render/gl/font_cache.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>

#include <epoxy/gl.h>
#include <stb_rect_pack.h>
#include <stb_truetype.h>

namespace engine::gl {

namespace fs = std::filesystem;

namespace {

struct FaceFile {
  const char* file;
  const char* pattern;  // fontconfig
};

FaceFile FileOf(FontFace face) {
  switch (face) {
    case FontFace::Bold:
      return {"DejaVuSans-Bold.ttf", "DejaVu Sans:bold"};
    case FontFace::Oblique:
      return {"DejaVuSans-Oblique.ttf", "DejaVu Sans:oblique"};
    case FontFace::BoldOblique:
      return {"DejaVuSans-BoldOblique.ttf", "DejaVu Sans:bold:oblique"};
    case FontFace::Regular:
    default:
      return {"DejaVuSans.ttf", "DejaVu Sans"};
  }
}

// The pattern sits between single quotes in a shell command, so it must contain none; FileOf
// supplies fixed strings. The result is empty when the command can't run or prints nothing.
std::string FontconfigMatch(const char* pattern) {
  std::string command = std::string("fc-match -f '%{file}' '") + pattern + "' 2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "";
  std::string out;
  std::array<char, 256> buffer{};
  while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe)) out += buffer.data();
  pclose(pipe);
  return out;
}

// The code points every atlas holds: ASCII, Latin-1, common punctuation, a few symbols.
struct Range {
  int first;
  int count;
};
// Pairs of first code point and count: {32, 95} covers 32..126. Get packs and reads back glyphs by
// a running offset in this order, so both loops must walk the same table.
constexpr std::array<Range, 7> kRanges = {
    {{32, 95}, {160, 96}, {0x2010, 24}, {0x20AC, 1}, {0x2190, 4}, {0x2605, 2}, {0x2713, 2}}};

}  // namespace

// A character outside the atlas is shown as a question mark; the result is null only if that is
// absent too.
const Glyph* BakedFont::Find(uint32_t codepoint) const {
  if (auto it = glyphs.find(codepoint); it != glyphs.end()) return &it->second;
  if (auto it = glyphs.find('?'); it != glyphs.end()) return &it->second;
  return nullptr;
}

fs::path FindFontFile(FontFace face, const fs::path& contentDir) {
  const FaceFile f = FileOf(face);
  std::error_code ec;
  for (const fs::path& candidate :
       {contentDir / "fonts" / f.file, fs::path("/usr/share/fonts/truetype/dejavu") / f.file}) {
    if (fs::is_regular_file(candidate, ec)) return candidate;
  }
  fs::path matched = FontconfigMatch(f.pattern);
  // fc-match answers with the closest font it has even when the requested one isn't installed, so
  // the file name is compared before the match is accepted.
  if (!matched.empty() && matched.filename() == f.file && fs::is_regular_file(matched, ec))
    return matched;
  return {};
}

// Decodes one UTF-8 sequence at i, which must be below text.size(), and moves i past it. Malformed
// input gives U+FFFD and advances a single byte, so a caller's loop always makes progress and can
// pick up again at the next valid character.
uint32_t NextCodepoint(std::string_view text, std::size_t& i) {
  auto byte = [&](std::size_t k) { return static_cast<uint8_t>(text[k]); };
  const uint8_t c = byte(i);
  int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
  // Catches stray continuation bytes and sequences cut off by the end of the text before any byte
  // beyond it is read.
  if (extra < 0 || (extra > 0 && i + static_cast<std::size_t>(extra) >= text.size())) {
    ++i;
    return 0xFFFD;
  }
  // The mask strips the length bits from the lead byte. For C3 A9 it leaves 3, and (3 << 6) | 0x29
  // gives 0xE9.
  uint32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
  for (int k = 1; k <= extra; ++k) {
    uint8_t next = byte(i + static_cast<std::size_t>(k));
    if ((next & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (next & 0x3F);
  }
  i += static_cast<std::size_t>(extra) + 1;
  return cp;
}

FontCache::~FontCache() {
  // Failed bakes are stored as null entries, hence the check.
  for (auto& [key, font] : baked_)
    if (font && font->texture) glDeleteTextures(1, &font->texture);
}

const std::vector<uint8_t>* FontCache::FontData(FontFace face) {
  if (auto it = files_.find(face); it != files_.end())
    return it->second.empty() ? nullptr : &it->second;
  // The entry exists before the search, so a face that can't be found stays empty and later calls
  // return null without looking again.
  std::vector<uint8_t>& data = files_[face];
  fs::path file = FindFontFile(face, contentDir_);
  if (!file.empty()) {
    std::ifstream in(file, std::ios::binary);
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (data.empty()) {
    // A missing style borrows the regular face's bytes and reports no problem if that works. The
    // check on the face ends the recursion.
    if (face != FontFace::Regular) {
      const std::vector<uint8_t>* regular = FontData(FontFace::Regular);
      if (regular) data = *regular;
    }
    if (data.empty() && problem_.empty())
      problem_ = std::string("no font: ") + FileOf(face).file +
                 " is not in content/fonts, /usr/share/fonts/truetype/dejavu or fontconfig "
                 "(install fonts-dejavu-core); text is not drawn";
  }
  return data.empty() ? nullptr : &data;
}

const BakedFont* FontCache::Get(FontFace face, int pixelSize) {
  pixelSize = std::clamp(pixelSize, 4, 256);
  const auto key = std::make_pair(face, pixelSize);
  if (auto it = baked_.find(key); it != baked_.end()) return it->second.get();
  // Sizes come from the layout and can change every frame while an element animates: keep the
  // cache small by dropping everything once it grows large.
  if (baked_.size() >= 48) {
    // Fonts returned earlier are destroyed here, so callers must not keep a pointer from Get
    // across a later call.
    for (auto& [k, font] : baked_)
      if (font && font->texture) glDeleteTextures(1, &font->texture);
    baked_.clear();
  }
  // The slot starts out null, so each failing return below leaves a null entry, and the same size
  // isn't baked again until the cache is emptied.
  std::unique_ptr<BakedFont>& slot = baked_[key];
  const std::vector<uint8_t>* data = FontData(face);
  if (!data) return nullptr;

  stbtt_fontinfo info;
  if (!stbtt_InitFont(&info, data->data(), stbtt_GetFontOffsetForIndex(data->data(), 0))) {
    if (problem_.empty()) problem_ = "the font file could not be read; text is not drawn";
    return nullptr;
  }
  // Small text gets double horizontal resolution, which keeps glyphs sharper at fractional
  // positions.
  const int oversample = pixelSize < 36 ? 2 : 1;
  int glyphCount = 0;
  for (const Range& r : kRanges) glyphCount += r.count;
  const float cell = static_cast<float>(pixelSize) * 1.25f * static_cast<float>(oversample) + 2.0f;
  // Estimates a starting size from the glyph area. At 16 pixels a cell is 42, and 224 glyphs at
  // 0.75 need about 296000 pixels, so side goes past 512 to 1024.
  int side = 64;
  while (static_cast<float>(side) * static_cast<float>(side) <
             cell * cell * static_cast<float>(glyphCount) * 0.75f &&
         side < 4096)
    side *= 2;

  std::vector<stbtt_packedchar> chars(static_cast<std::size_t>(glyphCount));
  std::vector<uint8_t> pixels;
  bool packed = false;
  // The estimate can be too small, so packing is retried with doubled sides up to 4096.
  for (; side <= 4096 && !packed; side *= 2) {
    pixels.assign(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), 0);
    stbtt_pack_context pack;
    if (!stbtt_PackBegin(&pack, pixels.data(), side, side, 0, 1, nullptr)) break;
    stbtt_PackSetOversampling(&pack, static_cast<unsigned>(oversample), 1);
    std::vector<stbtt_pack_range> ranges;
    int offset = 0;
    for (const Range& r : kRanges) {
      stbtt_pack_range pr{};
      // STBTT_POINT_SIZE makes the size refer to the em square, so it agrees with the em-based
      // scale used for the vertical metrics below.
      pr.font_size = STBTT_POINT_SIZE(static_cast<float>(pixelSize));
      pr.first_unicode_codepoint_in_range = r.first;
      pr.num_chars = r.count;
      pr.chardata_for_range = chars.data() + offset;
      offset += r.count;
      ranges.push_back(pr);
    }
    packed = stbtt_PackFontRanges(&pack, data->data(), 0, ranges.data(),
                                  static_cast<int>(ranges.size())) != 0;
    stbtt_PackEnd(&pack);
    // Leaving here skips the loop's doubling, so side still matches pixels for the texture
    // coordinates and the upload.
    if (packed) break;
  }
  if (!packed) return nullptr;

  auto font = std::make_unique<BakedFont>();
  font->pixelSize = static_cast<float>(pixelSize);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  const float scale = stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(pixelSize));
  font->ascent = static_cast<float>(ascent) * scale;
  // stb_truetype reports the descent as negative below the baseline; it is stored here as a
  // positive distance.
  font->descent = static_cast<float>(-descent) * scale;
  font->lineGap = static_cast<float>(gap) * scale;
  int offset = 0;
  for (const Range& r : kRanges) {
    for (int k = 0; k < r.count; ++k) {
      float x = 0.0f, y = 0.0f;
      stbtt_aligned_quad q;
      // Starting the pen at 0 gives a quad relative to the glyph's origin and leaves the advance
      // in x.
      stbtt_GetPackedQuad(chars.data(), side, side, offset + k, &x, &y, &q, 0);
      font->glyphs[static_cast<uint32_t>(r.first + k)] = {q.x0, q.y0, q.x1, q.y1, q.s0,
                                                          q.t0, q.s1, q.t1, x};
    }
    offset += r.count;
  }
  glGenTextures(1, &font->texture);
  glBindTexture(GL_TEXTURE_2D, font->texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, side, side, 0, GL_RED, GL_UNSIGNED_BYTE, pixels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // The font is stored only once it is complete; the cache keeps ownership and the caller gets a
  // plain pointer.
  slot = std::move(font);
  return slot.get();
}

}  // namespace engine::gl
