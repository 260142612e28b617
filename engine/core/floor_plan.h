#pragma once
// Floor plans: a short way to write a house in a scene file. The scene loader expands an object
// of the form {"floorPlan": {...}} in memory into one ordinary group object whose children are
// static boxes (ground, room floors, walls with the plan's wall tag, furniture) and door prefab
// instances; nothing of the plan remains after loading. Internal to the engine core; the scene
// loader uses it.
//
//   {"floorPlan": {
//     "name": "House",                      group object name (default "House")
//     "position": [x, y, z],                group placement (default the origin)
//     "height": 3, "thickness": 0.2,        walls [Units: world units] (defaults 3, 0.2)
//     "wallColor": [r, g, b, a],            (default light grey)
//     "wallTag": "wall",                    tag of every wall (default untagged)
//     "doorWidth": 1.8,                     gap cut for a door [Units: world units]
//     "ground": {"rect": [x0, z0, x1, z1], "color": [...]},      top at y = -0.02
//     "floors": [{"name": "Hall", "rect": [x0, z0, x1, z1], "color": [...]}],  top at y = 0
//     "walls": [[x0, z0, x1, z1], ...],     wall centre lines, each along x or along z
//     "doors": [{"at": [x, z], "width": 1.8, "prefab": "prefabs/door", "name": "Door1"}],
//     "furniture": [{"name": "Bed", "at": [x, z], "size": [w, h, d], "yaw": 0,
//                    "mesh": "cube", "color": [...], "tag": "Untagged"},
//                   {"name": "Sofa", "at": [x, z], "size": [w, h, d], "model":
//                   "models/sofa.glb"},
//                   {"name": "Couch", "at": [x, z], "size": [w, h, d], "kind": "sofa",
//                    "turn": 90}]}}
//
// A door cuts a gap of its width into the wall its point lies on; with a "prefab" it also places
// an instance of that prefab in the gap, turned to the wall (yaw 0 along x, 90 along z). Walls
// are lengthened by half their thickness at both ends so that corners close. Furniture stands
// on the floor: its box is `size` high from y = 0. With a "model" (a glTF file, instead of
// "mesh" and "color") the box keeps only its collider and a child "<name>Model" shows the model
// at its own size, its origin on the floor at the item's point, turned by the item's yaw. With
// a "kind" the model is "models/furniture/<kind>.glb", made to fill a unit box (long side along
// x, front toward +z), and it is stretched to the item's size, turned inside the box by "turn"
// (a multiple of 90 degrees) so its long side and front lie where the room wants them. The
// ground is fenced by unseen walls as high as the house's, just outside its rectangle, so nothing
// walks off its edge.
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

struct FloorPlanResult {
  nlohmann::json object;  // the expanded group object, read by the loader as any other; null on
                          // failure
  std::string field;      // where the problem is ("walls[2]"), empty when none
  const nlohmann::json* value = nullptr;  // the plan's value the problem is about
  std::string key;                        // with `value`: its member that is missing or not wanted
  std::string error;                      // what is wrong, empty on success
  bool ok() const { return error.empty(); }
};

// Expands the value of a "floorPlan" key.
FloorPlanResult ExpandFloorPlan(const nlohmann::json& plan);

}  // namespace engine
