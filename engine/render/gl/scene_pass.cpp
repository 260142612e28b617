/*
 * Turns the scene into flat draw lists once per frame and renders them with one lit shader program
 * and one depth program. Collect decides what is visible and sorts it, DrawShadowMap then renders
 * the casters from the sun, and DrawOpaque and DrawBlended walk the same sorted list, each
 * skipping the other's items. DrawItem relies on SetFrameUniforms having bound the program and
 * reset its switches, so a pass calls that first. DrawModelView follows the same pattern with a
 * list, a camera and a light direction of its own. GL state such as the depth mask, culling and
 * winding is shared between the passes, which is why they put it back when they finish.
 */
#include "engine/render/gl/scene_pass.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/engine.h"
#include "engine/render/billboard.h"
#include "engine/render/gl/mesh_library.h"
#include "engine/render/lod_group.h"
#include "engine/render/material.h"
#include "engine/render/outline.h"
#include "engine/render/renderer.h"
#include "engine/ui/model_view.h"

namespace engine::gl {

namespace {

// The outline push works in pixels: the direction from the mesh centre is scaled by the viewport
// so that a wide picture does not skew it. Clip space spans 2 units across the viewport, so 5 px
// of 1000 are 0.01, multiplied by clip.w because the later perspective divide takes it out again.
// Vertices or centres behind the camera (w <= 0) are left where they are.
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
uniform mat4 uLightViewProjection;
uniform float uOutlinePx;     // > 0: pushed outward on screen by this many pixels
uniform vec4 uOutlineCenter;  // clip-space centre of the outlined mesh
uniform vec2 uViewport;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vShadow;
out vec2 vUV;
void main() {
  vUV = aUV;
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = uNormalMatrix * aNormal;
  // Looked up a little off the surface, so it does not shadow itself.
  vShadow = uLightViewProjection * vec4(world.xyz + normalize(vNormal) * 0.04, 1.0);
  vec4 clip = uViewProjection * world;
  if (uOutlinePx > 0.0 && clip.w > 0.0 && uOutlineCenter.w > 0.0) {
    vec2 d = (clip.xy / clip.w - uOutlineCenter.xy / uOutlineCenter.w) * uViewport;
    float len = length(d);
    if (len > 1e-4) clip.xy += d / len * (2.0 * uOutlinePx / uViewport) * clip.w;
  }
  gl_Position = clip;
}
)";

// Ambient light runs from uGround for normals pointing down to uSky for those pointing up. The sun
// term averages nine shadow lookups, and a fully shadowed point keeps a quarter of the sun. Point
// lights fall off with the square of the remaining range: at half the range a quarter is left.
// uPointCount must not exceed 8, the length of both arrays. Back faces flip their normal, so the
// winding set in DrawItem also affects the lighting.
const char* kFragmentShader = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec4 vShadow;
in vec2 vUV;
uniform sampler2DShadow uShadowMap;
uniform sampler2D uBaseMap;
uniform int uTextured;
uniform int uShadows;
uniform vec4 uColor;
uniform int uUnlit;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uSky;
uniform vec3 uGround;
uniform int uPointCount;
uniform vec4 uPointPosRange[8];
uniform vec3 uPointColor[8];
uniform float uEmission;
uniform int uPremultiply;
out vec4 fragColor;
void main() {
  if (uUnlit != 0) {
    fragColor = uColor;
    return;
  }
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 light = mix(uGround, uSky, n.y * 0.5 + 0.5);
  float sun = max(dot(n, uToLight), 0.0);
  if (uShadows != 0 && sun > 0.0) {
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    if (p.x > 0.0 && p.x < 1.0 && p.y > 0.0 && p.y < 1.0 && p.z < 1.0) {
      vec2 texel = 1.0 / vec2(textureSize(uShadowMap, 0));
      float lit = 0.0;
      for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j)
          lit += texture(uShadowMap, vec3(p.xy + vec2(i, j) * texel * 1.5, p.z - 0.0015));
      // Edges of the shadowed square fade out instead of ending in a line.
      vec2 edge = min(p.xy, 1.0 - p.xy);
      float reach = clamp(min(edge.x, edge.y) * 12.0, 0.0, 1.0);
      sun *= mix(1.0, mix(0.25, 1.0, lit / 9.0), reach);
    }
  }
  light += uLightColor * sun;
  for (int i = 0; i < uPointCount; ++i) {
    vec3 d = uPointPosRange[i].xyz - vWorld;
    float dist = length(d);
    float fall = clamp(1.0 - dist / max(uPointPosRange[i].w, 1e-3), 0.0, 1.0);
    float facing = 0.4 + 0.6 * max(dot(n, d / max(dist, 1e-4)), 0.0);
    light += uPointColor[i] * fall * fall * facing;
  }
  vec4 base = uColor;
  if (uTextured != 0) base *= texture(uBaseMap, vUV);
  vec3 rgb = base.rgb * (light + vec3(uEmission));
  fragColor = vec4(rgb, base.a);
  if (uPremultiply != 0) fragColor.rgb *= base.a;
}
)";

