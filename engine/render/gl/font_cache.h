#pragma once
// Text rasterised with stb_truetype from DejaVu Sans (regular, bold, oblique and bold oblique):
// each style and pixel size is packed once into an atlas texture of coverage values.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine::gl {

enum class FontFace : uint8_t { Regular, Bold, Oblique, BoldOblique };

struct Glyph {
  float x0, y0, x1, y1;  // [Units: px] quad from the pen position, y down
  float u0, v0, u1, v1;  // atlas coordinates
  float advance;         // [Units: px]
};

struct BakedFont {
  unsigned texture = 0;
  float pixelSize = 0.0f;  // [Units: px] em size
  float ascent = 0.0f;     // [Units: px] above the baseline
  float descent = 0.0f;    // [Units: px] below the baseline (positive)
  float lineGap = 0.0f;
  std::unordered_map<uint32_t, Glyph> glyphs;
  const Glyph* Find(uint32_t codepoint) const;  // '?' for one the atlas lacks
  float lineHeight() const { return ascent + descent + lineGap; }
};

// The font file of a face: content/fonts first, then the system's DejaVu folder, then fontconfig.
std::filesystem::path FindFontFile(FontFace face, const std::filesystem::path& contentDir);

// Reads one UTF-8 code point at `i` and moves `i` past it (U+FFFD for a bad sequence).
uint32_t NextCodepoint(std::string_view text, std::size_t& i);

class FontCache {
 public:
  explicit FontCache(std::filesystem::path contentDir) : contentDir_(std::move(contentDir)) {}
  ~FontCache();
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;

  // Null when no font file can be read (text is then not drawn; said once in `problem()`).
  const BakedFont* Get(FontFace face, int pixelSize);
  const std::string& problem() const { return problem_; }

 private:
  const std::vector<uint8_t>* FontData(FontFace face);

  std::filesystem::path contentDir_;
  std::map<FontFace, std::vector<uint8_t>> files_;
  std::map<std::pair<FontFace, int>, std::unique_ptr<BakedFont>> baked_;
  std::string problem_;
};

}  // namespace engine::gl
