#include "engine/core/floor_plan.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/json_document.h"

namespace engine {
namespace {

using Json = nlohmann::json;

constexpr double kGroundTop = -0.02;     // [Units: world units] just below the room floors
constexpr double kGroundDepth = 0.5;     // [Units: world units]
constexpr double kFloorDepth = 0.1;      // [Units: world units] room floors, top at y = 0
constexpr double kEdgeThickness = 0.5;   // [Units: world units] the ground's unseen edge walls
constexpr double kShortestPiece = 0.05;  // [Units: world units] shorter wall pieces are dropped
constexpr double kOnWall = 1e-6;         // slack when matching a door to a wall

// A problem with a value of the plan (or with its member `key`); caught by ExpandFloorPlan.
[[noreturn]] void Fail(const Json& at, std::string message, std::string key = "") {
  throw JsonProblem{&at, std::move(key), std::move(message)};
}

// The array or number `in` holds the problem value: a problem with an element is told at the
// array, as "expected 4 numbers" is.
double Number(const Json& j, const Json& in) {
  if (!j.is_number()) Fail(in, "expected a number");
  const double v = j.get<double>();
  if (!std::isfinite(v)) Fail(in, "expected a finite number");
  return v;
}

double NumberOr(const Json& object, const char* key, double fallback) {
  auto it = object.find(key);
  return it == object.end() ? fallback : Number(*it, *it);
}

// Every place and size in a plan lies within this distance of its origin [Units: world units],
// so a house stays far inside what the navigation grid and the physics world can hold.
constexpr double kPlanReach = 10000.0;

// Coordinates and sizes: `count` finite numbers within kPlanReach.
std::vector<double> Numbers(const Json& j, std::size_t count) {
  if (!j.is_array() || j.size() != count) Fail(j, "expected " + std::to_string(count) + " numbers");
  std::vector<double> out;
  for (std::size_t i = 0; i < count; ++i) {
    out.push_back(Number(j[i], j));
    if (std::abs(out.back()) > kPlanReach) Fail(j, "expected numbers from -10000 to 10000");
  }
  return out;
}

// The member `key` of `object`, which must be there.
const Json& Required(const Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end()) Fail(object, "missing", key);
  return *it;
}

Json Color(const Json& parent, const char* key, const Json& fallback) {
  auto it = parent.find(key);
  if (it == parent.end()) return fallback;
  if (!it->is_array() || (it->size() != 3 && it->size() != 4))
    Fail(*it, "expected a colour [r, g, b] or [r, g, b, a]");
  Json c = Json::array();
  for (const Json& v : *it) c.push_back(Number(v, *it));
  if (c.size() == 3) c.push_back(1.0);
  return c;
}

std::string Name(const Json& j) {
  auto it = j.find("name");
  if (it == j.end() || !it->is_string() || it->get<std::string>().empty() ||
      it->get<std::string>().find('/') != std::string::npos)
    Fail(j, "expected a name that is not empty and holds no '/'", "name");
  return it->get<std::string>();
}

void OnlyKeys(const Json& j, std::initializer_list<std::string_view> keys) {
  if (!j.is_object()) Fail(j, "expected an object");
  json_read::OnlyKeys(j, keys);
}

// A string member, or `fallback` when there is none.
std::string StringOr(const Json& object, const char* key, std::string fallback,
                     const char* expected) {
  auto it = object.find(key);
  if (it == object.end()) return fallback;
  if (!it->is_string()) Fail(*it, expected);
  return it->get<std::string>();
}

// A static box: a unit cube scaled to `size`, centred at `center`, with its collider and mesh.
Json Box(const std::string& name, const std::string& tag, double cx, double cy, double cz,
         double sx, double sy, double sz, const Json& color, double yaw = 0.0,
         const std::string& mesh = "cube") {
  Json o = {{"name", name},
            {"static", true},
            {"transform",
             {{"position", {cx, cy, cz}}, {"rotation", {0.0, yaw, 0.0}}, {"scale", {sx, sy, sz}}}},
            {"components",
             {{{"type", "BoxCollider"}},
              {{"type", "MeshRenderer"}, {"mesh", mesh}, {"material", {{"color", color}}}}}}};
  if (!tag.empty()) o["tag"] = tag;
  return o;
}

// A static box with a collider and nothing to draw.
Json Fence(const std::string& name, double cx, double cy, double cz, double sx, double sy,
           double sz) {
  return {{"name", name},
          {"static", true},
          {"transform", {{"position", {cx, cy, cz}}, {"scale", {sx, sy, sz}}}},
          {"components", {{{"type", "BoxCollider"}}}}};
}

// A furniture kind names a file under models/furniture/: plain letters, digits and '_' only,
// so it can never lead out of that folder.
bool IsKindName(const std::string& kind) {
  if (kind.empty()) return false;
  for (char c : kind)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

struct Rect {
  double x0, z0, x1, z1;
};

Rect ReadRect(const Json& j) {
  const std::vector<double> v = Numbers(j, 4);
  Rect r{std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]), std::max(v[1], v[3])};
  if (r.x1 - r.x0 <= 0.0 || r.z1 - r.z0 <= 0.0) Fail(j, "the rectangle is empty");
  return r;
}

