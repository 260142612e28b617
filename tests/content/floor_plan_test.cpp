// Floor plans in scene files: what they expand to, and how a bad plan is reported.
#include "engine/core/floor_plan.h"

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/render/renderer.h"
#include "tests/support/house_world.h"

namespace {

using Json = nlohmann::json;

// Since the function returns a value, it has to use EXPECT: gtest's ASSERT macros need a void
// function. A plan that fails is reported here with its field and message, and the caller goes on
// with whatever object came back, which is null after an error.
Json Expand(const std::string& plan) {
  const engine::FloorPlanResult r = engine::ExpandFloorPlan(Json::parse(plan));
  EXPECT_TRUE(r.ok()) << r.field << ": " << r.error;
  return r.object;
}

// Looks at direct children only and gives the first match, or null when none fits; a child without
// a name counts as "". The pointer points into the group, so the group must outlive it. A const
// Json cannot add a missing key, so the group must already hold "children".
const Json* Child(const Json& group, const std::string& name) {
  for (const Json& c : group["children"])
    if (c.value("name", "") == name) return &c;
  return nullptr;
}

TEST(FloorPlan, AWallIsCutByItsDoorAndLengthenedToCloseTheCorners) {
  // Each end is lengthened by half the thickness, 0.1, and the door takes 1 to either side of x =
  // 4. The left piece is 3 - (-0.1) = 3.1 long, its centre is at (-0.1 + 3) / 2 = 1.45, and half
  // the height gives y = 1.5.
  const Json g = Expand(R"({"walls": [[0, 0, 10, 0]], "doors": [{"at": [4, 0], "width": 2}],
                            "thickness": 0.2, "height": 3, "wallTag": "wall"})");
  // A door without a prefab only cuts the wall; it adds no third child.
  ASSERT_EQ(g["children"].size(), 2u);
  const Json* left = Child(g, "Wall_1_1");
  const Json* right = Child(g, "Wall_1_2");
  ASSERT_TRUE(left && right) << g.dump();
  // From -0.1 to the gap at 3, and from the gap's end at 5 to 10.1.
  EXPECT_EQ((*left)["transform"]["scale"], Json({3.1, 3.0, 0.2}));
  // JSON numbers compare exactly, without a tolerance, so a change in how the expansion does its
  // arithmetic can fail these checks by a rounding error.
  EXPECT_EQ((*left)["transform"]["position"], Json({1.45, 1.5, 0.0}));
  EXPECT_EQ((*right)["transform"]["scale"][0], Json(5.1));
  EXPECT_EQ((*left)["tag"], "wall");
  EXPECT_TRUE((*left)["static"].get<bool>());
}

TEST(FloorPlan, WallsAreUntaggedWhenThePlanNamesNoWallTag) {
  const Json g = Expand(R"({"walls": [[0, 0, 10, 0]]})");
  // A wall that no door cuts stays whole, so its name carries no piece number.
  const Json* wall = Child(g, "Wall_1");
  ASSERT_TRUE(wall) << g.dump();
  EXPECT_FALSE(wall->contains("tag"));
}

TEST(FloorPlan, ADoorWithAPrefabStandsInTheGapTurnedToItsWall) {
  // The door is given 0.05 beside a wall that runs along z at x = 2. It is moved onto the wall's
  // line, so x becomes 2.0 while z stays 1, and the wall's direction gives the yaw of 90.
  const Json g = Expand(R"({"walls": [[2, -5, 2, 5]],
                            "doors": [{"at": [2.05, 1], "prefab": "prefabs/door", "name": "D"}]})");
  const Json* door = Child(g, "D");
  ASSERT_TRUE(door) << g.dump();
  EXPECT_EQ((*door)["prefab"], "prefabs/door");
  EXPECT_EQ((*door)["transform"]["position"], Json({2.0, 0.0, 1.0}));
  EXPECT_EQ((*door)["transform"]["rotation"], Json({0.0, 90.0, 0.0}));
}

