/*
 * Keeps a material's tags, numbers and keywords by name and fills materials from JSON. The codec's
 * Read takes either an inline object or the path of a material file, and both ways end in
 * ParseMaterial, which stores values through the material's own setters. Integers and floats live
 * in separate maps, and each getter looks in the other map when its own has no entry.
 */
#include "engine/render/material.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/json_field.h"

namespace engine {

namespace {

using nlohmann::json;

// Returns an empty string on success, otherwise the first problem met. Everything is collected in
// `out` and moved to `m` only at the end, so a failure leaves `m` unchanged. A success replaces it
// whole: keys left out get a new material's defaults, not the old values of `m`.
std::string ParseMaterial(const json& j, Material& m) {
  if (!j.is_object()) return "expected a material object";
  Material out;
  for (const auto& [key, value] : j.items()) {
    if (key == "name") {
      if (!value.is_string()) return "name: expected a string";
      out.name = value.get<std::string>();
    } else if (key == "shader") {
      if (!value.is_string()) return "shader: expected a string";
      out.shader = value.get<std::string>();
    } else if (key == "color") {
      if (!value.is_array() || (value.size() != 3 && value.size() != 4))
        return "color: expected [r, g, b] or [r, g, b, a]";
      for (std::size_t i = 0; i < value.size(); ++i) {
        if (!value[i].is_number()) return fmt::format("color[{}]: expected a number", i);
        out.color[static_cast<int>(i)] = value[i].get<float>();
      }
      if (value.size() == 3) out.color.a = 1.0f;
    } else if (key == "renderQueue") {
      // A number written with a decimal point, such as 2000.0, is a float to the JSON library and
      // is refused here.
      if (!value.is_number_integer())
        return "renderQueue: expected an integer (-1 for the shader's)";
      out.SetRenderQueue(value.get<int>());
    } else if (key == "tags") {
      if (!value.is_object()) return "tags: expected an object of strings";
      for (const auto& [tag, v] : value.items()) {
        if (!v.is_string()) return fmt::format("tags.{}: expected a string", tag);
        out.SetOverrideTag(tag, v.get<std::string>());
      }
    } else if (key == "ints") {
      if (!value.is_object()) return "ints: expected an object of integers";
      for (const auto& [name, v] : value.items()) {
        if (!v.is_number_integer()) return fmt::format("ints.{}: expected an integer", name);
        out.SetInt(name, v.get<int32_t>());
      }
    } else if (key == "floats") {
      if (!value.is_object()) return "floats: expected an object of numbers";
      for (const auto& [name, v] : value.items()) {
        if (!v.is_number()) return fmt::format("floats.{}: expected a number", name);
        out.SetFloat(name, v.get<float>());
      }
    } else if (key == "keywords") {
      if (!value.is_array()) return "keywords: expected an array of strings";
      for (const auto& k : value) {
        if (!k.is_string()) return "keywords: expected an array of strings";
        // A keyword listed twice does no harm, since enabling it again returns at once.
        out.EnableKeyword(k.get<std::string>());
      }
    } else {
      return fmt::format("unknown material key '{}'", key);
    }
  }
  m = std::move(out);
  return "";
}

}  // namespace

// Existing entries are changed in place: switching a material back and forth (a wall fading out
// of the way) then allocates nothing.
void Material::SetOverrideTag(std::string_view tag, std::string_view value) {
  if (auto it = tags_.find(tag); it != tags_.end())
    it->second.assign(value);
  else
    tags_.emplace(std::string(tag), std::string(value));
}

// Returns a copy, so the result stays valid when the tag is changed later.
std::string Material::GetTag(std::string_view tag, std::string_view fallback) const {
  auto it = tags_.find(tag);
  return it != tags_.end() ? it->second : std::string(fallback);
}

void Material::SetInt(std::string_view property, int32_t value) {
  if (auto it = ints_.find(property); it != ints_.end())
    it->second = value;
  else
    ints_.emplace(std::string(property), value);
}

// The same name can be in both maps, and then the integer wins here while GetFloat prefers the
// float. A float is cut toward zero: a stored 2.7 reads as 2.
int32_t Material::GetInt(std::string_view property) const {
  if (auto it = ints_.find(property); it != ints_.end()) return it->second;
  if (auto it = floats_.find(property); it != floats_.end())
    return static_cast<int32_t>(it->second);
  // An absent property reads like a stored 0; HasProperty tells them apart.
  return 0;
}

void Material::SetFloat(std::string_view property, float value) {
  if (auto it = floats_.find(property); it != floats_.end())
    it->second = value;
  else
    floats_.emplace(std::string(property), value);
}

float Material::GetFloat(std::string_view property) const {
  if (auto it = floats_.find(property); it != floats_.end()) return it->second;
  if (auto it = ints_.find(property); it != ints_.end()) return static_cast<float>(it->second);
  return 0.0f;
}

bool Material::HasProperty(std::string_view property) const {
  return ints_.contains(property) || floats_.contains(property);
}

// A keyword switched off keeps its entry among the off ones, so switching it on again moves the
// entry back instead of making a new one.
void Material::EnableKeyword(std::string_view keyword) {
  if (keywords_.contains(keyword)) return;
  // extract and insert hand over the node itself, so the string is neither copied nor allocated
  // and a keyword is in just one of the two sets.
  if (auto it = offKeywords_.find(keyword); it != offKeywords_.end())
    keywords_.insert(offKeywords_.extract(it));
  else
    keywords_.emplace(keyword);
}

// A keyword that is not enabled is ignored and gets no entry among the off ones.
void Material::DisableKeyword(std::string_view keyword) {
  if (auto it = keywords_.find(keyword); it != keywords_.end())
    offKeywords_.insert(keywords_.extract(it));
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
  return keywords_.contains(keyword);
}

// Any one of the three conditions is enough, so a blend keyword makes the material transparent
// even with a low render queue.
bool Material::isTransparent() const {
  return effectiveRenderQueue() >= 2500 || IsKeywordEnabled("_ALPHABLEND_ON") ||
         IsKeywordEnabled("_ALPHAPREMULTIPLY_ON");
}

std::string ReadMaterial(const FieldSource& s, Material& out) {
  return ParseMaterial(JsonOf(s), out);
}

// Null keeps the value `v` already has, and so does a file that cannot be read. Parse errors go to
// `ctx`, with the path in front when they come from a file.
void FieldCodec<Material>::Read(const FieldSource& s, Material& v, LoadContext& ctx) {
  if (s.isNull()) return;
  if (s.isString()) {
    const std::string path = s.asString();
    const std::optional<JsonDocument> doc = ReadFieldFile(path, "material", ctx);
    if (!doc) return;
    std::string err = ParseMaterial(doc->root(), v);
    if (!err.empty()) ctx.Error(path + ": " + err);
    // Two stem() calls strip two extensions: "walls/brick.mat.json" becomes "brick.mat" and then
    // "brick". Only materials read from a file get such a name; inline ones stay unnamed.
    if (v.name.empty()) v.name = std::filesystem::path(path).stem().stem().string();
    return;
  }
  std::string err = ReadMaterial(s, v);
  if (!err.empty()) ctx.Error(err);
}

}  // namespace engine
