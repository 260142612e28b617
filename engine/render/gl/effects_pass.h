#pragma once
// Soft things drawn over the opaque world: ground shadows under characters, the glow of point
// lights, particles (simulated here, from each ParticleEffect's settings while it plays) and
// trail ribbons (from the positions each Trail's object passed through).
#include <cstdint>
#include <deque>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/gl/frame_view.h"
#include "engine/render/gl/gl_program.h"

namespace engine {
class Engine;
class ParticleEffect;
}  // namespace engine

namespace engine::gl {

class EffectsPass {
 public:
  EffectsPass() = default;
  ~EffectsPass();
  EffectsPass(const EffectsPass&) = delete;
  EffectsPass& operator=(const EffectsPass&) = delete;

  bool Init(std::string& error);
  // Moves particles and trails on by the frame's game time (once per engine frame: drawing the
  // same frame again leaves them where they are).
  void Update(Engine& engine, const FrameView& view);
  void DrawShadowsAndGlows(Engine& engine, const FrameView& view);  // after opaque geometry
  void DrawParticlesAndTrails(const FrameView& view);               // after blended geometry

  std::size_t particleCount() const;

 private:
  enum Shape : int { kFlat = 0, kSoftDisc = 1, kGlow = 2 };
  struct Vertex {
    glm::vec3 position;
    glm::vec4 color;
    glm::vec2 uv;  // -1..1 across a disc
    float shape;
  };
  struct Particle {
    glm::vec3 position;
    glm::vec3 velocity;
    float age;
    float life;
    float size;
    glm::vec4 color;
  };
  struct Emitter {
    std::vector<Particle> particles;
    float pending = 0.0f;  // particles owed by the emission rate
    std::minstd_rand random;
    bool seen = false;
  };
  struct TrailPoint {
    glm::vec3 position;
    float birth;
  };
  struct TrailState {
    std::deque<TrailPoint> points;
    glm::vec3 head{0.0f};  // where the object is now
    float time = 1.0f;     // [Units: s] how long a point stays
    float startWidth = 0.1f;
    float endWidth = 0.0f;
    glm::vec4 color{1.0f};
    bool seen = false;
  };

  void UpdateEmitter(Emitter& e, const ParticleEffect* effect, float dt);
  void Billboard(std::vector<Vertex>& out, const FrameView& view, glm::vec3 centre, float radius,
                 glm::vec4 color, Shape shape);
  void Flat(std::vector<Vertex>& out, glm::vec3 centre, float radius, glm::vec4 color);
  void Submit(const std::vector<Vertex>& vertices, const FrameView& view);

  Program program_;
  unsigned vao_ = 0;
  unsigned vbo_ = 0;
  std::map<uint64_t, Emitter> emitters_;
  std::map<uint64_t, TrailState> trails_;
  std::vector<Vertex> scratch_;
  int64_t updatedFrame_ = -1;
};

}  // namespace engine::gl
