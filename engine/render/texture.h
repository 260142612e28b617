#pragma once
// A picture by name: a file under content/resources ("Textures/pointer", without extension,
// PNG or JPEG), or "" for plain white. Headless only the name is kept; the window loads the file.
// The window also draws these shapes, sharp at any size, tinted by the element's colour:
//   "UI/Disc"     a filled circle (ellipse) in the element's rectangle
//   "UI/Ring"     its outline, a tenth of the diameter thick
//   "UI/Rounded"  the rectangle with rounded corners
//   "UI/Glow"     a soft round glow fading out to the edges
#include <string>

#include "engine/scene/scene_object.h"  // reflection.h needs SceneObject complete

namespace engine {

struct Texture {
  std::string path;
  bool empty() const { return path.empty(); }
  friend bool operator==(const Texture&, const Texture&) = default;
};

template <>
struct FieldCodec<Texture> {
  static void Read(const FieldSource& s, Texture& v, LoadContext& ctx) {
    if (s.isNull()) {
      v.path.clear();
    } else if (s.isString()) {
      v.path = s.asString();
    } else {
      ctx.Error("expected a texture name (a string)");
    }
  }
  static void Remap(Texture&, const CloneMap&) {}
};

}  // namespace engine