TEST(FloorPlan, FloorsGroundAndFurnitureAreStaticBoxesOnTheFloor) {
  // The hall's x range runs backwards, from 4 to 0, and must still give a centre at x = 2: the
  // corners of a rectangle may come in either order.
  const Json g = Expand(R"({"ground": {"rect": [-10, -10, 10, 10]},
                            "floors": [{"name": "Hall", "rect": [4, 0, 0, 2], "color": [1, 0, 0]}],
                            "furniture": [{"name": "Bed", "at": [1, 1], "size": [2, 0.6, 1],
                                           "mesh": "cylinder", "yaw": 30}]})");
  const Json* hall = Child(g, "Floor_Hall");
  ASSERT_TRUE(hall && Child(g, "Ground"));
  EXPECT_EQ((*hall)["transform"]["position"], Json({2.0, -0.05, 1.0}));
  // A colour of three numbers is completed with an alpha of 1.
  EXPECT_EQ((*hall)["components"][1]["material"]["color"], Json({1.0, 0.0, 0.0, 1.0}));
  const Json* bed = Child(g, "Bed");
  ASSERT_TRUE(bed);
  // The plan gives only x and z. The height of 0.6 puts the centre at y = 0.3, so that the bed's
  // underside rests on y = 0.
  EXPECT_EQ((*bed)["transform"]["position"], Json({1.0, 0.3, 1.0}));
  EXPECT_EQ((*bed)["transform"]["rotation"][1], Json(30.0));
  EXPECT_EQ((*bed)["components"][1]["mesh"], "cylinder");
  EXPECT_FALSE(bed->contains("tag"));
}

TEST(FloorPlan, FurnitureWithAModelKeepsItsBoxColliderAndShowsTheModelAtItsOwnSize) {
  const Json g = Expand(R"({"furniture": [{"name": "Sofa", "at": [3, 1], "size": [2, 0.8, 0.5],
                                           "yaw": 90, "model": "models/sofa.glb"}]})");
  const Json* sofa = Child(g, "Sofa");
  ASSERT_TRUE(sofa);
  // The item itself has no renderer; the model hangs on a child. The yaw is set on the item, so
  // collider and model turn together.
  ASSERT_EQ((*sofa)["components"].size(), 1u);
  EXPECT_EQ((*sofa)["components"][0]["type"], "BoxCollider");
  EXPECT_EQ((*sofa)["transform"]["rotation"][1], Json(90.0));
  const Json* shown = Child(*sofa, "SofaModel");
  ASSERT_TRUE(shown) << sofa->dump();
  // Positions in the child are in units of the box, so -0.5 is its underside whatever its height.
  EXPECT_EQ((*shown)["transform"]["position"], Json({0.0, -0.5, 0.0}));
  // The child inherits the box's scale of (2, 0.8, 0.5) and cancels it with 1/2, 1/0.8 and 1/0.5,
  // which leaves the model at its own size.
  EXPECT_EQ((*shown)["transform"]["scale"], Json({0.5, 1.25, 2.0}));
  EXPECT_EQ((*shown)["components"][0], Json({{"type", "Model"}, {"file", "models/sofa.glb"}}));
}

// A kind's model fills the unit box, so it keeps the box's scale and stretches over the item;
// a quarter turn lays its long side along the box's other side.
TEST(FloorPlan, FurnitureOfAKindStretchesItsModelOverTheBox) {
  // The kind is turned into a file name under models/furniture, here "sofa" into sofa.glb.
  const Json g = Expand(R"({"furniture": [{"name": "Couch", "at": [3, 1], "size": [1, 0.8, 2.6],
                                           "kind": "sofa", "turn": -90}]})");
  const Json* couch = Child(g, "Couch");
  ASSERT_TRUE(couch);
  ASSERT_EQ((*couch)["components"].size(), 1u);
  EXPECT_EQ((*couch)["components"][0]["type"], "BoxCollider");
  EXPECT_EQ((*couch)["transform"]["scale"], Json({1.0, 0.8, 2.6}));
  const Json* shown = Child(*couch, "CouchModel");
  ASSERT_TRUE(shown) << couch->dump();
  EXPECT_EQ((*shown)["transform"]["position"], Json({0.0, -0.5, 0.0}));
  // Only the child gets the turn. The collider's box keeps the size and direction given in the
  // plan.
  EXPECT_EQ((*shown)["transform"]["rotation"], Json({0.0, -90.0, 0.0}));
  EXPECT_FALSE((*shown)["transform"].contains("scale"));
  EXPECT_EQ((*shown)["components"][0],
            Json({{"type", "Model"}, {"file", "models/furniture/sofa.glb"}}));
}