// Reads the same position attribute and model matrix as the main shader, so a caster's shadow
// lines up with the mesh on screen.
const char* kDepthVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uLightViewProjection;
void main() {
  gl_Position = uLightViewProjection * uModel * vec4(aPosition, 1.0);
}
)";

// Nothing to output: the depth is written by the rasterizer and the shadow framebuffer has no
// colour attachment.
const char* kDepthFragmentShader = R"(#version 330 core
void main() {}
)";

// With the half extent below, 1024 texels cover 32 units, so a texel is 1/32 of a unit wide.
constexpr int kShadowMapSize = 1024;        // [Units: texels]
constexpr float kShadowHalfExtent = 16.0f;  // [Units: units] half the side of the shadowed square

// Blend factors as materials number them.
GLenum BlendFactor(int32_t value, GLenum fallback) {
  // Numbers outside 0 to 10 give `fallback`, so an unknown value still blends in the caller's
  // default way. The pair 5 and 10, for example, is ordinary source-alpha blending.
  switch (value) {
    case 0:
      return GL_ZERO;
    case 1:
      return GL_ONE;
    case 2:
      return GL_DST_COLOR;
    case 3:
      return GL_SRC_COLOR;
    case 4:
      return GL_ONE_MINUS_DST_COLOR;
    case 5:
      return GL_SRC_ALPHA;
    case 6:
      return GL_ONE_MINUS_SRC_COLOR;
    case 7:
      return GL_DST_ALPHA;
    case 8:
      return GL_ONE_MINUS_DST_ALPHA;
    case 9:
      return GL_SRC_ALPHA_SATURATE;
    case 10:
      return GL_ONE_MINUS_SRC_ALPHA;
    default:
      return fallback;
  }
}

// Walks from the object itself up to the top of its hierarchy, so a root counts as being under
// itself and hiding an object hides its descendants too.
bool IsUnder(const SceneObject* object, const std::set<const SceneObject*>& roots) {
  if (roots.empty()) return false;
  for (const SceneObject* o = object; o;) {
    if (roots.contains(o)) return true;
    Transform* parent = o->transform().parent();
    o = parent ? &parent->object() : nullptr;
  }
  return false;
}

// The level objects a LodGroup hides at this distance: every level but the one shown.
std::set<const SceneObject*> HiddenLevels(Engine& engine, const FrameView& view) {
  std::set<const SceneObject*> hidden;
  for (LodGroup* lod : engine.FindAll<LodGroup>()) {
    if (!lod->isActiveAndEnabled() || lod->levels.empty()) continue;
    float distance = glm::length(lod->transform().position() - view.cameraPosition);
    // The fraction of the view's height that the group covers. Size 2 at distance 10 with
    // tanHalfFov 0.5 gives 2 / 10 = 0.2; thresholds of 0.5 and 0.1 then pick the second level. A
    // camera almost on top of the group counts as full height, which avoids dividing by zero.
    float share = distance > 1e-4f ? lod->size / (2.0f * distance * view.tanHalfFov) : 1.0f;
    std::size_t shown = lod->levels.size();  // none: culled
    // The first threshold that is met wins, so they have to be listed in descending order. A level
    // without a threshold gets 0 and acts as the last resort.
    for (std::size_t i = 0; i < lod->levels.size(); ++i) {
      float threshold = i < lod->thresholds.size() ? lod->thresholds[i] : 0.0f;
      if (share >= threshold) {
        shown = i;
        break;
      }
    }
    // When no threshold was met, `shown` equals the number of levels and matches no index, so the
    // whole group is hidden.
    for (std::size_t i = 0; i < lod->levels.size(); ++i)
      if (i != shown)
        if (const SceneObject* level = lod->levels[i].get()) hidden.insert(level);
  }
  return hidden;
}

