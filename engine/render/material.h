#pragma once
// A material: colour, override tags, integer and float properties, shader keywords and a render
// queue. A value type: each renderer holds its own instance.
//
// In files (a renderer's `material` field): inline, or the path of a material file from the
// content folder ("materials/wall.material.json") holding the same object:
//   {"shader": "Standard", "color": [1, 1, 1, 1], "renderQueue": -1,
//    "tags": {"RenderType": ""}, "ints": {"_ZWrite": 1}, "floats": {"_Glossiness": 0.5},
//    "keywords": ["_EMISSION"]}
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/scene/scene_object.h"  // reflection.h needs SceneObject complete

namespace engine {

class Material {
 public:
  static constexpr int kShaderDefaultQueue = -1;
  static constexpr int kGeometryQueue = 2000;
  static constexpr int kTransparentQueue = 3000;

  std::string name;
  std::string shader = "Standard";
  glm::vec4 color{1.0f};  // rgba, 0..1
  // A picture the window draws the mesh with, tinted by `color`: a model's image
  // ("models/dog.glb#image0", set by Model), "" for none. Not read from material files.
  std::string texture;

  // Override tags ("RenderType" -> "Transparent"). An empty value is kept as set.
  void SetOverrideTag(std::string_view tag, std::string_view value);
  // The tag's value, or `fallback` when it was never set.
  std::string GetTag(std::string_view tag, std::string_view fallback = "") const;

  void SetInt(std::string_view property, int32_t value);
  int32_t GetInt(std::string_view property) const;  // 0 when never set
  void SetFloat(std::string_view property, float value);
  float GetFloat(std::string_view property) const;  // 0 when never set
  bool HasProperty(std::string_view property) const;

  void EnableKeyword(std::string_view keyword);
  void DisableKeyword(std::string_view keyword);
  bool IsKeywordEnabled(std::string_view keyword) const;
  const std::set<std::string, std::less<>>& keywords() const { return keywords_; }

  // As set: -1 means the shader's own default.
  int renderQueue() const { return renderQueue_; }
  void SetRenderQueue(int queue) { renderQueue_ = queue < -1 ? -1 : queue; }
  // The queue drawing uses: the shader default (2000) for -1.
  int effectiveRenderQueue() const { return renderQueue_ < 0 ? kGeometryQueue : renderQueue_; }
  // Alpha-blended drawing: a transparent-range queue or the "_ALPHABLEND_ON" keyword.
  bool isTransparent() const;

  const std::map<std::string, std::string, std::less<>>& tags() const { return tags_; }
  const std::map<std::string, int32_t, std::less<>>& ints() const { return ints_; }
  const std::map<std::string, float, std::less<>>& floats() const { return floats_; }

 private:
  std::map<std::string, std::string, std::less<>> tags_;
  std::map<std::string, int32_t, std::less<>> ints_;
  std::map<std::string, float, std::less<>> floats_;
  std::set<std::string, std::less<>> keywords_;
  std::set<std::string, std::less<>> offKeywords_;  // switched off since; kept for reuse
  int renderQueue_ = kShaderDefaultQueue;
};

// Reads a material object into `out`; returns "" or what is wrong ("ints._ZWrite: expected an
// integer").
std::string ReadMaterial(const FieldSource& s, Material& out);

template <>
struct FieldCodec<Material> {
  static void Read(const FieldSource& s, Material& v, LoadContext& ctx);
  static void Remap(Material&, const CloneMap&) {}
};

}  // namespace engine