struct Wall {
  bool alongX = true;
  double fixed = 0.0;                           // z of a wall along x, x of a wall along z
  double from = 0.0;                            // lower end along its direction (centre line)
  double to = 0.0;                              // upper end
  std::vector<std::pair<double, double>> gaps;  // door gaps along its direction
};

struct Door {
  double x = 0.0, z = 0.0, width = 0.0;
  std::string prefab, name;
  std::size_t wall = 0;
};

class Expander {
 public:
  explicit Expander(const Json& plan) : plan_(plan) {}

  Json Run() {
    OnlyKeys(plan_, {"name", "position", "height", "thickness", "wallColor", "wallTag", "doorWidth",
                     "ground", "floors", "walls", "doors", "furniture"});
    height_ = NumberOr(plan_, "height", 3.0);
    thickness_ = NumberOr(plan_, "thickness", 0.2);
    doorWidth_ = NumberOr(plan_, "doorWidth", 1.8);
    if (height_ <= 0.0) Fail(plan_["height"], "expected a positive height");
    if (thickness_ <= 0.0) Fail(plan_["thickness"], "expected a positive thickness");
    if (doorWidth_ <= 0.0) Fail(plan_["doorWidth"], "expected a positive width");
    wallColor_ = Color(plan_, "wallColor", Json::array({0.85, 0.85, 0.82, 1.0}));
    wallTag_ = StringOr(plan_, "wallTag", "", "expected a string");

    std::string name = "House";
    if (plan_.contains("name")) name = Name(plan_);
    Json group = {{"name", name}, {"static", true}, {"children", Json::array()}};
    if (auto it = plan_.find("position"); it != plan_.end()) {
      const std::vector<double> p = Numbers(*it, 3);
      group["transform"] = {{"position", p}};
    }
    Json& children = group["children"];
    Ground(children);
    Floors(children);
    ReadWalls();
    ReadDoors();
    EmitWalls(children);
    EmitDoors(children);
    Furniture(children);
    return group;
  }

 private:
  const Json* List(const char* key) const {
    auto it = plan_.find(key);
    if (it == plan_.end()) return nullptr;
    if (!it->is_array()) Fail(*it, "expected an array");
    return &*it;
  }

  void Ground(Json& out) const {
    auto it = plan_.find("ground");
    if (it == plan_.end()) return;
    OnlyKeys(*it, {"rect", "color"});
    const Rect r = ReadRect(Required(*it, "rect"));
    const Json color = Color(*it, "color", Json::array({0.45, 0.6, 0.35, 1.0}));
    out.push_back(Box("Ground", "", (r.x0 + r.x1) / 2, kGroundTop - kGroundDepth / 2,
                      (r.z0 + r.z1) / 2, r.x1 - r.x0, kGroundDepth, r.z1 - r.z0, color));
    // Unseen walls just outside its edges: nobody walks off the ground and falls for ever.
    const double cy = kGroundTop - kGroundDepth + (height_ + kGroundDepth) / 2;
    const double sy = height_ + kGroundDepth;
    const double t = kEdgeThickness;
    const double sx = r.x1 - r.x0 + 2 * t;
    const double cx = (r.x0 + r.x1) / 2, cz = (r.z0 + r.z1) / 2;
    out.push_back(Fence("GroundEdge_South", cx, cy, r.z0 - t / 2, sx, sy, t));
    out.push_back(Fence("GroundEdge_North", cx, cy, r.z1 + t / 2, sx, sy, t));
    out.push_back(Fence("GroundEdge_West", r.x0 - t / 2, cy, cz, t, sy, r.z1 - r.z0));
    out.push_back(Fence("GroundEdge_East", r.x1 + t / 2, cy, cz, t, sy, r.z1 - r.z0));
  }