// The turn of each active Billboard toward the camera, by the object it sits on.
std::map<const SceneObject*, glm::mat4> BillboardTurns(Engine& engine, const FrameView& view) {
  std::map<const SceneObject*, glm::mat4> turns;
  for (Billboard* b : engine.FindAll<Billboard>()) {
    if (!b->isActiveAndEnabled()) continue;
    const Transform& t = b->transform();
    // Keyed by object: a second active Billboard on the same object replaces the first one's turn.
    turns[&b->object()] = BillboardTurn(t.position(), t.eulerAngles().y, view.cameraForward);
  }
  return turns;
}

// The turn of the nearest Billboard at or above `object`; null when there is none.
const glm::mat4* TurnFor(const SceneObject* object,
                         const std::map<const SceneObject*, glm::mat4>& turns) {
  // The result points into `turns`, so the map has to outlive it. The search stops at the first
  // match, so nested Billboards do not add up.
  if (turns.empty()) return nullptr;
  for (const SceneObject* o = object; o;) {
    if (auto it = turns.find(o); it != turns.end()) return &it->second;
    Transform* parent = o->transform().parent();
    o = parent ? &parent->object() : nullptr;
  }
  return nullptr;
}

// A blended item's colour factors (its alpha always composed "over") and its depth writes.
void UseBlendState(const DrawState& state) {
  // With these alpha factors, 0.5 drawn over 0.5 gives 0.5 + 0.5 × 0.5 = 0.75. The depth mask set
  // below also governs glClear, so callers switch it back on after their last item.
  glBlendFuncSeparate(state.sourceFactor, state.destinationFactor, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(state.depthWrite ? GL_TRUE : GL_FALSE);
}

}  // namespace

// Explicit blend and depth properties win over the defaults chosen here. Opaque materials leave
// both blend factors at 0, so UseBlendState is meant for blended ones.
DrawState ReadDrawState(const Material& m) {
  DrawState s;
  s.queue = m.effectiveRenderQueue();
  s.blended = m.isTransparent();
  s.premultiply = m.IsKeywordEnabled("_ALPHAPREMULTIPLY_ON");
  if (s.blended) {
    // The shader has already multiplied the colour by alpha when premultiply is set; using
    // GL_SRC_ALPHA as well would apply it twice.
    GLenum src = s.premultiply ? GL_ONE : GL_SRC_ALPHA;
    s.sourceFactor = m.HasProperty("_SrcBlend") ? BlendFactor(m.GetInt("_SrcBlend"), src) : src;
    s.destinationFactor = m.HasProperty("_DstBlend")
                              ? BlendFactor(m.GetInt("_DstBlend"), GL_ONE_MINUS_SRC_ALPHA)
                              : GL_ONE_MINUS_SRC_ALPHA;
    // Materials switched to blending without a depth-write setting draw like glass: no writes.
    s.depthWrite = m.HasProperty("_ZWrite") ? m.GetInt("_ZWrite") != 0 : false;
  } else {
    s.depthWrite = m.HasProperty("_ZWrite") ? m.GetInt("_ZWrite") != 0 : true;
  }
  // The keyword switches emission on and the property sets its strength. A strength on a material
  // without the keyword has no effect.
  if (m.IsKeywordEnabled("_EMISSION"))
    s.emission = m.HasProperty("_EmissionStrength") ? m.GetFloat("_EmissionStrength") : 0.35f;
  return s;
}

// The names stay 0 until Init has created them. Deleting them needs the GL context to be current.
ScenePass::~ScenePass() {
  if (shadowFramebuffer_) glDeleteFramebuffers(1, &shadowFramebuffer_);
  if (shadowTexture_) glDeleteTextures(1, &shadowTexture_);
}