// One plan that must be refused. The label becomes part of the test's name, so it has to be unique
// and made of letters, digits or underscores. The field is the path from the plan's root, and the
// error is the whole message, not a part of it.
struct BadPlan {
  const char* label;
  const char* plan;
  const char* field;
  const char* error;
};

// Indices in the fields count from 0, while the names of expanded walls count from 1: a problem in
// "walls[0]" concerns the wall that would become "Wall_1".
const BadPlan kBadPlans[] = {
    {"DiagonalWall", R"({"walls": [[0, 0, 3, 3]]})", "walls[0]",
     "a wall runs along x or along z and has a length"},
    {"DoorOnNoWall", R"({"walls": [[0, 0, 4, 0]], "doors": [{"at": [2, 3]}]})", "doors[0].at",
     "no wall passes through (2.0, 3.0)"},
    {"ShortRect", R"({"floors": [{"name": "A", "rect": [0, 0, 1]}]})", "floors[0].rect",
     "expected 4 numbers"},
    {"EmptyRect", R"({"floors": [{"name": "A", "rect": [0, 0, 0, 4]}]})", "floors[0].rect",
     "the rectangle is empty"},
    {"NamelessFurniture", R"({"furniture": [{"at": [0, 0], "size": [1, 1, 1]}]})",
     "furniture[0].name", "expected a name that is not empty and holds no '/'"},
    {"UnknownKey", R"({"wals": []})", "wals", "unknown key"},
    {"MeshAndModel",
     R"({"furniture": [{"name": "A", "at": [0, 0], "size": [1, 1, 1], "mesh": "cube",
                        "model": "models/a.glb"}]})",
     "furniture[0].model", "give a mesh or a model, not both"},
    {"KindOutOfItsFolder",
     R"({"furniture": [{"name": "A", "at": [0, 0], "size": [1, 1, 1], "kind": "../sofa"}]})",
     "furniture[0].kind", "expected a furniture kind (letters, digits, '_')"},
    {"KindAndModel",
     R"({"furniture": [{"name": "A", "at": [0, 0], "size": [1, 1, 1], "kind": "sofa",
                        "model": "models/a.glb"}]})",
     "furniture[0].model", "give a model or a kind, not both"},
    {"SlantedTurn",
     R"({"furniture": [{"name": "A", "at": [0, 0], "size": [1, 1, 1], "kind": "bed",
                        "turn": 45}]})",
     "furniture[0].turn", "expected a multiple of 90 degrees"},
    {"TurnWithoutKind", R"({"furniture": [{"name": "A", "at": [0, 0], "size": [1, 1, 1],
                                           "turn": 90}]})",
     "furniture[0].turn", "a turn needs a kind"},
    {"TextForNumber", R"({"height": "tall"})", "height", "expected a number"},
    {"NegativeThickness", R"({"thickness": -1})", "thickness", "expected a positive thickness"},
    {"WallTagNotText", R"({"wallTag": 1})", "wallTag", "expected a string"},
    // Far beyond any house: its navigation grid's width would overflow.
    {"GroundBeyondReach", R"({"ground": {"rect": [-1e30, -14, 1e30, 18]}})", "ground.rect",
     "expected numbers from -10000 to 10000"},
    {"FurnitureBeyondReach", R"({"furniture": [{"name": "A", "at": [0, 0], "size": [1, 1, 2e4]}]})",
     "furniture[0].size", "expected numbers from -10000 to 10000"},
};

class FloorPlanError : public testing::TestWithParam<BadPlan> {};

TEST_P(FloorPlanError, NamesTheFieldAndWhatIsWrong) {
  const BadPlan& c = GetParam();
  const engine::FloorPlanResult r = engine::ExpandFloorPlan(Json::parse(c.plan));
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.field, c.field);
  EXPECT_EQ(r.error, c.error);
  // A refused plan gives no half-built object, even when other parts of it were fine.
  EXPECT_TRUE(r.object.is_null());
}

// Without this the parameterised test would have no cases to run. The label replaces gtest's
// running number, so a failure shows which plan it was.
INSTANTIATE_TEST_SUITE_P(FloorPlan, FloorPlanError, testing::ValuesIn(kBadPlans),
                         [](const testing::TestParamInfo<BadPlan>& param_info) {
                           return param_info.param.label;
                         });

