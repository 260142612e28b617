#pragma once
// Reads scene and prefab files into a tree of objects outside the world. Internal to the
// engine core; Engine::LoadSceneNow, LoadPrefab and CheckFile use it.
//
// File format (JSON):
//   scene:  {"objects": [object...]}  or  [object...]
//   prefab: object                     (one root)
//   object: {"name": "Door", "tag": "Untagged", "layer": 0, "active": true, "static": false,
//            "transform": {"position": [x,y,z], "rotation": [x,y,z] (Euler degrees),
//                          "scale": [x,y,z]},
//            "components": [{"type": "Door", "isEnabled": true, "field": value, ...}],
//            "children": [object...]}
//   floor plan, anywhere an object may stand: {"floorPlan": {...}} (see floor_plan.h)
//   prefab instance, anywhere an object may stand:
//           {"prefab": "prefabs/door", "name": "Door2", "tag"/"layer"/"active"/"static",
//            "transform": {...}, "children": [object...],
//            "overrides": {"Child/Path": {"active": false, "tag"/"layer"/"static",
//                                         "transform": {...},
//                                         "components": {"Type": {"field": value}}}}}
//           ("prefabs/door" is content/prefabs/door.json; "" or "." in overrides is the root.)
// Object references are paths from the top level of the file they are written in
// ("Canvas/Panel/Label"); in a prefab file the first segment is the prefab root's name and the
// path resolves inside the instance. References are resolved once every object of the file
// exists, before any hook runs. The first problem found fails the whole load.
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/engine_internals.h"
#include "engine/core/load_result.h"

namespace engine {

// Builds the objects of `text` (named `label` in messages) into `out`; on failure `out` is
// left empty. `contentDir` is where prefab instances are looked up.
LoadResult LoadObjectTree(Engine& engine, std::string_view text, const std::string& label,
                          ObjectTree& out);

// Reads a whole file; false when it cannot be read.
bool ReadTextFile(const std::filesystem::path& file, std::string& out);

}  // namespace engine