// Must succeed before anything is drawn. The programs are built first, so a shader error returns
// before a texture or framebuffer exists. An incomplete shadow framebuffer is not an error: it
// merely clears `shadows_`. Framebuffer 0 is left bound.
bool ScenePass::Init(std::string& error) {
  if (!program_.Build(kVertexShader, kFragmentShader, error)) return false;
  if (!depthProgram_.Build(kDepthVertexShader, kDepthFragmentShader, error)) return false;
  glGenTextures(1, &shadowTexture_);
  glBindTexture(GL_TEXTURE_2D, shadowTexture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0,
               GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // sampler2DShadow needs the comparison mode: a lookup returns the result of comparing depths,
  // and with linear filtering a blend of neighbouring results, instead of a stored depth.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadowFramebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
  // There is no colour attachment, and OpenGL 3.3 can report a framebuffer as incomplete if its
  // draw or read buffer names a missing one.
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  // Without a usable depth target the world is drawn unshadowed.
  shadows_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return true;
}

// Uses the items gathered by Collect and leaves `lightViewProjection_` for SetFrameUniforms, so it
// runs between the two.
void ScenePass::DrawShadowMap(const FrameView& view) {
  if (!shadows_) return;
  // The square follows the point the camera looks at on the ground, in whole texels so that
  // shadow edges do not crawl as it moves.
  glm::vec3 focus = view.cameraPosition + view.cameraForward * 12.0f;
  // Follows the view ray down to the plane y = 0: from height 10 with forward.y -0.5 that is 20
  // units along. The cap of 40 keeps a shallow ray from carrying the square far away, and a nearly
  // level view keeps the point 12 units ahead.
  if (view.cameraForward.y < -0.05f)
    focus = view.cameraPosition +
            view.cameraForward * std::min(-view.cameraPosition.y / view.cameraForward.y, 40.0f);
  const glm::vec3 toLight = glm::normalize(view.toLight);
  // lookAt cannot build a basis when the up vector is parallel to the view direction, so a sun
  // almost overhead uses Z.
  const glm::vec3 up = std::abs(toLight.y) > 0.95f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  // Placed at the world origin rather than at the focus, so the matrix is a pure rotation and the
  // texel grid stays fixed in the world while the camera moves.
  glm::mat4 lightView = glm::lookAtLH(glm::vec3(0.0f), -toLight, up);
  glm::vec4 f = lightView * glm::vec4(focus, 1.0f);
  // A texel is 32 / 1024 = 0.03125 units, so a focus at x = 1.05 snaps to 33 texels, or 1.03125.
  const float texel = 2.0f * kShadowHalfExtent / static_cast<float>(kShadowMapSize);
  f.x = std::floor(f.x / texel) * texel;
  f.y = std::floor(f.y / texel) * texel;
  // The depth range reaches 60 units to both sides of the focus along the light, so casters
  // between the sun and the shadowed square are included.
  const glm::mat4 projection =
      glm::orthoLH_NO(f.x - kShadowHalfExtent, f.x + kShadowHalfExtent, f.y - kShadowHalfExtent,
                      f.y + kShadowHalfExtent, f.z - 60.0f, f.z + 60.0f);
  lightViewProjection_ = projection * lightView;

  glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_);
  glViewport(0, 0, kShadowMapSize, kShadowMapSize);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);  // thin and one-sided things cast too
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the stored depths away from the light, steeper faces more, so lit surfaces do not
  // shadow themselves. It works together with the offsets in the two main shaders; changing one
  // shifts the balance between speckles and detached shadows.
  glPolygonOffset(1.5f, 3.0f);
  depthProgram_.Use();
  glUniformMatrix4fv(depthProgram_.Uniform("uLightViewProjection"), 1, GL_FALSE,
                     glm::value_ptr(lightViewProjection_));
  for (const Item& item : items_) {
    if (!item.castsShadow) continue;
    glUniformMatrix4fv(depthProgram_.Uniform("uModel"), 1, GL_FALSE, glm::value_ptr(item.model));
    glBindVertexArray(item.mesh->vao);
    glDrawArrays(GL_TRIANGLES, 0, item.mesh->vertexCount);
  }
  // Later passes expect culling on, no depth offset, and the frame's own target and viewport.
  glDisable(GL_POLYGON_OFFSET_FILL);
  glEnable(GL_CULL_FACE);
  glBindFramebuffer(GL_FRAMEBUFFER, view.framebuffer);
  glViewport(view.x, view.y, view.width, view.height);
}

