/*
 * Turns mesh JSON into vertex and index lists and checks the mesh name read from a scene field.
 * LoadMeshFile reads a file and passes its text to ParseMeshFile, which returns either a complete
 * mesh or a labelled error. The field reader accepts primitive names at once and sends other names
 * through that load.
 */
#include "engine/render/mesh_file.h"

#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/json_field.h"

namespace engine {

namespace {

using nlohmann::json;

}  // namespace

bool IsPrimitiveMeshName(std::string_view name) {
  for (std::string_view p : {"cube", "sphere", "cylinder", "capsule", "quad", "plane"})
    if (name == p) return true;
  return false;
}

MeshFileResult ParseMeshFile(std::string_view text, const std::string& label) {
  auto fail = [&](const std::string& what) { return MeshFileResult{nullptr, label + ": " + what}; };
  // With exceptions turned off, bad JSON gives a discarded value, which the next line tests.
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded()) return fail("not valid JSON");
  if (!j.is_object() || !j.contains("vertices") || !j["vertices"].is_array())
    return fail("expected {\"vertices\": [[x, y, z], ...], \"triangles\": [...]}");
  auto mesh = std::make_shared<MeshGeometry>();
  const json& vs = j["vertices"];
  for (std::size_t i = 0; i < vs.size(); ++i) {
    const json& v = vs[i];
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() ||
        !v[2].is_number())
      return fail(fmt::format("vertices[{}]: expected [x, y, z]", i));
    mesh->vertices.emplace_back(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
  }
  if (j.contains("triangles")) {
    const json& ts = j["triangles"];
    if (!ts.is_array()) return fail("triangles: expected an array of vertex indices");
    for (std::size_t i = 0; i < ts.size(); ++i) {
      if (!ts[i].is_number_integer() || ts[i].get<int64_t>() < 0 ||
          ts[i].get<int64_t>() >= static_cast<int64_t>(mesh->vertices.size()))
        return fail(fmt::format("triangles[{}]: index {} out of range (0..{})", i, ts[i].dump(),
                                mesh->vertices.size()));
      mesh->indices.push_back(ts[i].get<uint32_t>());
    }
  } else {
    // Without "triangles" the vertices are taken in order: six vertices give indices 0 to 5, two
    // triangles.
    for (uint32_t i = 0; i < mesh->vertices.size(); ++i) mesh->indices.push_back(i);
  }
  // Covers both index sources: four vertices without "triangles" leave 4 % 3 = 1 and fail. An
  // empty list passes here, since 0 % 3 is 0, so the next check rejects it.
  if (mesh->indices.size() % 3 != 0)
    return fail(fmt::format("{} vertex indices do not make whole triangles", mesh->indices.size()));
  if (mesh->indices.empty()) return fail("a mesh needs at least one triangle");
  return {std::move(mesh), ""};
}

MeshFileResult LoadMeshFile(const std::filesystem::path& file, const std::string& label) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {nullptr, label + ": cannot open the mesh file"};
  std::ostringstream text;
  text << in.rdbuf();
  return ParseMeshFile(text.str(), label);
}

void FieldCodec<MeshName>::Read(const FieldSource& s, MeshName& v, LoadContext& ctx) {
  if (!s.isString()) return ctx.Error("expected a primitive name or a mesh file path");
  std::string name = s.asString();
  if (!IsPrimitiveMeshName(name)) {
    // The length test must come first: for a shorter name size() - 5 would wrap round and substr
    // would throw.
    if (name.size() < 5 || name.substr(name.size() - 5) != ".json" || !SafeRelative(name))
      return ctx.Error(fmt::format(
          "unknown mesh '{}' (cube, sphere, cylinder, capsule, quad, plane or a .json mesh file "
          "inside the content folder)",
          name));
    // The geometry is dropped after this trial load; only the name is stored, and on failure `v`
    // keeps its old value.
    MeshFileResult r = LoadMeshFile(ctx.engine().config().contentDir / name, name);
    if (!r) return ctx.Error(r.error);
  }
  v.name = std::move(name);
}

}  // namespace engine
