/*
 * Turns the UI's graphics into coloured triangles and draws them over the frame in the order the
 * UI gives. Draw maps a graphic's local rectangle to screen pixels and hands it to the matching
 * method, which picks a texture through UseTexture and appends vertices to one shared batch. Flush
 * sends that batch to GL when the texture changes, before a model view and at the end of Draw or
 * DrawOverlay. One shader serves pictures, built-in shapes, glyphs and glow, told apart by a mode
 * number in the vertices. Init has to succeed before anything is drawn.
 */
#include "engine/render/gl/ui_pass.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <map>

#include <epoxy/gl.h>
#include <stb_image.h>

#include "engine/core/engine.h"
#include "engine/render/gl/internal/texture_upload.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/model_view.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"

namespace engine::gl {

namespace fs = std::filesystem;

namespace {

// Screen pixels run from the bottom-left corner with y upward: on a 1080 by 1920 screen (540, 0)
// becomes (0, -1), the middle of the bottom edge. The mode arrives as a float, so 0.5 is added to
// make int() round instead of cut.
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec4 aShape;
layout(location = 5) in float aMode;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
flat out vec4 vShape;
flat out int vMode;
void main() {
  vUv = aUv;
  vColor = aColor;
  vLocal = aLocal;
  vShape = aShape;
  vMode = int(aMode + 0.5);
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Mode 1 measures the signed distance d to a rounded box, negative inside, and fades the edge over
// about one pixel with fwidth. A thickness above 0 keeps only the band from d = -thickness to 0:
// with 10, d = -5 stays -5, but d = -20 becomes |-20 + 5| - 5 = 10, which is outside. Mode 2 takes
// its coverage from the red channel alone.
const char* kFragmentShader = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
flat in vec4 vShape;
flat in int vMode;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
  if (vMode == 0) {
    fragColor = texture(uTexture, vUv) * vColor;
  } else if (vMode == 1) {
    vec2 half_ = vShape.xy;
    float radius = vShape.z;
    vec2 q = abs(vLocal) - (half_ - vec2(radius));
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
    if (vShape.w > 0.0) d = abs(d + vShape.w * 0.5) - vShape.w * 0.5;
    float aa = max(fwidth(d), 1e-4);
    float a = clamp(0.5 - d / aa, 0.0, 1.0);
    fragColor = vec4(vColor.rgb, vColor.a * a);
  } else if (vMode == 2) {
    fragColor = vec4(vColor.rgb, vColor.a * texture(uTexture, vUv).r);
  } else {
    float r = length(vLocal / max(vShape.xy, vec2(1e-4)));
    float f = clamp(1.0 - r, 0.0, 1.0);
    fragColor = vec4(vColor.rgb, vColor.a * f * f);
  }
  if (fragColor.a <= 0.0) discard;
}
)";

// The fragment shader compares vMode with these numbers, so both have to change together.
enum Mode : int { kTextured = 0, kShape = 1, kGlyphs = 2, kGlow = 3 };

// The built-in pictures: shapes drawn exactly at any size.
struct BuiltIn {
  Mode mode = kTextured;
  float radius = 0.0f;     // of the corners, local units
  float thickness = 0.0f;  // of a ring, local units (0: filled)
};

// The short side decides: a 200 by 100 ring gets radius 50 and thickness 10. For an unknown name
// `out` is left alone, and callers rely on that, since their default BuiltIn then means a textured
// quad.
bool FindBuiltIn(const std::string& name, glm::vec2 size, BuiltIn& out) {
  const float shortSide = std::min(std::abs(size.x), std::abs(size.y));
  if (name == "UI/Disc") {
    out = {kShape, shortSide * 0.5f, 0.0f};
  } else if (name == "UI/Ring") {
    out = {kShape, shortSide * 0.5f, shortSide * 0.1f};
  } else if (name == "UI/Rounded") {
    // A box 40 units high gets radius 20 instead of 28, because a corner cannot be larger than
    // half the short side.
    out = {kShape, std::min(28.0f, shortSide * 0.5f), 0.0f};
  } else if (name == "UI/Glow") {
    out = {kGlow, 0.0f, 0.0f};
  } else {
    return false;
  }
  return true;
}

FontFace FaceOf(FontStyle style) {
  switch (style) {
    case FontStyle::Bold:
      return FontFace::Bold;
    case FontStyle::Italic:
      return FontFace::Oblique;
    case FontStyle::BoldAndItalic:
      return FontFace::BoldOblique;
    case FontStyle::Normal:
    default:
      return FontFace::Regular;
  }
}

}  // namespace