// Rebuilds both world lists from scratch. The items borrow their mesh pointers from `meshes`,
// which must keep them valid until DrawBlended is done.
void ScenePass::Collect(Engine& engine, MeshLibrary& meshes, const FrameView& view) {
  items_.clear();
  outlines_.clear();
  std::set<const SceneObject*> hidden = HiddenLevels(engine, view);
  // Models shown in a user-interface picture are drawn there, not in the world.
  for (Component* inset : engine.LiveComponents<ModelView>()) hidden.insert(&inset->object());
  const std::map<const SceneObject*, glm::mat4> turns = BillboardTurns(engine, view);
  for (MeshRenderer* r : engine.FindAll<MeshRenderer>()) {
    if (!r->isActiveAndEnabled() || IsUnder(&r->object(), hidden)) continue;
    const GpuMesh* mesh = meshes.Get(r->mesh(), engine);
    if (!mesh) continue;
    Item item;
    item.mesh = mesh;
    item.texture = meshes.Texture(r->material().texture, engine);
    item.model = r->transform().localToWorld();
    // The turn is multiplied on the left, so it acts in world space on the already placed model.
    if (const glm::mat4* turn = TurnFor(&r->object(), turns)) item.model = *turn * item.model;
    item.color = r->material().color;
    item.state = ReadDrawState(r->material());
    // Skips blended items that are as good as invisible unless they are premultiplied. Writing the
    // test as a negation also drops an alpha that is NaN.
    if (item.state.blended && !(item.color.a > 0.002f) && !item.state.premultiply) continue;
    glm::vec4 centre = view.view * item.model * glm::vec4(mesh->center(), 1.0f);
    item.depth = centre.z;
    // A negative determinant means the matrix mirrors the mesh, for instance a scale of -1 on one
    // axis, which reverses the winding of its triangles.
    item.mirrored = glm::determinant(glm::mat3(item.model)) < 0.0f;
    item.castsShadow = r->castShadows && !item.state.blended;
    items_.push_back(item);
  }
  // Within a queue, opaque items go near to far, so covered pixels fail the depth test early, and
  // blended ones far to near, as blending needs. The stable sort keeps ties in collection order.
  // Because the two draw passes filter this list, a blended item in queue 2000 is still drawn
  // after an opaque one in queue 3000.
  std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
    if (a.state.queue != b.state.queue) return a.state.queue < b.state.queue;
    if (a.state.blended != b.state.blended) return !a.state.blended;
    return a.state.blended ? a.depth > b.depth : a.depth < b.depth;
  });

  for (Outline* o : engine.FindAll<Outline>()) {
    // The negated comparisons also reject NaN widths and colours.
    if (!o->isActiveAndEnabled() || !(o->width > 0.0f) || !(o->color.a > 0.0f)) continue;
    for (MeshRenderer* r : o->object().GetComponentsInChildren<MeshRenderer>()) {
      if (!r->isActiveAndEnabled() || IsUnder(&r->object(), hidden)) continue;
      if (const GpuMesh* mesh = meshes.Get(r->mesh(), engine))
        outlines_.push_back(
            {mesh, r->transform().localToWorld(), o->color, std::clamp(o->width, 0.0f, 10.0f)});
    }
  }
}

// Binds the main program and sets what stays the same for the whole pass. DrawBlended calls it
// again, so it does not matter which program or textures the callback in between has bound.
void ScenePass::SetFrameUniforms(const FrameView& view) {
  program_.Use();
  glUniformMatrix4fv(program_.Uniform("uViewProjection"), 1, GL_FALSE,
                     glm::value_ptr(view.viewProjection));
  glUniform3fv(program_.Uniform("uToLight"), 1, glm::value_ptr(view.toLight));
  glUniform3fv(program_.Uniform("uLightColor"), 1, glm::value_ptr(view.lightColor));
  glUniform3fv(program_.Uniform("uSky"), 1, glm::value_ptr(view.skyAmbient));
  glUniform3fv(program_.Uniform("uGround"), 1, glm::value_ptr(view.groundAmbient));
  glUniform2f(program_.Uniform("uViewport"), static_cast<float>(view.width),
              static_cast<float>(view.height));
  // Lights past the limit are dropped in list order, so the order of `pointLights` decides which
  // ones count.
  const int count = std::min<int>(static_cast<int>(view.pointLights.size()), kMaxPointLights);
  glUniform1i(program_.Uniform("uPointCount"), count);
  for (int i = 0; i < count; ++i) {
    const PointLightInfo& p = view.pointLights[static_cast<std::size_t>(i)];
    std::string index = "[" + std::to_string(i) + "]";
    glUniform4f(program_.Uniform(("uPointPosRange" + index).c_str()), p.position.x, p.position.y,
                p.position.z, p.range);
    glUniform3fv(program_.Uniform(("uPointColor" + index).c_str()), 1, glm::value_ptr(p.color));
  }
  // Back to plain lit drawing; DrawOutlines changes these two for its own draws.
  glUniform1f(program_.Uniform("uOutlinePx"), 0.0f);
  glUniform1i(program_.Uniform("uUnlit"), 0);
  glUniformMatrix4fv(program_.Uniform("uLightViewProjection"), 1, GL_FALSE,
                     glm::value_ptr(lightViewProjection_));
  glUniform1i(program_.Uniform("uShadows"), shadows_ ? 1 : 0);
  // The two samplers have different types and must not share a texture unit, or GL rejects the
  // draw call.
  glUniform1i(program_.Uniform("uShadowMap"), 1);
  glUniform1i(program_.Uniform("uBaseMap"), 0);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowTexture_);
  // Unit 0 has to be the active one at the end, because DrawItem binds its picture without
  // selecting a unit.
  glActiveTexture(GL_TEXTURE0);
}

