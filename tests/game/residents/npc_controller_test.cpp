/*
 * Runs a resident through her patrol and her chases in a scene loaded from JSON text. House sets
 * up three waypoints, the burglar and the resident; entering a waypoint volume starts the next
 * leg, which waits and then sets targetNow and moves the StateNow counter on. Many tests give her
 * a speed of 0 and start legs by calling methods or by moving her into a volume, so that walking
 * time does not blur the timing. Chase builds on House and places the burglar at chosen distances
 * from her.
 */
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "engine/nav/nav_agent.h"
#include "engine/physics/collider.h"
#include "game/residents/npc_controller.h"
#include "game/residents/state_detection.h"
#include "tests/game/residents/house_scene.h"

namespace {

using game::residents::NpcController;
using test::HouseWorld;

// The chase tests count plays of this sound; they are heard only because House also loads the
// effects player.
constexpr const char* kScream = "VOICE_Male_41yo_Scream_02_mono";

// Remembers when a "bot" collider entered its waypoint volume.
class EntryProbe : public engine::Behaviour {
 public:
  // Times of entry in order, one per visit, so the index is also the lap number for a waypoint
  // visited once a lap.
  std::vector<double> entries;

 protected:
  void OnTriggerEnter(engine::Collider& other) override {
    if (other.object().CompareTag("bot")) entries.push_back(engine().time().timeExact);
  }
};

struct House : HouseWorld {
  // The burglar starts 30 units away, beyond the edge of the floor at 20 and beyond the chase
  // limit of 7. npcFields follows the target list directly and so must begin with a comma when it
  // is not empty.
  explicit House(float speed, const std::string& npcFields,
                 const std::string& targets = R"(["WP0", "WP1", "WP2"])") {
    Load(1,
         "{\"objects\": [" + test::FloorJson() + ", " + test::SoundPlayerJson() + ", " +
             test::WaypointJson("WP0", 5, 0) + ", " + test::WaypointJson("WP1", 5, 5) + ", " +
             test::WaypointJson("WP2", 0, 5) + ", " + test::BurglarJson(30, 0) + ", " +
             test::ResidentJson("Mum", 0, 0, speed, ", \"targetObjects\": " + targets + npcFields) +
             "]}");
  }
  NpcController& mum() const { return Get<NpcController>("Mum"); }
  // Compares objects by identity. The result is -1 both when there is no target and when the
  // target is something other than the three waypoints.
  int TargetIndex() const {
    for (int i = 0; i < 3; ++i)
      if (mum().targetNow.get() == &Find("WP" + std::to_string(i))) return i;
    return -1;
  }
};

TEST(Patrol, WalksTheWaypointsInOrderAndStandsForEachWait) {
  House h(4.0f, R"(, "time": [0.5, 1.0, 1.5])");
  ASSERT_TRUE(h.nav->hasNavMesh());
  std::vector<EntryProbe*> probes;
  for (int i = 0; i < 3; ++i)
    probes.push_back(h.Find("WP" + std::to_string(i)).AddComponent<EntryProbe>());

  std::vector<int> legs;
  std::vector<double> legStart;
  struct Sample {
    double t;
    bool stay, walking;
  };
  std::vector<Sample> samples;
  int last = -1;
  const double begin = h.Now();
  // The 30 second cap ends the loop if the patrol stalls; the comparison of the legs below then
  // fails instead of the test hanging.
  while (legs.size() < 5 && h.Now() < begin + 30.0) {
    h.Frames(1);
    samples.push_back({h.Now(), h.AnimBool("Mum", "stay"), h.AnimBool("Mum", "walking")});
    const int now = h.TargetIndex();
    // Neighbouring legs have different waypoints, so a change of target marks each new leg. A
    // moment without a target is not counted as one.
    if (now != last && now >= 0) {
      legs.push_back(now);
      legStart.push_back(h.Now());
    }
    last = now;
  }
  ASSERT_EQ(legs, (std::vector<int>{0, 1, 2, 0, 1}));
  const float waits[] = {0.5f, 1.0f, 1.5f};
  EXPECT_GE(legStart[0] - begin, 0.5) << "first leg waits time[0]";
  EXPECT_LT(legStart[0] - begin, 0.5 + 2.0 / 60);
  for (std::size_t k = 1; k < legs.size(); ++k) {
    SCOPED_TRACE(k);
    const auto& arrivals = probes[legs[k - 1]]->entries;
    // Leg k begins after the arrival that ended leg k - 1. For k = 4 that is the second visit to
    // WP0, and (4 - 1) / 3 = 1 picks the second entry.
    const std::size_t lap = (k - 1) / 3;
    ASSERT_GT(arrivals.size(), lap);
    const double waited = legStart[k] - arrivals[lap];
    // The wait belongs to the waypoint she is about to walk to, not the one she stands at: after
    // entering WP0 she waits time[1] = 1.0 s before leaving for WP1.
    EXPECT_GE(waited, waits[legs[k]] - 1e-6);
    EXPECT_LT(waited, waits[legs[k]] + 1.0 / 60 + 1e-6);
  }
  EXPECT_FALSE(h.AnimBool("Mum", "run"));

  // Walking shows "walking" a moment into each leg; standing through the wait shows "stay".
  const auto at = [&](double t) {
    // Takes the first sample at or after t, with a tiny margin for rounding, and falls back to the
    // last sample.
    for (const Sample& x : samples)
      if (x.t >= t - 1e-9) return x;
    return samples.back();
  };
  for (std::size_t k = 1; k < legs.size(); ++k) {
    SCOPED_TRACE(k);
    // The 5 units between waypoints take more than a second at speed 4, so 0.4 s falls well inside
    // the walk.
    const Sample walking = at(legStart[k - 1] + 0.4);
    EXPECT_TRUE(walking.walking);
    EXPECT_FALSE(walking.stay);
    // The shortest wait is 0.5 s, so just before the next leg she has long since entered the
    // volume and come to rest.
    const Sample waiting = at(legStart[k] - 0.05);
    EXPECT_TRUE(waiting.stay);
    EXPECT_FALSE(waiting.walking);
  }
}

TEST(Patrol, StartOffsetShiftsOnlyTheFirstLeg) {
  // The first target is StateNow 0 plus the offset 2. The offset is then set to 0, while StateNow
  // goes from 0 to 1 as on an ordinary leg.
  House h(0.0f, R"(, "time": [0.1, 0.1, 0.1], "positionStateNow": 2)");
  h.Run(0.3);
  EXPECT_EQ(h.TargetIndex(), 2);
  EXPECT_EQ(h.mum().positionStateNow, 0);
  EXPECT_EQ(h.mum().StateNow, 1);

  // At speed 0 she never reaches a volume, so the legs are started by hand; 0.3 s is enough for
  // each wait of 0.1 s.
  h.mum().GoToNextPosition();
  h.Run(0.3);
  EXPECT_EQ(h.TargetIndex(), 1) << "plain index from the second leg on";
  EXPECT_EQ(h.mum().StateNow, 2);
  h.mum().GoToNextPosition();
  h.Run(0.3);
  EXPECT_EQ(h.TargetIndex(), 2);
  EXPECT_EQ(h.mum().StateNow, 0) << "wraps after the last waypoint";

  h.mum().GoToStart();  // waypoint 0, counter still advances from where it was
  h.Run(0.3);
  EXPECT_EQ(h.TargetIndex(), 0);
  EXPECT_EQ(h.mum().StateNow, 1);
}

// Any waypoint volume its "bot" collider enters starts the next leg, its target or not; two
// entries in quick succession start two legs, and each advances the counter when its wait ends.
TEST(Patrol, EveryWaypointVolumeEnteredStartsALeg) {
  House h(0.0f, R"(, "time": [0.1, 0.5, 0.5])");
  h.Run(0.2);
  ASSERT_EQ(h.TargetIndex(), 0);
  ASSERT_EQ(h.mum().StateNow, 1);

  // Moving her by hand stands in for the walk. Both legs begin while StateNow is still 1, so both
  // wait time[1] = 0.5 s and both aim at WP1.
  h.Find("Mum").transform().SetPosition(glm::vec3(5, 0, 5));  // into WP1, not its target
  h.Run(0.05);
  h.Find("Mum").transform().SetPosition(glm::vec3(0, 0, 5));  // straight on into WP2
  h.Run(0.05);
  EXPECT_EQ(h.TargetIndex(), 0) << "both legs still wait";
  EXPECT_EQ(h.mum().StateNow, 1);

  h.Run(0.45);  // the first leg's wait is over
  EXPECT_EQ(h.TargetIndex(), 1);
  EXPECT_EQ(h.mum().StateNow, 2);
  // The target stays WP1 because the second leg settled its index when it began, but the counter
  // is moved on when the wait ends: 2 becomes 3 and wraps to 0.
  h.Run(0.05);  // and the second's: the counter advances again and wraps
  EXPECT_EQ(h.TargetIndex(), 1);
  EXPECT_EQ(h.mum().StateNow, 0);
}

// The movement check adds up the velocity's components: walking along (1, 0, -1) reads as
// standing still.
TEST(Patrol, VelocityWhoseComponentsCancelShowsStanding) {
  HouseWorld h;
  h.Load(1,
         "{\"objects\": [" + test::FloorJson() + ", " + test::WaypointJson("WPD", 8, -8) + ", " +
             test::BurglarJson(30, 0) + ", " +
             test::ResidentJson("Mum", 0, 0, 3.0f, R"(, "targetObjects": ["WPD"], "time": [0.1])") +
             "]}");
  h.Run(0.5);
  const glm::vec3 v = h.Get<engine::NavAgent>("Mum").velocity();
  ASSERT_GT(v.x, 1.0f) << "walking toward the waypoint";
  // The sum must be exactly zero and the speed real, or the checks below would not be testing this
  // case. The straight path from (0, 0) to (8, -8) gives equal and opposite x and z.
  ASSERT_EQ(v.x + v.y + v.z, 0.0f);
  const glm::vec3 before = h.Find("Mum").transform().position();
  h.Frames(10);
  // At speed 3, ten frames cover about 0.5 units, which proves that she is moving while "stay" is
  // shown.
  EXPECT_GT(glm::distance(before, h.Find("Mum").transform().position()), 0.3f);
  EXPECT_TRUE(h.AnimBool("Mum", "stay"));
  EXPECT_FALSE(h.AnimBool("Mum", "walking"));
  EXPECT_FALSE(h.Get<NpcController>("Mum").walking);
}

// Indices the scene does not provide end the leg without a destination.
TEST(Patrol, LegOutsideTheListsEndsWithoutADestination) {
  struct Case {
    const char* fields;
    int stateNow;
    const char* targets = R"(["WP0", "WP1", "WP2"])";
  };
  // The index used is StateNow plus positionStateNow: an offset of 3 from state 0 points one past
  // the last waypoint, 2. In the last case the index is valid but the entry is null. The number
  // after the fields is the StateNow expected at the end, unchanged because a leg without a
  // destination does not advance the counter.
  const Case cases[] = {
      {R"(, "time": [0.1], "StateNow": 1)", 1},           // no wait entry
      {R"(, "time": [0.1, 0.1], "StateNow": -1)", -1},    // negative state
      {R"(, "time": [0.1], "positionStateNow": -1)", 0},  // negative waypoint index
      {R"(, "time": [0.1], "positionStateNow": 3)", 0},   // past the last waypoint
      {R"(, "time": [0.1, 0.1], "StateNow": 1)", 1, R"(["WP0", null, "WP2"])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    House h(0.0f, c.fields, c.targets);
    // Longer than the 0.1 s waits, so a missing target cannot simply mean that a leg is still
    // waiting.
    h.Run(0.5);
    EXPECT_FALSE(h.mum().targetNow);
    EXPECT_EQ(h.mum().StateNow, c.stateNow);
    EXPECT_FALSE(h.Get<engine::NavAgent>("Mum").hasPath());
  }
}

TEST(Patrol, BotColliderWithoutResidentAboveIsSkipped) {
  HouseWorld w;
  w.Load(1, "{\"objects\": [" + test::FloorJson() + ", " + test::WaypointJson("WP0", 0, 0) +
                R"(, {"name": "Stray", "tag": "bot", "transform": {"position": [10, 1, 10]},
                     "components": [{"type": "SphereCollider", "isTrigger": true}]},
                   {"name": "Box", "transform": {"position": [-10, 0, 10]},
                    "children": [{"name": "Bot", "tag": "bot", "transform": {"position": [0, 1, 0]},
                     "components": [{"type": "SphereCollider", "isTrigger": true}]}]}]})");
  w.Frames(2);
  // Both colliders start well away and are then moved in, so that they enter the volume. Stray has
  // no parent at all, and the parent of the other has no NpcController.
  w.Find("Stray").transform().SetPosition(glm::vec3(0, 1, 0));
  w.Find("Box").transform().SetPosition(glm::vec3(0, 0, 0));
  w.Frames(3);
  EXPECT_FALSE(w.Get<game::residents::StateDetection>("WP0").bot);
}

