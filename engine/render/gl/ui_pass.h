#pragma once
// The user interface over the 3D view: every graphic of every canvas in the UI's draw order.
// Images are plain colours, pictures from content/resources (PNG) or one of the built-in shapes
// (see engine/render/texture.h), drawn whole or in part by their fill fraction; text is set in
// DejaVu Sans; a button's target graphic takes the button's tint (pressed, disabled).
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/gl/font_cache.h"
#include "engine/render/gl/frame_view.h"
#include "engine/render/gl/gl_program.h"

namespace engine {
class Diagnostics;
class Engine;
class Graphic;
class Image;
class ModelView;
class RawImage;
class Text;
}  // namespace engine

namespace engine::gl {

class UiPass {
 public:
  explicit UiPass(std::filesystem::path contentDir);
  ~UiPass();
  UiPass(const UiPass&) = delete;
  UiPass& operator=(const UiPass&) = delete;

  // Draws a ModelView's models, tinted, into its rectangle (engine screen pixels, min and max).
  using ModelViewDrawer = std::function<void(const ModelView&, glm::vec4, glm::vec2, glm::vec2)>;

  bool Init(std::string& error);
  // ModelViews are drawn in their place in the draw order by `drawModels` (none: left out).
  void SetModelViewDrawer(ModelViewDrawer drawModels) { drawModels_ = std::move(drawModels); }
  void Draw(Engine& engine, const FrameView& view);
  // Small text on a dark strip at the bottom-left corner (the frame-time overlay).
  void DrawOverlay(const std::string& text, const FrameView& view);
  // Where that strip goes on a screen of that size: min and max corners in screen pixels.
  static std::pair<glm::vec2, glm::vec2> OverlayArea(glm::vec2 screen);
  // Deletes the pictures loaded so far; each is read again from its file when next drawn.
  void ForgetPictures();

 private:
  struct Vertex {
    glm::vec2 position;  // engine screen pixels
    glm::vec2 uv;
    glm::vec4 color;
    glm::vec2 local;  // relative to the shape's centre (built-in shapes)
    glm::vec4 shape;  // half width, half height, corner radius, ring thickness
    float mode;
  };
  // Local (element) coordinates to engine screen pixels.
  struct Mapping {
    glm::vec2 origin{0.0f};
    glm::vec2 ex{1.0f, 0.0f};
    glm::vec2 ey{0.0f, 1.0f};
    glm::vec2 operator()(glm::vec2 p) const { return origin + ex * p.x + ey * p.y; }
  };
  struct Picture {
    unsigned texture = 0;
    int width = 0;
    int height = 0;
  };
  struct Quad {
    glm::vec2 min, max;      // local
    glm::vec2 uvMin, uvMax;  // texture coordinates at min and max
  };

  struct Outline {
    glm::vec4 color{0.0f};
    float width = 0.0f;  // local units
    bool present() const { return color.a > 0.0f && width > 0.0f; }
  };

  void DrawImage(const Image& image, glm::vec4 color, const Mapping& map, glm::vec2 min,
                 glm::vec2 max);
  // The image's shape grown by the outline's width on every side, in the outline's colour.
  void DrawImageOutline(const Image& image, const Outline& outline, const Mapping& map,
                        glm::vec2 min, glm::vec2 max);
  void DrawRawImage(const RawImage& image, glm::vec4 color, const Mapping& map, glm::vec2 min,
                    glm::vec2 max);
  void DrawText(const Text& text, glm::vec4 color, const Mapping& map, glm::vec2 min, glm::vec2 max,
                float pixelsPerUnit);
  void LayoutText(std::string_view text, int fontSize, int alignment, FontFace face,
                  float lineSpacing, glm::vec4 color, const Mapping& map, glm::vec2 min,
                  glm::vec2 max, float pixelsPerUnit, bool shadow, const Outline& outline);
  void AddQuad(const Mapping& map, const Quad& q, glm::vec4 color, glm::vec2 centre,
               glm::vec4 shape, float mode);
  void AddRadial(const Mapping& map, glm::vec2 min, glm::vec2 max, float amount, int origin,
                 glm::vec4 color, glm::vec4 shape, float mode);
  void UseTexture(unsigned texture);
  void Flush();
  // A picture resource ("ui/logo" -> resources/ui/logo.png or .jpg) found through the engine
  // being drawn; cached, misses too.
  const Picture* LoadPicture(const std::string& path);

  void DrawModelView(const ModelView& view, glm::vec4 color, const Mapping& map, glm::vec2 min,
                     glm::vec2 max);

  const Engine* engine_ = nullptr;  // the engine being drawn; pictures are found through it
  ModelViewDrawer drawModels_;
  FontCache fonts_;
  Program program_;
  unsigned vao_ = 0;
  unsigned vbo_ = 0;
  unsigned white_ = 0;
  unsigned boundTexture_ = 0;
  glm::vec2 screen_{1.0f};
  std::vector<Vertex> vertices_;
  std::map<std::string, Picture> pictures_;
  Diagnostics* diagnostics_ = nullptr;
  bool fontProblemSaid_ = false;
};

}  // namespace engine::gl
