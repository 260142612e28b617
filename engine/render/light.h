#pragma once
// Light: a directional light shines along its object's +Z (the window uses the first one).
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/scene/scene_object.h"

namespace engine {

enum class LightType : uint8_t { Directional, Point, Spot };

class Light : public Component {
 public:
  static void Reflect(TypeBuilder<Light>& t) {
    t.Field("lightType", &Light::type)  // "type" names the component in scene files
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("range", &Light::range);
  }

  LightType type = LightType::Directional;  // field "lightType": 0 directional, 1 point, 2 spot
  glm::vec4 color{1.0f};
  float intensity = 1.0f;  // [Limit: >= 0]
  float range = 10.0f;     // [Units: units] point and spot lights
};

}  // namespace engine