struct Chase : House {
  // Speed 0 keeps her in place, so the distance to the burglar changes only when a test moves him.
  Chase() : House(0.0f, R"(, "time": [0.2, 0.2, 0.2])") {
    Frames(2);
    // Read after two frames, so that distances are measured from where she stands once the scene
    // is running.
    home = Find("Mum").transform().position();
  }
  // Puts the burglar `d` units from the resident along x and returns the distance it measures.
  float BurglarAt(float d) {
    Find("Burglar").transform().SetPosition(home + glm::vec3(d, 0, 0));
    return glm::distance(home, Find("Burglar").transform().position());
  }
  glm::vec3 home;
};

TEST(Chase, EndsBeyondSevenUnitsInTheSameFrame) {
  Chase c;
  // The limit case needs a distance of exactly 7; if adding to home rounded it, the test would be
  // checking one side of the limit only.
  ASSERT_EQ(c.BurglarAt(7.0f), 7.0f);
  c.mum().RunAfterPlayer();
  EXPECT_TRUE(c.mum().run);
  EXPECT_TRUE(c.AnimBool("Mum", "run"));
  EXPECT_FALSE(c.AnimBool("Mum", "walking"));
  EXPECT_EQ(c.PlaysOf(kScream), 1);
  c.Frames(10);
  EXPECT_TRUE(c.mum().run) << "exactly 7 keeps chasing";
  EXPECT_FALSE(c.Logged("GO AWAY BOT"));

  c.BurglarAt(7.01f);
  c.Frames(1);
  EXPECT_FALSE(c.mum().run);
  EXPECT_FALSE(c.mum().targetNow);
  EXPECT_TRUE(c.Logged("GO AWAY BOT"));
  // Covers the 0.2 s wait of the leg that starts when the chase ends.
  c.Run(0.3);
  EXPECT_GE(c.TargetIndex(), 0) << "back on the patrol after the wait";
}