  void Floors(Json& out) const {
    const Json* floors = List("floors");
    if (!floors) return;
    for (std::size_t i = 0; i < floors->size(); ++i) {
      const Json& f = (*floors)[i];
      OnlyKeys(f, {"name", "rect", "color"});
      const std::string name = Name(f);
      const Rect r = ReadRect(Required(f, "rect"));
      const Json color = Color(f, "color", Json::array({0.7, 0.6, 0.45, 1.0}));
      out.push_back(Box("Floor_" + name, "", (r.x0 + r.x1) / 2, -kFloorDepth / 2, (r.z0 + r.z1) / 2,
                        r.x1 - r.x0, kFloorDepth, r.z1 - r.z0, color));
    }
  }

  void ReadWalls() {
    const Json* walls = List("walls");
    if (!walls) return;
    for (std::size_t i = 0; i < walls->size(); ++i) {
      const std::vector<double> v = Numbers((*walls)[i], 4);
      Wall w;
      if (v[1] == v[3] && v[0] != v[2]) {
        w = Wall{true, v[1], std::min(v[0], v[2]), std::max(v[0], v[2]), {}};
      } else if (v[0] == v[2] && v[1] != v[3]) {
        w = Wall{false, v[0], std::min(v[1], v[3]), std::max(v[1], v[3]), {}};
      } else {
        Fail((*walls)[i], "a wall runs along x or along z and has a length");
      }
      walls_.push_back(std::move(w));
    }
  }

  void ReadDoors() {
    const Json* doors = List("doors");
    if (!doors) return;
    for (std::size_t i = 0; i < doors->size(); ++i) {
      const Json& d = (*doors)[i];
      OnlyKeys(d, {"at", "width", "prefab", "name"});
      const std::vector<double> at = Numbers(Required(d, "at"), 2);
      Door door;
      door.x = at[0];
      door.z = at[1];
      door.width = NumberOr(d, "width", doorWidth_);
      if (door.width <= 0.0) Fail(d["width"], "expected a positive width");
      if (auto p = d.find("prefab"); p != d.end()) {
        if (!p->is_string() || p->get<std::string>().empty()) Fail(*p, "expected a prefab path");
        door.prefab = p->get<std::string>();
        door.name = d.contains("name") ? Name(d) : "Door" + std::to_string(i + 1);
      } else if (d.contains("name")) {
        door.name = Name(d);
      }
      const std::optional<std::size_t> wall = WallThrough(door.x, door.z);
      if (!wall)
        Fail(d["at"], "no wall passes through (" + Text(door.x) + ", " + Text(door.z) + ")");
      door.wall = *wall;
      Wall& w = walls_[*wall];
      const double along = w.alongX ? door.x : door.z;
      w.gaps.emplace_back(along - door.width / 2, along + door.width / 2);
      doors_.push_back(std::move(door));
    }
  }

  static std::string Text(double v) { return Json(v).dump(); }

  std::optional<std::size_t> WallThrough(double x, double z) const {
    for (std::size_t i = 0; i < walls_.size(); ++i) {
      const Wall& w = walls_[i];
      const double across = w.alongX ? z : x;
      const double along = w.alongX ? x : z;
      if (std::abs(across - w.fixed) <= thickness_ / 2 + kOnWall && along >= w.from - kOnWall &&
          along <= w.to + kOnWall)
        return i;
    }
    return std::nullopt;
  }

  void EmitWalls(Json& out) const {
    for (std::size_t i = 0; i < walls_.size(); ++i) {
      const Wall& w = walls_[i];
      // The wall's extent, lengthened to close the corners, minus its door gaps.
      std::vector<std::pair<double, double>> pieces = {
          {w.from - thickness_ / 2, w.to + thickness_ / 2}};
      for (const auto& gap : w.gaps) {
        std::vector<std::pair<double, double>> next;
        for (const auto& p : pieces) {
          if (gap.second <= p.first || gap.first >= p.second) {
            next.push_back(p);
            continue;
          }
          if (gap.first > p.first) next.emplace_back(p.first, gap.first);
          if (gap.second < p.second) next.emplace_back(gap.second, p.second);
        }
        pieces = std::move(next);
      }
      int k = 0;
      for (const auto& p : pieces) {
        const double length = p.second - p.first;
        if (length < kShortestPiece) continue;
        const std::string name =
            "Wall_" + std::to_string(i + 1) + (pieces.size() > 1 ? "_" + std::to_string(++k) : "");
        const double mid = (p.first + p.second) / 2;
        if (w.alongX) {
          out.push_back(Box(name, wallTag_, mid, height_ / 2, w.fixed, length, height_, thickness_,
                            wallColor_));
        } else {
          out.push_back(Box(name, wallTag_, w.fixed, height_ / 2, mid, thickness_, height_, length,
                            wallColor_));
        }
      }
    }
  }

