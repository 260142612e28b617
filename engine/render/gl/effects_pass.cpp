/*
 * Simulates particles and trails on the CPU and draws them, with blob shadows and light glows, as
 * blended triangles through one shader and one streaming vertex buffer. Init must succeed before
 * anything is drawn. Update then advances the per-component state held in emitters_ and trails_,
 * and DrawParticlesAndTrails reads that state, while DrawShadowsAndGlows reads the scene directly.
 * Both draw calls fill scratch_, hand it to Submit, and finish with depth writes and culling on
 * and blending off.
 */
#include "engine/render/gl/effects_pass.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/engine.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/light.h"
#include "engine/render/particle_effect.h"
#include "engine/render/trail.h"

namespace engine::gl {

namespace {

const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUv;
layout(location = 3) in float aShape;
uniform mat4 uViewProjection;
out vec4 vColor;
out vec2 vUv;
flat out int vShape;
void main() {
  vColor = aColor;
  vUv = aUv;
  vShape = int(aShape + 0.5);
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// vUv is the offset from the quad's centre, with length 1 at the disc's edge. Shape 1 stays solid
// up to 0.55 and then fades; shape 2 falls off with the square, so halfway out it has a quarter of
// its strength. Shape 0 keeps the vertex alpha. The quad's corners lie beyond length 1 and are
// discarded.
const char* kFragmentShader = R"(#version 330 core
in vec4 vColor;
in vec2 vUv;
flat in int vShape;
out vec4 fragColor;
void main() {
  float a = 1.0;
  float r = length(vUv);
  if (vShape == 1) {
    a = 1.0 - smoothstep(0.55, 1.0, r);
  } else if (vShape == 2) {
    float f = clamp(1.0 - r, 0.0, 1.0);
    a = f * f;
  }
  if (a <= 0.0) discard;
  fragColor = vec4(vColor.rgb, vColor.a * a);
}
)";

constexpr std::size_t kMaxParticlesPerEffect = 600;
constexpr float kGravity = 3.0f;        // [Units: units/s^2]
constexpr float kDrag = 1.2f;           // [Units: 1/s]
constexpr float kTrailSpacing = 0.05f;  // [Units: units] between stored trail points

// Joins both parts of the id, so an object with the same index but another generation gets its own
// state: index 3, generation 2 gives 0x300000002.
uint64_t KeyOf(const Object& o) {
  return (static_cast<uint64_t>(o.id().index) << 32) | o.id().generation;
}

// The generator's smallest value isn't 0, so it is subtracted first; the result covers 0..1 with
// both ends included.
float Uniform01(std::minstd_rand& r) {
  return static_cast<float>(r() - std::minstd_rand::min()) /
         static_cast<float>(std::minstd_rand::max() - std::minstd_rand::min());
}

}  // namespace

// The GL context must still be current here. The names stay 0 until Init creates them.
EffectsPass::~EffectsPass() {
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool EffectsPass::Init(std::string& error) {
  if (!program_.Build(kVertexShader, kFragmentShader, error)) return false;
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  // glVertexAttribPointer records the buffer bound at the time of the call, so vbo_ has to be
  // bound before the attributes are described.
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<void*>(offsetof(Vertex, color)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<void*>(offsetof(Vertex, uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<void*>(offsetof(Vertex, shape)));
  glBindVertexArray(0);
  return true;
}

std::size_t EffectsPass::particleCount() const {
  std::size_t n = 0;
  for (const auto& [key, e] : emitters_) n += e.particles.size();
  return n;
}

// Ages and moves the existing particles first and spawns afterwards, so a new particle starts
// exactly at the origin with age 0. A null effect means its component is no longer active: the
// particles go on but none are added.
void EffectsPass::UpdateEmitter(Emitter& e, const ParticleEffect* effect, float dt) {
  for (Particle& p : e.particles) {
    p.age += dt;
    // Exponential decay gives the same slowdown however the time is split: two half steps multiply
    // to one full step.
    p.velocity *= std::exp(-kDrag * dt);
    p.velocity.y -= kGravity * dt * 0.3f;
    p.position += p.velocity * dt;
  }
  std::erase_if(e.particles, [](const Particle& p) { return p.age >= p.life; });
  if (!effect || !effect->isPlaying()) {
    // Dropping the owed fraction keeps a restarted effect from beginning with a leftover particle.
    e.pending = 0.0f;
    return;
  }
  // Fractions carry over between frames: a rate of 30 per second at 1/60 s adds 0.5, so one
  // particle appears every second frame.
  e.pending += std::max(effect->emissionRate, 0.0f) * dt;
  const glm::vec3 origin = effect->transform().position();
  while (e.pending >= 1.0f) {
    e.pending -= 1.0f;
    // pending has already been reduced, so particles over the cap are dropped, not saved up for a
    // later burst.
    if (e.particles.size() >= kMaxParticlesPerEffect) continue;
    // y lies in 0.5..1.5, so the direction points upward and never has zero length, which
    // normalize needs.
    glm::vec3 dir(Uniform01(e.random) * 2.0f - 1.0f, 0.5f + Uniform01(e.random),
                  Uniform01(e.random) * 2.0f - 1.0f);
    Particle p;
    p.position = origin;
    p.velocity = glm::normalize(dir) * effect->startSpeed * (0.6f + 0.4f * Uniform01(e.random));
    p.age = 0.0f;
    // The floor keeps life at 0.035 or more, so dividing age by life when drawing is well defined.
    p.life = std::max(effect->startLifetime, 0.05f) * (0.7f + 0.3f * Uniform01(e.random));
    p.size = std::max(effect->startSize, 0.0f) * (0.7f + 0.3f * Uniform01(e.random));
    p.color = effect->startColor;
    e.particles.push_back(p);
  }
}

void EffectsPass::Update(Engine& engine, const FrameView& view) {
  if (view.frame == updatedFrame_) return;
  updatedFrame_ = view.frame;
  // The cap keeps a long frame from flinging particles far or emitting a large burst at once.
  const float dt = std::clamp(view.deltaTime, 0.0f, 0.25f);
  // Mark and sweep: flags are cleared, the active effects set theirs, and entries left unmarked
  // belong to effects that are disabled or gone.
  for (auto& [key, e] : emitters_) e.seen = false;
  for (ParticleEffect* effect : engine.FindAll<ParticleEffect>()) {
    if (!effect->isActiveAndEnabled()) continue;
    auto [it, added] = emitters_.try_emplace(KeyOf(*effect));
    // The seed falls in 1..2147483646, the valid states of minstd_rand, and depends only on the
    // key, so the same id repeats the same sequence.
    if (added) it->second.random.seed(static_cast<uint32_t>(KeyOf(*effect) % 2147483646u) + 1u);
    it->second.seen = true;
    UpdateEmitter(it->second, effect, dt);
  }
  // Particles of an effect that went away live out their time.
  for (auto it = emitters_.begin(); it != emitters_.end();) {
    if (!it->second.seen) UpdateEmitter(it->second, nullptr, dt);
    if (!it->second.seen && it->second.particles.empty())
      it = emitters_.erase(it);
    else
      ++it;
  }

  for (auto& [key, t] : trails_) t.seen = false;
  for (Trail* trail : engine.FindAll<Trail>()) {
    if (!trail->isActiveAndEnabled()) continue;
    TrailState& s = trails_[KeyOf(*trail)];
    s.seen = true;
    s.time = std::max(trail->time, 0.0f);
    s.startWidth = trail->startWidth;
    s.endWidth = trail->endWidth;
    s.color = trail->color;
    s.head = trail->transform().position();
    // Spacing by distance keeps a resting object from piling up points. At 0.02 units per frame a
    // point is stored every third frame.
    if (trail->emitting &&
        (s.points.empty() || glm::length(s.head - s.points.back().position) >= kTrailSpacing))
      s.points.push_back({s.head, view.time});
    while (!s.points.empty() && view.time - s.points.front().birth > s.time) s.points.pop_front();
  }
  // Unlike particles, a trail vanishes at once when its component is disabled or gone.
  std::erase_if(trails_, [](const auto& entry) { return !entry.second.seen; });
}

// Appends two triangles facing the camera. The corners' uv of -1..1 lets the fragment shader cut a
// disc out of the square.
void EffectsPass::Billboard(std::vector<Vertex>& out, const FrameView& view, glm::vec3 centre,
                            float radius, glm::vec4 color, Shape shape) {
  const glm::vec3 r = view.cameraRight * radius;
  const glm::vec3 u = view.cameraUp * radius;
  const float s = static_cast<float>(shape);
  const Vertex a{centre - r - u, color, {-1, -1}, s}, b{centre + r - u, color, {1, -1}, s},
      c{centre + r + u, color, {1, 1}, s}, d{centre - r + u, color, {-1, 1}, s};
  out.insert(out.end(), {a, b, c, a, c, d});
}

// The same quad laid in the ground plane, independent of the camera, with the glow falloff for a
// soft edge.
void EffectsPass::Flat(std::vector<Vertex>& out, glm::vec3 centre, float radius, glm::vec4 color) {
  const float s = static_cast<float>(kGlow);
  const glm::vec3 x(radius, 0.0f, 0.0f), z(0.0f, 0.0f, radius);
  const Vertex a{centre - x - z, color, {-1, -1}, s}, b{centre + x - z, color, {1, -1}, s},
      c{centre + x + z, color, {1, 1}, s}, d{centre - x + z, color, {-1, 1}, s};
  out.insert(out.end(), {a, b, c, a, c, d});
}

void EffectsPass::Submit(const std::vector<Vertex>& vertices, const FrameView& view) {
  if (vertices.empty()) return;
  program_.Use();
  glUniformMatrix4fv(program_.Uniform("uViewProjection"), 1, GL_FALSE,
                     glm::value_ptr(view.viewProjection));
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Replaces the whole buffer on each call, so nothing carries over from the previous batch.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
               vertices.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
  glBindVertexArray(0);
}

void EffectsPass::DrawShadowsAndGlows(Engine& engine, const FrameView& view) {
  glEnable(GL_DEPTH_TEST);
  // Depth is tested but not written: opaque objects hide these quads, while the quads don't hide
  // one another or what is drawn later.
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);

  // A soft dark patch under every object with a blob shadow (the characters).
  scratch_.clear();
  const glm::vec4 shade(0.0f, 0.0f, 0.0f, 0.3f);
  for (BlobShadow* b : engine.FindAll<BlobShadow>()) {
    if (!b->isActiveAndEnabled()) continue;
    glm::vec3 s = b->transform().lossyScale();
    // Absolute values keep the radius positive on mirrored objects.
    float radius = b->radius * std::max(std::abs(s.x), std::abs(s.z));
    Flat(scratch_, b->transform().position() + glm::vec3(0.0f, 0.03f, 0.0f), radius, shade);
  }
  // Together with the 0.03 lift, the offset pulls the patches toward the viewer so they don't
  // flicker against the ground they lie on.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1.0f, -4.0f);
  // The alpha factors ZERO and ONE leave the framebuffer's own alpha unchanged.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  Submit(scratch_, view);
  glDisable(GL_POLYGON_OFFSET_FILL);

  // The glow around point lights (the loot highlight).
  scratch_.clear();
  for (Light* light : engine.FindAll<Light>()) {
    if (!light->isActiveAndEnabled() || light->type == LightType::Directional) continue;
    glm::vec4 c = light->color;
    float strength = std::clamp(light->intensity, 0.0f, 4.0f);
    // Opacity grows with intensity up to 1.5: intensity 1 gives 0.28 and anything from 1.5 up
    // gives 0.42.
    Billboard(scratch_, view, light->transform().position(), std::max(light->range, 0.1f) * 0.35f,
              glm::vec4(glm::vec3(c), 0.28f * std::min(strength, 1.5f)), kGlow);
  }
  // Additive blending gives the same sum in any order, so the glows need no sorting.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
  Submit(scratch_, view);

  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glDisable(GL_BLEND);
}

void EffectsPass::DrawParticlesAndTrails(const FrameView& view) {
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);

  scratch_.clear();
  for (const auto& [key, t] : trails_) {
    std::vector<TrailPoint> pts(t.points.begin(), t.points.end());
    // Stored points lag behind by up to the spacing, so the current position is added to join the
    // ribbon to its object. A head on top of the last point is skipped, as it would add a segment
    // without length.
    if (pts.empty() || glm::length(t.head - pts.back().position) > 1e-4f)
      pts.push_back({t.head, view.time});
    if (pts.size() < 2 || !(t.time > 0.0f)) continue;
    std::vector<Vertex> ribbon;
    for (std::size_t i = 0; i < pts.size(); ++i) {
      glm::vec3 prev = pts[i > 0 ? i - 1 : i].position;
      glm::vec3 next = pts[i + 1 < pts.size() ? i + 1 : i].position;
      glm::vec3 tangent = next - prev;
      glm::vec3 toCamera = view.cameraPosition - pts[i].position;
      // The cross product is perpendicular to both the trail and the line of sight, which turns
      // the ribbon's width toward the camera. It vanishes when the trail runs straight at the
      // camera, so cameraRight stands in.
      glm::vec3 side = glm::cross(tangent, toCamera);
      float len = glm::length(side);
      side = len > 1e-6f ? side / len : view.cameraRight;
      // f runs from 0 for a fresh point to 1 at the end of its time, moving the width from start
      // to end and the alpha to 0.
      float f = std::clamp((view.time - pts[i].birth) / t.time, 0.0f, 1.0f);
      float width = t.startWidth + (t.endWidth - t.startWidth) * f;
      glm::vec4 color(glm::vec3(t.color), t.color.a * (1.0f - f));
      ribbon.push_back({pts[i].position - side * width * 0.5f, color, {0, -1}, kFlat});
      ribbon.push_back({pts[i].position + side * width * 0.5f, color, {0, 1}, kFlat});
    }
    // Each point gave two vertices, so steps of two join neighbouring pairs: 4 points make 8
    // vertices and 3 quads.
    for (std::size_t i = 0; i + 3 < ribbon.size(); i += 2)
      scratch_.insert(scratch_.end(), {ribbon[i], ribbon[i + 1], ribbon[i + 3], ribbon[i],
                                       ribbon[i + 3], ribbon[i + 2]});
  }

  // The pointers refer into the emitters' vectors, which must not change until the quads are
  // built.
  struct Sorted {
    float depth;
    const Particle* p;
  };
  std::vector<Sorted> order;
  for (const auto& [key, e] : emitters_)
    for (const Particle& p : e.particles)
      order.push_back({glm::dot(p.position - view.cameraPosition, view.cameraForward), &p});
  // Farthest first, since ordinary alpha blending depends on order. Trails were added to scratch_
  // earlier and so are drawn before all particles.
  std::sort(order.begin(), order.end(),
            [](const Sorted& a, const Sorted& b) { return a.depth > b.depth; });
  for (const Sorted& s : order) {
    const Particle& p = *s.p;
    float f = std::clamp(p.age / p.life, 0.0f, 1.0f);
    float fadeIn = std::min(f * 10.0f, 1.0f);
    // Alpha rises over the first tenth of life and then falls with the square of age: at half life
    // it is 0.75 of the particle's own.
    glm::vec4 color(glm::vec3(p.color), p.color.a * fadeIn * (1.0f - f * f));
    // size is a diameter, hence the half; the disc shrinks to half its size by the end of life.
    Billboard(scratch_, view, p.position, p.size * 0.5f * (1.0f - 0.5f * f), color, kSoftDisc);
  }
  Submit(scratch_, view);

  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glDisable(GL_BLEND);
}

}  // namespace engine::gl