TEST(Chase, ReAimsAtTheBurglarEachPhysicsStep) {
  Chase c;
  c.BurglarAt(3.0f);
  c.mum().RunAfterPlayer();
  // The farthest of these points is about 3.9 units away, within the limit of 7, so the chase
  // cannot end between the steps.
  for (float z : {1.0f, -2.0f, 2.5f}) {
    const glm::vec3 at = c.home + glm::vec3(3.0f, 0.0f, z);
    c.Find("Burglar").transform().SetPosition(at);
    c.world->Step(0.02f);
    const glm::vec3 dest = c.Get<engine::NavAgent>("Mum").destination();
    EXPECT_NEAR(dest.x, at.x, 1e-3f);
    EXPECT_NEAR(dest.z, at.z, 1e-3f);
  }
}

TEST(Chase, DogStartedChaseIgnoresDistanceUntilASightingChase) {
  Chase c;
  c.BurglarAt(20.0f);
  c.mum().RunAfterPlayerCallDog();
  c.mum().RunAfterPlayerCallDog();
  EXPECT_EQ(c.PlaysOf(kScream), 2) << "every call screams";
  c.Run(2.0);
  EXPECT_TRUE(c.mum().run);
  EXPECT_TRUE(c.mum().callDog);

  // A sighting clears callDog and brings the distance limit back; at 20 units the chase is then
  // over by the next frame.
  c.mum().RunAfterPlayer();
  EXPECT_FALSE(c.mum().callDog);
  c.Frames(1);
  EXPECT_FALSE(c.mum().run);
}

TEST(Chase, LureAndCarCallOff) {
  Chase c;
  // No frames run in this test, so each check sees the direct effect of the call and no waiting
  // patrol leg can change the target in between.
  c.mum().RunToInteractiveObject(&c.Find("WP2"));
  EXPECT_EQ(c.TargetIndex(), 2);
  c.mum().RunToInteractiveObject(nullptr);  // a missing object changes no destination
  EXPECT_EQ(c.TargetIndex(), 2);
  c.mum().RunAfterPlayerCallDog();
  c.mum().GoAway();  // the car calls off even a chase for the dog
  EXPECT_FALSE(c.mum().run);
  EXPECT_FALSE(c.mum().targetNow);
}

}  // namespace