// Expects `program_` to be bound, with the blend, depth and cull state chosen by the caller. It
// leaves the winding as the item needed it.
void ScenePass::DrawItem(const Item& item) {
  // Clockwise triangles face front here. Mirrored models flip that, or culling would remove their
  // outer side.
  glFrontFace(item.mirrored ? GL_CCW : GL_CW);
  glUniformMatrix4fv(program_.Uniform("uModel"), 1, GL_FALSE, glm::value_ptr(item.model));
  // Objects flattened to a plane (a bar scaled to 0 in depth) still get usable normals.
  const glm::mat3 normal = SafeNormalMatrix(item.model);
  glUniformMatrix3fv(program_.Uniform("uNormalMatrix"), 1, GL_FALSE, glm::value_ptr(normal));
  glUniform4fv(program_.Uniform("uColor"), 1, glm::value_ptr(item.color));
  glUniform1f(program_.Uniform("uEmission"), item.state.emission);
  glUniform1i(program_.Uniform("uPremultiply"), item.state.premultiply ? 1 : 0);
  // An untextured item leaves the previous picture bound; uTextured = 0 keeps the shader from
  // sampling it.
  glUniform1i(program_.Uniform("uTextured"), item.texture ? 1 : 0);
  if (item.texture) glBindTexture(GL_TEXTURE_2D, item.texture);
  glBindVertexArray(item.mesh->vao);
  glDrawArrays(GL_TRIANGLES, 0, item.mesh->vertexCount);
}

void ScenePass::DrawOpaque(const FrameView& view) {
  SetFrameUniforms(view);
  glEnable(GL_DEPTH_TEST);
  // Equal depth has to pass: DrawOutlines draws the same meshes again at the same depth to mark
  // their pixels.
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  for (const Item& item : items_) {
    if (item.state.blended) continue;
    glDepthMask(item.state.depthWrite ? GL_TRUE : GL_FALSE);
    DrawItem(item);
  }
  // The last item may have switched depth writes off.
  glDepthMask(GL_TRUE);
  DrawOutlines(view);
}

// Runs inside DrawOpaque, with its program and depth state still in place, so blended items are
// drawn over the outlines.
void ScenePass::DrawOutlines(const FrameView& view) {
  if (outlines_.empty()) return;
  // Mark the outlined meshes' own pixels, then draw them grown on screen everywhere else.
  glEnable(GL_STENCIL_TEST);
  glClear(GL_STENCIL_BUFFER_BIT);
  glUniform1i(program_.Uniform("uUnlit"), 1);
  // The stencil is written where the depth test passes, so parts of a mesh that lie behind other
  // opaque geometry are not marked.
  glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  glStencilFunc(GL_ALWAYS, 1, 0xFF);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDepthMask(GL_FALSE);
  // Outline widths are in the engine's screen pixels: a target 1080 high for a screen 720 high
  // gives 1.5, so 2 px become 3. The lower bound avoids dividing by zero.
  const float pxScale = static_cast<float>(view.height) / std::max(view.screenSize.y, 1.0f);
  for (const OutlineItem& o : outlines_) {
    // Filled by position, so reordering the fields of Item breaks this and the similar line below.
    // The texture stays 0, and the shader takes the plain colour.
    Item item{o.mesh, o.model, o.color, {}, 0.0f, glm::determinant(glm::mat3(o.model)) < 0.0f};
    DrawItem(item);
  }
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // The marks of the whole list are in place before the first outline is drawn, so no outline
  // covers the visible pixels of another outlined mesh.
  glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  for (const OutlineItem& o : outlines_) {
    glm::vec4 centre = view.viewProjection * o.model * glm::vec4(o.mesh->center(), 1.0f);
    glUniform4fv(program_.Uniform("uOutlineCenter"), 1, glm::value_ptr(centre));
    // At least one target pixel, so a thin outline survives in a small picture.
    glUniform1f(program_.Uniform("uOutlinePx"), std::max(o.width * pxScale, 1.0f));
    Item item{o.mesh, o.model, o.color, {}, 0.0f, false};
    DrawItem(item);
  }
  // The program keeps its uniforms, so leaving these set would make later items unlit and grown.
  glUniform1f(program_.Uniform("uOutlinePx"), 0.0f);
  glUniform1i(program_.Uniform("uUnlit"), 0);
  glEnable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glDisable(GL_STENCIL_TEST);
  glDepthMask(GL_TRUE);
}

