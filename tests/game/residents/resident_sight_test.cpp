#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "game/residents/resident_sight.h"
#include "tests/support/getaway_scene.h"

namespace {

using game::residents::ResidentSight;
using test::GetawayScene;

constexpr const char* kScream = "VOICE_Male_41yo_Scream_02_mono";
constexpr glm::vec3 kEyes{10.0f, 0.0f, -10.0f};  // the resident stands here, facing +Z

enum class Wall { None, Solid, OnIgnoredLayer };

// A resident with sight at kEyes and, optionally, a wall 2 units in front of it, 4 wide.
std::string SightLevel(Wall wall) {
  std::string out = test::ResidentAt("Mum", kEyes, 0.0f, "", R"(, {"type": "ResidentSight"})");
  if (wall != Wall::None)
    out += R"(, {"name": "Wall", "layer": )" + std::string(wall == Wall::Solid ? "0" : "2") +
           R"(, "transform": {"position": [10, 1.5, -8]},
               "components": [{"type": "BoxCollider", "size": [4, 3, 0.2]}]})";
  return out;
}

struct SightScene : GetawayScene {
  explicit SightScene(Wall wall = Wall::None) : GetawayScene(2, {{"Cup", 30}}, SightLevel(wall)) {}
  ResidentSight& sight() const { return Get<ResidentSight>("Mum"); }
  // Puts the burglar at `offset` from the resident and gives sight a few looks.
  void PutAt(glm::vec2 offset) {
    Put(kEyes.x + offset.x, kEyes.z + offset.y);
    Steps(6);
  }
};

// Offset `distance` ahead of the resident, turned `degrees` from its facing.
glm::vec2 Ahead(float distance, float degrees) {
  const float r = glm::radians(degrees);
  return {distance * std::sin(r), distance * std::cos(r)};
}

struct SightCase {
  const char* label;
  glm::vec2 offset;
  Wall wall;
  bool hidden;  // in the getaway car
  bool seen;
};

class Sight : public testing::TestWithParam<SightCase> {};

TEST_P(Sight, StartsTheChaseOnlyWhenTheBurglarIsInClearView) {
  const SightCase& c = GetParam();
  SightScene s(c.wall);
  if (c.hidden) s.burglar().SetActive(false);
  s.PutAt(c.offset);
  EXPECT_EQ(s.sight().seen, c.seen);
  EXPECT_EQ(s.resident("Mum").run, c.seen);
  EXPECT_EQ(s.PlaysOf(kScream), c.seen ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    ResidentSight, Sight,
    testing::Values(SightCase{"StraightAhead", Ahead(4, 0), Wall::None, false, true},
                    SightCase{"InsideTheHalfAngle", Ahead(4, 50), Wall::None, false, true},
                    SightCase{"OutsideTheHalfAngle", Ahead(4, 60), Wall::None, false, false},
                    SightCase{"BehindTheResident", Ahead(3, 180), Wall::None, false, false},
                    SightCase{"AtTheEndOfItsReach", Ahead(5.9f, 0), Wall::None, false, true},
                    SightCase{"BeyondItsReach", Ahead(6.5f, 0), Wall::None, false, false},
                    SightCase{"BehindAWall", Ahead(4, 0), Wall::Solid, false, false},
                    SightCase{"WallOnALayerSightIgnores", Ahead(4, 0), Wall::OnIgnoredLayer, false,
                              true},
                    SightCase{"HiddenInTheCar", Ahead(4, 0), Wall::None, true, false}),
    [](const testing::TestParamInfo<SightCase>& param_info) { return param_info.param.label; });

TEST(ResidentSight, OneCallPerSightingAndNoneWhileChasing) {
  SightScene s(Wall::Solid);
  const glm::vec2 behindWall = Ahead(4, 0);
  const glm::vec2 pastTheWall{3.5f, 3.0f};  // 49 degrees, the ray passes the wall's end

  s.PutAt(behindWall);
  EXPECT_EQ(s.PlaysOf(kScream), 0);
  s.PutAt(pastTheWall);
  s.Steps(100);
  EXPECT_EQ(s.PlaysOf(kScream), 1) << "still in view: no second call";

  // Given up while still in view (as when he hid in the car), the sighting is the same one.
  s.resident("Mum").GoAway();
  s.Steps(20);
  EXPECT_EQ(s.PlaysOf(kScream), 1);
  EXPECT_FALSE(s.resident("Mum").run);

  s.PutAt(behindWall);
  s.PutAt(pastTheWall);
  EXPECT_EQ(s.PlaysOf(kScream), 2);
  EXPECT_TRUE(s.resident("Mum").run);

  // Already chasing: out of view and back again calls nothing.
  s.PutAt(behindWall);
  s.PutAt(pastTheWall);
  EXPECT_EQ(s.PlaysOf(kScream), 2);
}

// The planning query: where a burglar would be seen, with a margin kept beyond the view, whatever
// the resident's sight has seen of him so far; his own body never hides a point from it.
struct PointCase {
  const char* label;
  glm::vec2 offset;  // of the point from the resident
  float margin;
  ResidentSight::Facing facing;
  Wall wall;
  bool seen;
};

class SightOfAPoint : public testing::TestWithParam<PointCase> {};

TEST_P(SightOfAPoint, FollowsTheConeWidenedByTheMargin) {
  const PointCase& c = GetParam();
  SightScene s(c.wall);
  // He stands between the resident and the points straight ahead: the look passes him.
  s.PutAt({0.0f, 1.5f});
  s.resident("Mum").GoAway();
  const glm::vec3 point = kEyes + glm::vec3(c.offset.x, 0.0f, c.offset.y);
  EXPECT_EQ(s.sight().Sees(point, c.margin, c.facing), c.seen);
}

constexpr auto kAhead = ResidentSight::Facing::Ahead;
constexpr auto kAllRound = ResidentSight::Facing::AllRound;

INSTANTIATE_TEST_SUITE_P(
    ResidentSight, SightOfAPoint,
    testing::Values(
        PointCase{"StraightAheadPastTheBurglar", Ahead(4, 0), 0, kAhead, Wall::None, true},
        PointCase{"OutsideTheHalfAngle", Ahead(4, 60), 0, kAhead, Wall::None, false},
        // 1 unit at the end of the reach of 6 opens the sides by 9.5 degrees.
        PointCase{"OutsideButWithinTheMargin", Ahead(4, 60), 1, kAhead, Wall::None, true},
        PointCase{"BeyondTheMargin", Ahead(4, 70), 1, kAhead, Wall::None, false},
        PointCase{"BeyondReachWithinTheMargin", Ahead(6.5f, 0), 1, kAhead, Wall::None, true},
        PointCase{"BehindWithoutFacing", Ahead(3, 180), 1, kAhead, Wall::None, false},
        PointCase{"BehindAllRound", Ahead(3, 180), 0, kAllRound, Wall::None, true},
        PointCase{"BehindAWall", Ahead(4, 0), 1, kAllRound, Wall::Solid, false},
        PointCase{"WallOnALayerSightIgnores", Ahead(4, 0), 0, kAhead, Wall::OnIgnoredLayer, true}),
    [](const testing::TestParamInfo<PointCase>& param_info) { return param_info.param.label; });

}  // namespace