  void EmitDoors(Json& out) const {
    for (const Door& d : doors_) {
      if (d.prefab.empty()) continue;
      const Wall& w = walls_[d.wall];
      const double x = w.alongX ? d.x : w.fixed;
      const double z = w.alongX ? w.fixed : d.z;
      out.push_back(
          {{"prefab", d.prefab},
           {"name", d.name},
           {"transform",
            {{"position", {x, 0.0, z}}, {"rotation", {0.0, w.alongX ? 0.0 : 90.0, 0.0}}}}});
    }
  }

  void Furniture(Json& out) const {
    const Json* items = List("furniture");
    if (!items) return;
    for (std::size_t i = 0; i < items->size(); ++i) {
      const Json& f = (*items)[i];
      OnlyKeys(f, {"name", "at", "size", "yaw", "mesh", "model", "kind", "turn", "color", "tag"});
      const std::string name = Name(f);
      const Json& atValue = Required(f, "at");
      const Json& sizeValue = Required(f, "size");
      const std::vector<double> at = Numbers(atValue, 2);
      const std::vector<double> size = Numbers(sizeValue, 3);
      if (size[0] <= 0.0 || size[1] <= 0.0 || size[2] <= 0.0)
        Fail(sizeValue, "expected positive sizes");
      const double yaw = NumberOr(f, "yaw", 0.0);
      std::string mesh = "cube", tag;
      if (auto m = f.find("mesh"); m != f.end()) {
        if (!m->is_string()) Fail(*m, "expected a mesh name");
        mesh = m->get<std::string>();
      }
      if (auto t = f.find("tag"); t != f.end()) {
        if (!t->is_string()) Fail(*t, "expected a string");
        tag = t->get<std::string>();
      }
      const Json color = Color(f, "color", Json::array({0.6, 0.45, 0.3, 1.0}));
      Json box =
          Box(name, tag, at[0], size[1] / 2, at[1], size[0], size[1], size[2], color, yaw, mesh);
      if (auto m = f.find("model"); m != f.end()) {
        if (!m->is_string()) Fail(*m, "expected a model file path");
        if (f.contains("mesh")) Fail(*m, "give a mesh or a model, not both");
        // The box keeps its collider; the model stands on the floor at its own size, below an
        // object that takes the box's scale back out.
        if (f.contains("kind")) Fail(*m, "give a model or a kind, not both");
        box["components"].erase(1);
        box["children"] =
            Json::array({{{"name", name + "Model"},
                          {"transform",
                           {{"position", {0.0, -0.5, 0.0}},
                            {"scale", {1.0 / size[0], 1.0 / size[1], 1.0 / size[2]}}}},
                          {"components", {{{"type", "Model"}, {"file", m->get<std::string>()}}}}}});
      }
      if (auto k = f.find("kind"); k != f.end()) {
        if (!k->is_string() || !IsKindName(k->get<std::string>()))
          Fail(*k, "expected a furniture kind (letters, digits, '_')");
        if (f.contains("mesh")) Fail(*k, "give a mesh or a kind, not both");
        const double turn = NumberOr(f, "turn", 0.0);
        if (std::fmod(std::abs(turn), 90.0) != 0.0)
          Fail(f["turn"], "expected a multiple of 90 degrees");
        // The kind's model fills the unit box of the item (its long side along x, its front
        // toward +z), so it stretches to the collider's size; a turn of a quarter swaps which
        // side of the box its long side lies along, and no turn shears it.
        box["components"].erase(1);
        box["children"] = Json::array(
            {{{"name", name + "Model"},
              {"transform", {{"position", {0.0, -0.5, 0.0}}, {"rotation", {0.0, turn, 0.0}}}},
              {"components",
               {{{"type", "Model"},
                 {"file", "models/furniture/" + k->get<std::string>() + ".glb"}}}}}});
      } else if (f.contains("turn")) {
        Fail(f["turn"], "a turn needs a kind");
      }
      out.push_back(std::move(box));
    }
  }

  const Json& plan_;
  double height_ = 3.0, thickness_ = 0.2, doorWidth_ = 1.8;
  Json wallColor_;
  std::string wallTag_;  // the game's tag for walls; untagged when the plan names none
  std::vector<Wall> walls_;
  std::vector<Door> doors_;
};

}  // namespace

FloorPlanResult ExpandFloorPlan(const Json& plan) {
  FloorPlanResult result;
  try {
    result.object = Expander(plan).Run();
  } catch (const JsonProblem& p) {
    result.value = p.value;
    result.key = p.key;
    result.field = JsonPathOf(plan, *p.value, p.key).value_or("");
    result.error = p.message;
  } catch (const std::exception& e) {
    result.error = std::string("could not be read: ") + e.what();
  }
  if (!result.ok()) result.object = Json();
  return result;
}

}  // namespace engine
