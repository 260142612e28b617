#pragma once
// A picture by name: a file under content/resources ("Textures/pointer", without extension),
// or "" for plain white. Headless only the name is kept; the window loads the file.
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
