#pragma once
// BlobShadow: a soft dark patch on the ground under its object, drawn by the window's renderer
// (characters carry one instead of a real shadow). Headless it keeps its state only.
#include "engine/scene/scene_object.h"

namespace engine {

class BlobShadow : public Component {
 public:
  static void Reflect(TypeBuilder<BlobShadow>& t) { t.Field("radius", &BlobShadow::radius); }

  // [Units: m] at scale 1; it grows with the larger of the object's horizontal scales.
  float radius = 0.5f;
};

}  // namespace engine