// Relies on the far-to-near order from Collect. Factors and depth writes are set per item, since
// neighbours in the list may differ.
void ScenePass::DrawBlended(const FrameView& view) {
  SetFrameUniforms(view);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  for (const Item& item : items_) {
    if (!item.state.blended) continue;
    UseBlendState(item.state);
    DrawItem(item);
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  // The last item may have been mirrored, so the usual winding is restored for whoever draws next.
  glFrontFace(GL_CW);
}

namespace {

// `object`'s transform relative to `root`, one of its ancestors (or itself): the product of the
// local transforms in between, so a root scaled to nothing still gives the models' own shape.
glm::mat4 RelativeTo(const Transform& object, const SceneObject& root) {
  // Each step puts a parent's transform on the left. An object at (0, 2, 0) under a parent at (1,
  // 0, 0), both unrotated and unscaled, ends up at (1, 2, 0). The root's own transform is left
  // out, and the root itself gives the identity.
  glm::mat4 m(1.0f);
  for (const Transform* t = &object; t && &t->object() != &root; t = t->parent())
    m = glm::translate(glm::mat4(1.0f), t->localPosition()) * glm::mat4_cast(t->localRotation()) *
        glm::scale(glm::mat4(1.0f), t->localScale()) * m;
  return m;
}

}  // namespace

void ScenePass::DrawModelView(Engine& engine, MeshLibrary& meshes, const FrameView& view,
                              const ModelView& modelView, glm::vec4 tint, glm::vec2 min,
                              glm::vec2 max) {
  // The rectangle in the target's pixels, within the target.
  const glm::vec2 perScreen(static_cast<float>(view.width) / std::max(view.screenSize.x, 1.0f),
                            static_cast<float>(view.height) / std::max(view.screenSize.y, 1.0f));
  // The picture is the frame's viewport, which starts at (view.x, view.y) in the target.
  const glm::vec2 origin(static_cast<float>(view.x), static_cast<float>(view.y));
  // Screen pixels become target pixels, rounded outward to cover partly touched ones: at a scale
  // of 2, x from 10.3 to 50.2 becomes 20 to 101. The result is then clipped to the frame's
  // viewport.
  const glm::vec2 lo = origin + min * perScreen;
  const int x0 = std::max(static_cast<int>(std::floor(lo.x)), view.x);
  const int y0 = std::max(static_cast<int>(std::floor(lo.y)), view.y);
  const int x1 =
      std::min(static_cast<int>(std::ceil(origin.x + max.x * perScreen.x)), view.x + view.width);
  const int y1 =
      std::min(static_cast<int>(std::ceil(origin.y + max.y * perScreen.y)), view.y + view.height);
  const glm::vec2 full = (max - min) * perScreen;  // the whole rectangle, also where it is cut
  // Also stops reversed rectangles, whose size is negative, before the aspect ratio is computed
  // from them.
  if (x1 - x0 < 2 || y1 - y0 < 2 || !(full.x >= 2.0f) || !(full.y >= 2.0f)) return;

  // The models in the ModelView's own space, and the upright cylinder about its origin that
  // holds them however they turn about it.
  inset_.clear();
  float reach = 0.0f;
  float low = std::numeric_limits<float>::max();
  float high = std::numeric_limits<float>::lowest();
  for (MeshRenderer* r : modelView.object().GetComponentsInChildren<MeshRenderer>()) {
    if (!r->isActiveAndEnabled()) continue;
    const GpuMesh* mesh = meshes.Get(r->mesh(), engine);
    if (!mesh) continue;
    Item item;
    item.mesh = mesh;
    item.texture = meshes.Texture(r->material().texture, engine);
    item.model = RelativeTo(r->transform(), modelView.object());
    item.color = r->material().color * tint;
    item.state = ReadDrawState(r->material());
    item.mirrored = glm::determinant(glm::mat3(item.model)) < 0.0f;
    // The bits of `corner` choose minimum or maximum per axis: 5 is binary 101, so maximum x,
    // minimum y, maximum z. The distance from the Y axis is what counts, so the framing does not
    // change as the models spin about it.
    for (int corner = 0; corner < 8; ++corner) {
      const glm::vec3 c((corner & 1) ? mesh->boundsMax.x : mesh->boundsMin.x,
                        (corner & 2) ? mesh->boundsMax.y : mesh->boundsMin.y,
                        (corner & 4) ? mesh->boundsMax.z : mesh->boundsMin.z);
      const glm::vec3 p = glm::vec3(item.model * glm::vec4(c, 1.0f));
      reach = std::max(reach, glm::length(glm::vec2(p.x, p.z)));
      low = std::min(low, p.y);
      high = std::max(high, p.y);
    }
    inset_.push_back(item);
  }
  // With no model found, `low` and `high` still hold their starting extremes, so there is nothing
  // to frame.
  if (inset_.empty() || !(high >= low)) return;
  // The sphere around the cylinder: reach 3 and height 8 give sqrt(9 + 16) = 5. The minimum keeps
  // a single point from putting the camera inside it.
  const float radius =
      std::max(std::sqrt(reach * reach + 0.25f * (high - low) * (high - low)), 1e-3f);
  if (!std::isfinite(radius)) return;

  // The picture's camera: in front of the models (+Z), `tilt` above them, far enough that the
  // cylinder's sphere takes up `fill` of the rectangle's shorter side.
  const float fov = glm::radians(std::clamp(modelView.fieldOfView, 1.0f, 120.0f));
  // Stopping short of 90 degrees keeps the view direction from lining up with the up vector of
  // lookAt.
  const float tilt = glm::radians(std::clamp(modelView.tilt, -89.0f, 89.0f));
  const float aspect = full.x / full.y;
  // The field of view is vertical. In a rectangle taller than it is wide, the horizontal half
  // angle is the tighter one, and its tangent is smaller by the aspect ratio.
  const float tanHalf = std::tan(fov * 0.5f) * std::min(aspect, 1.0f);
  const float fill = modelView.fill > 0.01f ? modelView.fill : 0.01f;
  // Radius 1, fill 0.8 and tanHalf 0.5 give 2.5 + 0.2 = 2.7. The extra fifth makes up for
  // perspective, which shows a sphere slightly larger than radius over distance.
  const float distance = radius / (fill * tanHalf) + radius * 0.2f;
  const glm::vec3 centre(0.0f, 0.5f * (low + high), 0.0f);
  const glm::vec3 eye = centre + distance * glm::vec3(0.0f, std::sin(tilt), std::cos(tilt));
  const glm::mat4 insetView = glm::lookAtLH(eye, centre, glm::vec3(0.0f, 1.0f, 0.0f));
  const glm::mat4 projection = glm::perspectiveLH_NO(
      fov, aspect, std::max(distance - 2.0f * radius, 0.01f), distance + 2.0f * radius);

  FrameView v = view;
  v.view = insetView;
  v.viewProjection = projection * insetView;
  v.cameraPosition = eye;
  v.x = x0;
  v.y = y0;
  v.width = x1 - x0;
  v.height = y1 - y0;
  // Their positions are in world space, while the models here are placed relative to the
  // ModelView.
  v.pointLights.clear();
  // The sun as the main camera sees it, turned into the picture's space.
  if (view.hasCamera) {
    // First into the main camera's space, then out of the picture camera's. The transpose serves
    // as the inverse because a lookAt matrix holds a pure rotation.
    const glm::vec3 seen = glm::mat3(view.view) * view.toLight;
    v.toLight = glm::normalize(glm::transpose(glm::mat3(insetView)) * seen);
  }

  // A part of the rectangle cut off by the target's edge keeps its projection: the viewport is
  // the whole rectangle and the scissor the visible part.
  glViewport(static_cast<GLint>(std::floor(lo.x)), static_cast<GLint>(std::floor(lo.y)),
             static_cast<GLsizei>(std::lround(full.x)), static_cast<GLsizei>(std::lround(full.y)));
  // The viewport does not limit glClear, but the scissor does, so the world's depth is erased
  // inside the visible rectangle and nowhere else. The colours already there stay as the
  // background.
  glEnable(GL_SCISSOR_TEST);
  glScissor(x0, y0, x1 - x0, y1 - y0);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  SetFrameUniforms(v);
  // Has to follow SetFrameUniforms, which switches shadows on; the shadow map belongs to world
  // space and does not fit these models.
  glUniform1i(program_.Uniform("uShadows"), 0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // Opaque models first, so their depth hides the blended ones behind them. Within a pass the
  // models keep the order in which they were found.
  for (int pass = 0; pass < 2; ++pass) {
    for (const Item& item : inset_) {
      if (item.state.blended != (pass == 1)) continue;
      if (pass == 0) {
        glDisable(GL_BLEND);
        glDepthMask(item.state.depthWrite ? GL_TRUE : GL_FALSE);
      } else {
        glEnable(GL_BLEND);
        UseBlendState(item.state);
      }
      DrawItem(item);
    }
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  glViewport(view.x, view.y, view.width, view.height);
}

}  // namespace engine::gl