UiPass::UiPass(fs::path contentDir) : fonts_(std::move(contentDir)) {}

// The GL context has to be current here. The zero checks cover a pass whose Init was not called or
// failed before the names were made.
UiPass::~UiPass() {
  ForgetPictures();
  if (white_) glDeleteTextures(1, &white_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

// Pointers returned by LoadPicture are dead after this, so it must not run in the middle of
// drawing. Remembered misses go too, so a file added since then can be found.
void UiPass::ForgetPictures() {
  for (auto& [path, p] : pictures_)
    if (p.texture) glDeleteTextures(1, &p.texture);
  pictures_.clear();
  boundTexture_ = 0;
}

bool UiPass::Init(std::string& error) {
  if (!program_.Build(kVertexShader, kFragmentShader, error)) return false;
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // The vertex array remembers which buffer is bound at each glVertexAttribPointer call, so vbo_
  // has to be bound first. Index and count have to agree with the layout locations in the vertex
  // shader.
  auto attribute = [](GLuint index, GLint count, std::size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, count, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offset));
  };
  attribute(0, 2, offsetof(Vertex, position));
  attribute(1, 2, offsetof(Vertex, uv));
  attribute(2, 4, offsetof(Vertex, color));
  attribute(3, 2, offsetof(Vertex, local));
  attribute(4, 4, offsetof(Vertex, shape));
  attribute(5, 1, offsetof(Vertex, mode));
  glBindVertexArray(0);

  // Sampling this white pixel yields 1, so a plain colour passes through the textured branch
  // unchanged. The default minifying filter expects mipmaps, and without GL_NEAREST this single
  // level would be an incomplete texture.
  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return true;
}

const UiPass::Picture* UiPass::LoadPicture(const std::string& path) {
  if (auto it = pictures_.find(path); it != pictures_.end())
    return it->second.texture ? &it->second : nullptr;
  // The entry goes in before the search, and its texture 0 is how a miss is remembered: later
  // calls return null without another look at the disk or another warning. std::map does not move
  // its nodes, so returned pointers survive the loading of other pictures.
  Picture& p = pictures_[path];
  if (!engine_) return nullptr;
  // A .png that is found but cannot be decoded ends the search; the .jpg is not tried then.
  for (const char* extension : {".png", ".jpg"}) {
    const std::optional<fs::path> file = engine_->ResolveResource(path + extension, "");
    if (!file) continue;
    int w = 0, h = 0, channels = 0;
    // The final 4 makes stb_image deliver RGBA whatever the file holds, as UploadRgbaTexture
    // needs; `channels` only reports the file's own count.
    stbi_uc* pixels = stbi_load(file->c_str(), &w, &h, &channels, 4);
    if (!pixels) {
      if (diagnostics_) diagnostics_->Warn(file->string() + ": not a picture stb_image can read");
      return nullptr;
    }
    p.texture = UploadRgbaTexture(w, h, pixels, GL_CLAMP_TO_EDGE);
    stbi_image_free(pixels);
    p.width = w;
    p.height = h;
    boundTexture_ = 0;
    return &p;
  }
  return nullptr;
}