TEST(FloorPlan, LoadsAsOrdinarySolidWallsThatTheNavigationMeshGoesAround) {
  test::HouseWorld w;
  // The wall spans the whole ground from x = -6 to 6, so the doorway at x = 1 is the only gap
  // between the two sides. The other object puts the plan at a place that is not the first in the
  // scene.
  w.Load(1, R"({"objects": [
    {"name": "Before"},
    {"floorPlan": {"name": "Shed", "wallTag": "wall", "ground": {"rect": [-6, -6, 6, 6]},
                   "walls": [[-6, 0, 6, 0]], "doors": [{"at": [1, 0]}]}}]})");
  // The plan becomes an object with its own name, and the walls are its children.
  engine::SceneObject& wall = w.Find("Shed/Wall_1_1");
  EXPECT_TRUE(wall.CompareTag("wall"));
  EXPECT_TRUE(wall.isStatic());
  EXPECT_FALSE(wall.GetComponent<engine::BoxCollider>()->isTrigger);
  EXPECT_EQ(wall.GetComponent<engine::MeshRenderer>()->mesh(), "cube");
  ASSERT_TRUE(w.nav->hasNavMesh());
  // The wall splits the ground: the way from one side to the other is the doorway.
  EXPECT_TRUE(w.nav->IsReachable({-3, 0, -2}, {-3, 0, 2}));
  // Both ends of the path lie at x = -3, outside the range tested, so only a corner within 1 of
  // the door's centre can set this.
  bool viaDoor = false;
  for (const glm::vec3& corner : w.nav->FindPath({-3, 0, -2}, {-3, 0, 2}))
    viaDoor = viaDoor || (corner.x > 0.0f && corner.x < 2.0f);
  EXPECT_TRUE(viaDoor);
}

TEST(FloorPlan, TheGroundIsFencedByUnseenWallsSoNobodyWalksOffIt) {
  test::HouseWorld w;
  w.Load(1,
         R"({"objects": [{"floorPlan": {"name": "Yard", "ground": {"rect": [-6, -4, 6, 4]}}}]})");
  w.world->Step(1.0f / 60.0f);  // colliders enter the physics world on the first step
  struct Way {
    glm::vec3 direction;
    float edge;  // [Units: world units] from the middle to the ground's edge that way
  };
  // The ground is not square, so a fence that mixed up the two axes would show as 6 against 4.
  for (const Way& way :
       {Way{{1, 0, 0}, 6.0f}, Way{{-1, 0, 0}, 6.0f}, Way{{0, 0, 1}, 4.0f}, Way{{0, 0, -1}, 4.0f}}) {
    // The second height makes sure that the fence is more than a low kerb.
    for (float height : {0.5f, 2.5f}) {
      // The ray starts over the middle and reaches 20, well past either edge. The distance must
      // equal the edge, so the fence's inner face stands on the ground's border.
      const auto hit = w.physics->Raycast({0, height, 0}, way.direction, 20.0f);
      ASSERT_TRUE(hit) << "no fence at height " << height;
      EXPECT_NEAR(hit->distance, way.edge, 1e-3f);
      EXPECT_EQ(hit->collider->object().GetComponent<engine::MeshRenderer>(), nullptr);
    }
  }
}

TEST(FloorPlan, AProblemInThePlanFailsTheLoadWithTheSceneFileAndField) {
  test::HouseWorld w;
  // Column 69 counts from 1 and is the opening bracket of the wall itself, not of the list around
  // it. The plan has no name, so the message names the object that holds it, 'Yard'.
  const engine::LoadResult r = w.world->LoadSceneFromText(
      R"({"objects": [{"name": "Yard", "children": [{"floorPlan": {"walls": [[0, 0, 1, 1]]}}]}]})",
      "scenes/level9.json", 1);
  ASSERT_FALSE(r.ok);
  EXPECT_EQ(r.error.ToString(),
            "scenes/level9.json: line 1, column 69: objects[0].children[0].floorPlan.walls[0]: "
            "object 'Yard': field 'floorPlan.walls[0]': a wall runs along x or along z and has a "
            "length");
}

}  // namespace
