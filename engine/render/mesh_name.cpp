/*
 * Checks a mesh field against the six primitive names and stores it only on a match, so after an
 * error the previous name stays.
 */
#include "engine/render/mesh_name.h"

#include <fmt/format.h>

namespace engine {

// The comparison is exact and case-sensitive: "Cube" and "" are both refused.
bool IsPrimitiveMeshName(std::string_view name) {
  for (std::string_view p : {"cube", "sphere", "cylinder", "capsule", "quad", "plane"})
    if (name == p) return true;
  return false;
}

void FieldCodec<MeshName>::Read(const FieldSource& s, MeshName& v, LoadContext& ctx) {
  if (!s.isString()) return ctx.Error("expected a primitive name");
  std::string name = s.asString();
  if (!IsPrimitiveMeshName(name))
    return ctx.Error(fmt::format(
        "unknown mesh '{}' (cube, sphere, cylinder, capsule, quad or plane; a shaped mesh comes "
        "from a model file through a Model component)",
        name));
  v.name = std::move(name);
}

}  // namespace engine