// Only records the texture; the GL binding happens in Flush. Flush draws with boundTexture_, so it
// has to run before the new value is stored. Since 0 becomes white_, plain colours and built-in
// shapes in a row share one batch.
void UiPass::UseTexture(unsigned texture) {
  if (texture == 0) texture = white_;
  if (texture == boundTexture_) return;
  Flush();
  boundTexture_ = texture;
}

// Sets the program, uniforms, texture, vertex array and buffer itself, so other GL code may have
// changed them since the last batch. glBufferData replaces the whole store, so the batch can grow
// freely.
void UiPass::Flush() {
  if (vertices_.empty()) return;
  program_.Use();
  glUniform2f(program_.Uniform("uScreen"), screen_.x, screen_.y);
  glUniform1i(program_.Uniform("uTexture"), 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, boundTexture_ ? boundTexture_ : white_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
               vertices_.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
  glBindVertexArray(0);
  vertices_.clear();
}

// The offsets from `centre` stay in local units, so the shader's distance maths is not affected by
// the mapping's scale or rotation. Both triangles share the diagonal from min to max.
void UiPass::AddQuad(const Mapping& map, const Quad& q, glm::vec4 color, glm::vec2 centre,
                     glm::vec4 shape, float mode) {
  auto vertex = [&](glm::vec2 p, glm::vec2 uv) {
    return Vertex{map(p), uv, color, p - centre, shape, mode};
  };
  Vertex a = vertex(q.min, q.uvMin);
  Vertex b = vertex({q.max.x, q.min.y}, {q.uvMax.x, q.uvMin.y});
  Vertex c = vertex(q.max, q.uvMax);
  Vertex d = vertex({q.min.x, q.max.y}, {q.uvMin.x, q.uvMax.y});
  vertices_.insert(vertices_.end(), {a, b, c, a, c, d});
}

// Builds a fan from the centre to the rectangle's edge. Angles are stored as the distance swept
// from the start, so plain sorting puts them in drawing order for any origin.
void UiPass::AddRadial(const Mapping& map, glm::vec2 min, glm::vec2 max, float amount, int origin,
                       glm::vec4 color, glm::vec4 shape, float mode) {
  const glm::vec2 centre = (min + max) * 0.5f;
  const glm::vec2 half = (max - min) * 0.5f;
  // The negated comparisons also turn away NaN, and a zero width or height would divide by zero in
  // the texture coordinates below.
  if (!(half.x > 0.0f) || !(half.y > 0.0f) || !(amount > 0.0f)) return;
  constexpr float kPi = 3.14159265f;
  // Starts at the bottom, right, top or left and runs clockwise.
  constexpr std::array<float, 4> kStarts{-0.5f * kPi, 0.0f, 0.5f * kPi, kPi};
  const float start = kStarts[static_cast<std::size_t>(std::clamp(origin, 0, 3))];
  const float sweep = 2.0f * kPi * std::min(amount, 1.0f);
  std::vector<float> angles;
  // A full turn takes 64 steps, a quarter 16.
  const int steps = std::max(4, static_cast<int>(std::ceil(64.0f * std::min(amount, 1.0f))));
  for (int i = 0; i <= steps; ++i)
    angles.push_back(static_cast<float>(i) / static_cast<float>(steps) * sweep);
  // The rectangle's corners, so the fan follows its edges exactly.
  for (glm::vec2 corner :
       {glm::vec2(1, 1), glm::vec2(1, -1), glm::vec2(-1, -1), glm::vec2(-1, 1)}) {
    float a = std::atan2(corner.y * half.y, corner.x * half.x);
    // Turns the corner's angle into a clockwise distance from the start; adding 4 pi keeps the
    // fmod argument positive. From the top of a square (start pi/2) the corner (1, 1) at angle
    // pi/4 is reached after pi/4, inside a quarter fill's sweep of pi/2, while (1, -1) comes after
    // 3 pi/4 and is left out.
    float along = std::fmod(start - a + 4.0f * kPi, 2.0f * kPi);
    if (along > 0.0f && along < sweep) angles.push_back(along);
  }
  std::sort(angles.begin(), angles.end());
  // Follows the ray from the centre to whichever side it meets first. A ray parallel to one pair
  // of sides gets 1e9 for that pair, so the other distance wins.
  auto edge = [&](float along) {
    float a = start - along;
    glm::vec2 dir(std::cos(a), std::sin(a));
    float tx = std::abs(dir.x) > 1e-6f ? half.x / std::abs(dir.x) : 1e9f;
    float ty = std::abs(dir.y) > 1e-6f ? half.y / std::abs(dir.y) : 1e9f;
    return centre + dir * std::min(tx, ty);
  };
  auto vertex = [&](glm::vec2 p) {
    glm::vec2 uv((p.x - min.x) / (max.x - min.x), 1.0f - (p.y - min.y) / (max.y - min.y));
    return Vertex{map(p), uv, color, p - centre, shape, mode};
  };
  for (std::size_t i = 0; i + 1 < angles.size(); ++i)
    vertices_.insert(vertices_.end(),
                     {vertex(centre), vertex(edge(angles[i])), vertex(edge(angles[i + 1]))});
}

void UiPass::DrawImage(const Image& image, glm::vec4 color, const Mapping& map, glm::vec2 min,
                       glm::vec2 max) {
  const glm::vec2 size = max - min;
  BuiltIn builtIn;
  const Picture* picture = nullptr;
  // A built-in name wins over a file of the same name. With an empty sprite or a missing file the
  // image becomes a plain rectangle in its colour.
  if (!image.sprite.empty() && !FindBuiltIn(image.sprite.path, size, builtIn))
    picture = LoadPicture(image.sprite.path);
  if (picture && image.preserveAspect && picture->width > 0 && picture->height > 0) {
    float aspect = static_cast<float>(picture->width) / static_cast<float>(picture->height);
    // A square picture in a 200 by 100 rectangle becomes 100 by 100, centred.
    glm::vec2 fit = size.x / size.y > aspect ? glm::vec2(size.y * aspect, size.y)
                                             : glm::vec2(size.x, size.x / aspect);
    glm::vec2 centre = (min + max) * 0.5f;
    min = centre - fit * 0.5f;
    max = centre + fit * 0.5f;
  }
  UseTexture(picture ? picture->texture : 0);
  // Taken before the fill trims the quad, so a partly filled disc is cut off instead of being
  // squeezed into the smaller area.
  const glm::vec2 centre = (min + max) * 0.5f;
  const glm::vec4 shape(std::abs(max.x - min.x) * 0.5f, std::abs(max.y - min.y) * 0.5f,
                        builtIn.radius, builtIn.thickness);
  const float mode = static_cast<float>(builtIn.mode);

  // v is 1 at the bottom and 0 at the top because stb_image delivers the top row first.
  Quad q{min, max, {0.0f, 1.0f}, {1.0f, 0.0f}};
  if (image.type == ImageType::Filled) {
    const float amount = image.fillAmount();
    if (!(amount > 0.0f)) return;
    if (image.fillMethod == FillMethod::Radial360) {
      AddRadial(map, min, max, amount, image.fillOrigin, color, shape, mode);
      return;
    }
    const bool horizontal = image.fillMethod == FillMethod::Horizontal;
    const int axis = horizontal ? 0 : 1;
    const float length = (max - min)[axis] * amount;
    // Origin 1 fills from the right or the top. Position and texture coordinates are trimmed
    // together so the picture keeps its scale: a quarter filled from the top runs from v 0.25 at
    // its lower edge to 0 at its upper one.
    if (image.fillOrigin == 1) {
      q.min[axis] = max[axis] - length;
      q.uvMin[axis] = horizontal ? 1.0f - amount : amount;
    } else {
      q.max[axis] = min[axis] + length;
      q.uvMax[axis] = horizontal ? amount : 1.0f - amount;
    }
  }
  AddQuad(map, q, color, centre, shape, mode);
}

void UiPass::DrawImageOutline(const Image& image, const Outline& outline, const Mapping& map,
                              glm::vec2 min, glm::vec2 max) {
  const glm::vec2 size = max - min;
  const float w = outline.width;
  BuiltIn builtIn;
  const Picture* picture = nullptr;
  if (!image.sprite.empty() && !FindBuiltIn(image.sprite.path, size, builtIn))
    picture = LoadPicture(image.sprite.path);
  UseTexture(picture ? picture->texture : 0);
  const glm::vec2 grownMin = min - glm::vec2(w);
  const glm::vec2 grownMax = max + glm::vec2(w);
  // A rounded shape keeps its curve; a ring grows inward as well, so both its edges show.
  const float radius = builtIn.mode == kShape ? builtIn.radius + w : 0.0f;
  // A ring of radius 50 and thickness 10 with an outline of 2 becomes radius 52 and thickness 14,
  // so it spans 38 to 52 around the original 40 to 50.
  const float thickness = builtIn.thickness > 0.0f ? builtIn.thickness + 2.0f * w : 0.0f;
  const glm::vec4 shape(std::abs(grownMax.x - grownMin.x) * 0.5f,
                        std::abs(grownMax.y - grownMin.y) * 0.5f, radius, thickness);
  AddQuad(map, {grownMin, grownMax, {0.0f, 1.0f}, {1.0f, 0.0f}}, outline.color,
          (grownMin + grownMax) * 0.5f, shape, static_cast<float>(builtIn.mode));
}

void UiPass::DrawRawImage(const RawImage& image, glm::vec4 color, const Mapping& map, glm::vec2 min,
                          glm::vec2 max) {
  const glm::vec2 size = max - min;
  BuiltIn builtIn;
  const Picture* picture = nullptr;
  if (!image.texture.empty() && !FindBuiltIn(image.texture.path, size, builtIn))
    picture = LoadPicture(image.texture.path);
  UseTexture(picture ? picture->texture : 0);
  const glm::vec4 uv = image.uvRect;
  // uvRect holds x, y, width and height counted from the bottom, hence the flip: (0, 0.5, 1, 0.5)
  // gives v 0.5 at the bottom and 0 at the top, the upper half of the picture.
  Quad q{min, max, {uv.x, 1.0f - uv.y}, {uv.x + uv.z, 1.0f - (uv.y + uv.w)}};
  const glm::vec4 shape(std::abs(size.x) * 0.5f, std::abs(size.y) * 0.5f, builtIn.radius,
                        builtIn.thickness);
  AddQuad(map, q, color, (min + max) * 0.5f, shape, static_cast<float>(builtIn.mode));
}

void UiPass::LayoutText(std::string_view text, int fontSize, int alignment, FontFace face,
                        float lineSpacing, glm::vec4 color, const Mapping& map, glm::vec2 min,
                        glm::vec2 max, float pixelsPerUnit, bool shadow, const Outline& outline) {
  if (text.empty() || fontSize <= 0 || !(pixelsPerUnit > 0.0f)) return;
  // Asks for glyphs at the size they will have on the target, so they stay sharp: size 20 at 1.5
  // pixels per unit asks for 30.
  const int pixelSize =
      std::max(4, static_cast<int>(std::lround(static_cast<float>(fontSize) * pixelsPerUnit)));
  const BakedFont* font = fonts_.Get(face, pixelSize);
  if (!font) {
    if (!fontProblemSaid_ && diagnostics_ && !fonts_.problem().empty()) {
      diagnostics_->Warn(fonts_.problem());
      fontProblemSaid_ = true;
    }
    return;
  }
  // With a font baked at 30 pixels for size 20 this is 0.667, which brings the glyph metrics back
  // to local units.
  const float s = static_cast<float>(fontSize) / font->pixelSize;  // local units per atlas px
  const float width = max.x - min.x;

  // Break into lines at newlines and, where a line would run past the rectangle, between words.
  struct Line {
    std::vector<uint32_t> cps;
    float width = 0.0f;
  };
  std::vector<Line> lines(1);
  auto advanceOf = [&](uint32_t cp) {
    const Glyph* g = font->Find(cp);
    return g ? g->advance * s : 0.0f;
  };
  std::vector<uint32_t> word;
  float wordWidth = 0.0f;
  // A word carries the spaces in front of it: "ab cd" arrives as "ab" and " cd". One that does not
  // fit moves to a new line and drops those spaces. A word wider than the rectangle is not split
  // and runs past the edge. The half unit of slack absorbs rounding.
  auto placeWord = [&]() {
    Line& line = lines.back();
    if (!line.cps.empty() && line.width + wordWidth > width + 0.5f) {
      // Spaces that ended the line do not count.
      while (!line.cps.empty() && line.cps.back() == ' ') {
        line.width -= advanceOf(' ');
        line.cps.pop_back();
      }
      lines.emplace_back();
      std::size_t skip = 0;
      while (skip < word.size() && word[skip] == ' ') wordWidth -= advanceOf(word[skip++]);
      word.erase(word.begin(), word.begin() + static_cast<std::ptrdiff_t>(skip));
    }
    // Goes through lines.back() again because emplace_back may have moved the lines, which leaves
    // `line` dangling.
    lines.back().cps.insert(lines.back().cps.end(), word.begin(), word.end());
    lines.back().width += wordWidth;
    word.clear();
    wordWidth = 0.0f;
  };
  // NextCodepoint advances i, so the loop has no step of its own. Skipping '\r' makes "\r\n" count
  // as one break.
  for (std::size_t i = 0; i < text.size();) {
    uint32_t cp = NextCodepoint(text, i);
    if (cp == '\r') continue;
    if (cp == '\n') {
      placeWord();
      lines.emplace_back();
      continue;
    }
    if (cp == ' ' && !word.empty() && word.back() != ' ') placeWord();
    word.push_back(cp);
    wordWidth += advanceOf(cp);
  }
  placeWord();

  const float lineHeight = font->lineHeight() * s * lineSpacing;
  // Line spacing counts only between baselines, so a single line has the same height whatever the
  // spacing. `lines` starts with one entry, so size() - 1 cannot wrap around.
  const float blockHeight =
      lineHeight * static_cast<float>(lines.size() - 1) + (font->ascent + font->descent) * s;
  // Alignment counts a 3 by 3 grid row by row from the top left: 5 gives column 2 and row 1, right
  // and middle.
  const int column = std::clamp(alignment, 0, 8) % 3;
  const int row = std::clamp(alignment, 0, 8) / 3;
  float top = row == 0   ? max.y
              : row == 1 ? (min.y + max.y) * 0.5f + blockHeight * 0.5f
                         : min.y + blockHeight;

  UseTexture(font->texture);
  const glm::vec4 noShape(0.0f);
  auto drawLines = [&](glm::vec2 offset, glm::vec4 ink) {
    for (std::size_t k = 0; k < lines.size(); ++k) {
      const Line& line = lines[k];
      float x = column == 0   ? min.x
                : column == 1 ? (min.x + max.x - line.width) * 0.5f
                              : max.x - line.width;
      x += offset.x;
      const float baseline = top - font->ascent * s - lineHeight * static_cast<float>(k) + offset.y;
      for (uint32_t cp : line.cps) {
        const Glyph* g = font->Find(cp);
        if (!g) continue;
        // A glyph without a picture, such as a space, draws nothing but still advances x. Glyph y
        // runs downward from the baseline, so y1 is the lower edge and goes with v1.
        if (g->x1 > g->x0) {
          Quad q{{x + g->x0 * s, baseline - g->y1 * s},
                 {x + g->x1 * s, baseline - g->y0 * s},
                 {g->u0, g->v1},
                 {g->u1, g->v0}};
          AddQuad(map, q, ink, glm::vec2(0.0f), noShape, static_cast<float>(kGlyphs));
        }
        x += g->advance * s;
      }
    }
  };
  if (outline.present()) {
    // Eight copies around each glyph make a rim of the outline's colour on every side.
    const float d = outline.width;
    // 0.7071 is 1/sqrt(2), so the diagonal copies lie as far out as the straight ones: a width of
    // 2 shifts them by 1.41 on both axes.
    const float e = d * 0.7071f;
    for (glm::vec2 offset :
         {glm::vec2(d, 0), glm::vec2(-d, 0), glm::vec2(0, d), glm::vec2(0, -d), glm::vec2(e, e),
          glm::vec2(-e, e), glm::vec2(e, -e), glm::vec2(-e, -e)})
      drawLines(offset, outline.color);
  }
  // Light text gets a soft dark shadow so that it reads over the bright parts of the world.
  const float luminance = 0.3f * color.r + 0.59f * color.g + 0.11f * color.b;
  if (shadow && !outline.present() && luminance > 0.5f) {
    // Size 40 gives an offset of 2 units, and sizes up to 30 get 1.5. The shadow falls to the
    // right and down, as y runs upward, and its alpha follows the text's so both fade together.
    const float d = std::max(1.5f, static_cast<float>(fontSize) * 0.05f);
    drawLines({d, -d}, glm::vec4(0.0f, 0.0f, 0.0f, 0.4f * color.a));
  }
  drawLines({0.0f, 0.0f}, color);
}

void UiPass::DrawText(const Text& text, glm::vec4 color, const Mapping& map, glm::vec2 min,
                      glm::vec2 max, float pixelsPerUnit) {
  LayoutText(text.text, text.fontSize, static_cast<int>(text.alignment), FaceOf(text.fontStyle),
             text.lineSpacing, color, map, min, max, pixelsPerUnit, true,
             {text.outlineColor, text.outlineWidth});
}

// Returns with depth test, culling and blending off, so whatever draws next has to set the state
// it needs. Without a UISystem no GL state is touched.
void UiPass::Draw(Engine& engine, const FrameView& view) {
  UISystem* ui = engine.Get<UISystem>();
  if (!ui) return;
  diagnostics_ = &engine.diagnostics();
  engine_ = &engine;
  screen_ = view.screenSize;
  boundTexture_ = 0;

  // Each button tints its target graphic, or the first graphic on its own object.
  std::map<const Graphic*, glm::vec4> tints;
  for (Button* b : engine.FindAll<Button>()) {
    if (!b->isActiveAndEnabled()) continue;
    const Graphic* target = b->targetGraphic.get();
    if (!target) target = b->object().GetComponent<Graphic>();
    // When several buttons share a target, the last one found sets the tint.
    if (target) tints[target] = b->currentTint();
  }

  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // The second pair of factors leaves the target's alpha as it was; only the colours blend.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  const float targetPerScreen = static_cast<float>(view.height) / std::max(view.screenSize.y, 1.0f);
  for (Graphic* g : ui->DrawOrder()) {
    UIRect* rect = g->rect();
    if (!rect) continue;
    glm::vec4 color = g->color;
    if (auto it = tints.find(g); it != tints.end()) color *= it->second;
    if (!(color.a > 0.002f)) continue;
    const UIRectArea area = rect->rect();
    const glm::vec2 size = area.size();
    // Guards the divisions by size below. Negative sizes pass.
    if (!(std::abs(size.x) > 1e-4f) || !(std::abs(size.y) > 1e-4f)) continue;
    // Three corners give the mapping. If (-50, -20) to (50, 20) has its min at screen (100, 200)
    // and the other two corners at (300, 200) and (100, 280), ex is (2, 0), ey is (0, 2) and the
    // origin (200, 240), which is where local (0, 0) lands.
    const glm::vec2 o = rect->LocalToScreen(area.min);
    const glm::vec2 ex = (rect->LocalToScreen({area.max.x, area.min.y}) - o) / size.x;
    const glm::vec2 ey = (rect->LocalToScreen({area.min.x, area.max.y}) - o) / size.y;
    Mapping map{o - ex * area.min.x - ey * area.min.y, ex, ey};
    if (auto* image = dynamic_cast<Image*>(g)) {
      // Drawn first so that the image covers the middle and only the rim shows.
      if (image->hasOutline())
        DrawImageOutline(*image, {image->outlineColor, image->outlineWidth}, map, area.min,
                         area.max);
      DrawImage(*image, color, map, area.min, area.max);
    } else if (auto* raw = dynamic_cast<RawImage*>(g)) {
      DrawRawImage(*raw, color, map, area.min, area.max);
    } else if (auto* text = dynamic_cast<Text*>(g)) {
      // Target pixels per local unit: 1.5 screen pixels per unit on a target twice as high as the
      // screen give 3.
      DrawText(*text, color, map, area.min, area.max, glm::length(ey) * targetPerScreen);
    } else if (auto* models = dynamic_cast<ModelView*>(g)) {
      DrawModelView(*models, color, map, area.min, area.max);
    }
  }
  Flush();
  glDisable(GL_BLEND);
}

std::pair<glm::vec2, glm::vec2> UiPass::OverlayArea(glm::vec2 screen) {
  // The bottom-left corner: the top of the screen is where the loot count and the buttons are.
  const float unit = screen.x / 1080.0f;  // overlay sizes are for a 1080 px width
  // A screen 540 pixels wide gets a strip of 280 by 32.
  return {glm::vec2(0.0f), glm::vec2(560.0f, 64.0f) * unit};
}

void UiPass::DrawModelView(const ModelView& view, glm::vec4 color, const Mapping& map,
                           glm::vec2 min, glm::vec2 max) {
  if (!drawModels_) return;
  // What is batched so far lies under the picture.
  Flush();
  glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  // The mapping may rotate the rectangle, so all four corners are needed to find the upright box
  // around it.
  for (glm::vec2 corner : {min, max, glm::vec2(min.x, max.y), glm::vec2(max.x, min.y)}) {
    lo = glm::min(lo, map(corner));
    hi = glm::max(hi, map(corner));
  }
  drawModels_(view, color, lo, hi);
  // The drawer runs its own GL code, so the state for the remaining graphics is set again.
  // Framebuffer and viewport are not restored here; the drawer has to leave them as they were.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
}

void UiPass::DrawOverlay(const std::string& text, const FrameView& view) {
  if (text.empty()) return;
  screen_ = view.screenSize;
  boundTexture_ = 0;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  const float unit = view.screenSize.x / 1080.0f;  // overlay sizes are for a 1080 px width
  const auto [min, max] = OverlayArea(view.screenSize);
  // With this mapping local units are screen pixels, so the sizes below are already scaled by
  // `unit`.
  const Mapping identity;
  UseTexture(0);
  AddQuad(identity, {min, max, {0, 0}, {1, 1}}, glm::vec4(0.0f, 0.0f, 0.0f, 0.6f), glm::vec2(0.0f),
          glm::vec4(0.0f), static_cast<float>(kTextured));
  const float targetPerScreen = static_cast<float>(view.height) / std::max(view.screenSize.y, 1.0f);
  LayoutText(text, static_cast<int>(std::lround(34.0f * unit)),
             static_cast<int>(TextAlignment::MiddleCenter), FontFace::Regular, 1.0f,
             glm::vec4(0.85f, 1.0f, 0.85f, 1.0f), identity, min, max, targetPerScreen, false,
             Outline{});
  Flush();
  glDisable(GL_BLEND);
}

}  // namespace engine::gl
