#include "game/residents/resident_marks.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/render/renderer.h"
#include "game/residents/resident_sight.h"
#include "game/theft/interaction_objects.h"
#include "tests/support/getaway_scene.h"

namespace {

using game::residents::MarkPopScale;
using game::residents::ResidentMarks;
using test::GetawayScene;

constexpr glm::vec3 kAt{10.0f, 0.0f, -10.0f};  // the resident stands here, facing +Z

// A resident who sees 5.5 units ahead within `angle` degrees, with his sight cone and marks,
// and a switched-on device "Tap" away to the side.
std::string MarkedResident(float angle) {
  std::string r = test::ResidentAt("Mum", kAt, 0.0f, "",
                                   R"(, {"type": "ResidentSight", "viewDistance": 5.5,
                                         "viewAngle": )" +
                                       std::to_string(angle) + R"(}, {"type": "ResidentMarks"})");
  // The cone and the marks go beside the "bot" child.
  const std::string bot = R"("children": [)";
  r.insert(r.find(bot) + bot.size(), R"(
      {"name": "SightCone", "components": [{"type": "MeshRenderer", "mesh": "plane"}]},
      {"name": "MarkSeen", "transform": {"position": [0, 2.6, 0]}},
      {"name": "MarkLured", "transform": {"position": [0, 2.6, 0]}},)");
  return r + R"(, {"name": "Tap", "transform": {"position": [30, 0, 30]},
                   "components": [{"type": "InteractionObjects"}]})";
}

struct MarksScene : GetawayScene {
  explicit MarksScene(float angle = 50.0f)
      : GetawayScene(2, {{"Cup", 30}}, MarkedResident(angle)) {}
  ResidentMarks& marks() const { return Get<ResidentMarks>("Mum"); }
  bool Shown(const char* child) const {
    return Find("Mum").transform().Find(child)->object().activeSelf();
  }
  engine::SceneObject& Child(const char* child) const {
    return Find("Mum").transform().Find(child)->object();
  }
  glm::vec4 ConeColor() const {
    return Child("SightCone").GetComponent<engine::MeshRenderer>()->material().color;
  }
  void InView() {
    Put(kAt.x, kAt.z + 3.0f);
    Steps(2);
  }
};

TEST(ResidentMarks, TheConeCoversTheRealReachAndAngle) {
  for (float angle : {50.0f, 30.0f}) {
    MarksScene s(angle);
    s.Frames(2);
    const glm::vec3 scale = s.Child("SightCone").transform().localScale();
    EXPECT_FLOAT_EQ(scale.z, 5.5f);
    // The fan's edge (sin 50, cos 50) stretched by the scale points at the resident's angle.
    const float edge = std::atan2(scale.x * std::sin(glm::radians(50.0f)),
                                  scale.z * std::cos(glm::radians(50.0f)));
    EXPECT_NEAR(glm::degrees(edge), angle, 1e-3f);
    EXPECT_TRUE(
        s.Child("SightCone").GetComponent<engine::MeshRenderer>()->material().isTransparent());
  }
}

// Seen: the "!" pops at once and is gone a little after a second; the cone turns to the
// warning colour for the whole chase.
TEST(ResidentMarks, SeeingTheBurglarPopsTheMarkForASecond) {
  MarksScene s;
  s.Frames(2);
  EXPECT_FALSE(s.Shown("MarkSeen"));
  EXPECT_EQ(s.ConeColor(), s.marks().calmColor);

  s.InView();
  ASSERT_TRUE(s.resident("Mum").run);
  EXPECT_TRUE(s.Shown("MarkSeen"));
  EXPECT_EQ(s.ConeColor(), s.marks().chaseColor);

  const double popped = s.Now();
  s.RunUntil([&] { return !s.Shown("MarkSeen"); }, 3.0);
  EXPECT_NEAR(s.Now() - popped, 1.0, 0.1);
  EXPECT_EQ(s.ConeColor(), s.marks().chaseColor) << "still chasing";

  s.resident("Mum").GoAway();
  s.Frames(1);
  EXPECT_EQ(s.ConeColor(), s.marks().calmColor);
}

TEST(ResidentMarks, AResidentLuredByADeviceShowsTheQuestionMark) {
  MarksScene s;
  s.Frames(2);
  auto& tap = s.Get<game::theft::InteractionObjects>("Tap");
  tap.enabled = true;  // switched on, nobody has come yet
  s.resident("Mum").RunToInteractiveObject(&tap.object());
  s.Frames(1);
  EXPECT_TRUE(s.Shown("MarkLured"));

  tap.enabled = false;  // a resident arrived
  s.Frames(1);
  EXPECT_FALSE(s.Shown("MarkLured"));
}

TEST(MarkPopScale, GrowsPastFullSizeSettlesAndShrinksAway) {
  struct Case {
    float shown, left, scale;
  };
  const Case cases[] = {{0.0f, 1.0f, 0.0f},   {0.06f, 0.94f, 0.675f}, {0.12f, 0.88f, 1.35f},
                        {0.22f, 0.78f, 1.0f}, {0.5f, 0.5f, 1.0f},     {0.925f, 0.075f, 0.5f},
                        {1.0f, 0.0f, 0.0f}};
  for (const Case& c : cases) EXPECT_NEAR(MarkPopScale(c.shown, c.left), c.scale, 1e-4f) << c.shown;
}

}  // namespace
