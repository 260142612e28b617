/*
 * Tests the household devices the burglar switches on to lure a resident away. The level text is
 * built for a chosen kind and set of icons, and DeviceScene wraps the moves: walk in, stay, leave,
 * or let a resident arrive. A device goes from off to marked as on when he enters, completes after
 * one second of staying, and is reset only by a resident's arrival. The tests follow that cycle
 * through log lines, the two coin sounds, child visibility and patrol targets.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/animation_controller.h"
#include "engine/render/renderer.h"
#include "game/theft/interaction_objects.h"
#include "tests/support/getaway_scene.h"

namespace {

using game::theft::InteractionObjects;
using test::GetawayScene;

// Repeats the position written as [10, 0, 0] in the level texts for both the radio and the tap.
// Change them together, or the burglar will miss the device.
constexpr glm::vec3 kDevice{10.0f, 0.0f, 0.0f};

// A radio-like device at kDevice luring "Mum", with the icons named in `icons` (children with a
// particle effect, inactive) and one more child "Cable"; two patrolling residents far away whose
// first leg (after 0.5 s) goes to waypoint 1.
std::string DeviceLevel(int kind, const std::vector<std::string>& icons) {
  // For Water and Light the references become "Radio/Water", "Radio/Light", with the comma put
  // before each entry but the first. The child objects each end in a comma instead, because
  // "Cable" always follows them; this keeps the JSON valid even with no icons.
  std::string iconRefs, iconObjects;
  for (const std::string& icon : icons) {
    iconRefs += (iconRefs.empty() ? R"(")" : R"(, ")") + ("Radio/" + icon) + R"(")";
    iconObjects += R"({"name": ")" + icon +
                   R"(", "active": false, "components": [{"type": "ParticleEffect"}]}, )";
  }
  // Begins with a comma because it is appended to the fields already written for a resident.
  const std::string patrol =
      R"(, "targetObjects": ["WP0", "WP1"], "time": [0.5, 0.5], "StateNow": 1)";
  return R"({"name": "WP0", "transform": {"position": [-20, 0, 0]}},
    {"name": "WP1", "transform": {"position": [-20, 0, 10]}},
    {"name": "DeviceBar", "transform": {"position": [0, 80, 0]}, "components": [
      {"type": "AnimationController", "controller": {"parameters": [
        {"name": "speed2", "type": "float"}], "states": [{"name": "fill"}]}}]},
    {"name": "Radio", "transform": {"position": [10, 0, 0]}, "components": [
      {"type": "MeshRenderer"},
      {"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2], "center": [0, 1, 0]},
      {"type": "InteractionObjects", "bot": "Mum", "ChooseIntaractive": )" +
         std::to_string(kind) + R"(, "IconsInteractive": [)" + iconRefs +
         R"(], "prefabBar": "DeviceBar"}],
     "children": [)" +
         iconObjects + R"({"name": "Cable"}]}, )" +
         test::ResidentAt("Mum", {30, 0, 30}, 0, patrol) + ", " +
         test::ResidentAt("Dad", {-30, 0, 30}, 0, patrol);
}

// The default kind 1 picks the second icon, "Light", which the tests below rely on. The cup at x
// 30 is never stolen here.
struct DeviceScene : GetawayScene {
  explicit DeviceScene(int kind = 1,
                       const std::vector<std::string>& icons = {"Water", "Light", "Radio"})
      : GetawayScene(2, {{"Cup", 30}}, DeviceLevel(kind, icons)) {}
  InteractionObjects& device() const { return Get<InteractionObjects>("Radio"); }
  engine::SceneObject& child(const std::string& name) const {
    return Find("Radio").transform().Find(name)->object();
  }
  // The burglar walks in; the game time at which the device noticed him.
  double Enter() {
    // Comparing with the earlier total lets a second visit be noticed as well as the first. The
    // half-step polling makes the returned time precise enough to measure the one-second delay
    // from it.
    const int before = LogCount("enter interactive object");
    Put(kDevice.x, kDevice.z);
    RunUntil([&] { return LogCount("enter interactive object") > before; }, 0.1,
             test::kHalfPhysicsStep);
    return Now();
  }
  // The new place is well outside the two-unit trigger box, and the steps give the physics time to
  // report the exit.
  void Leave() {
    Put(-10.0f, -10.0f);
    Steps(4);
  }
  // 105 steps run just past the second the device needs, while the 50 steps used for breaking off
  // fall short of it.
  void SwitchOn() {
    Enter();
    Steps(105);
    Leave();
  }
  // Dad's "bot" collider reaches the device.
  void DadArrives() {
    // Only his position changes, not his patrol target, so whatever follows comes from the contact
    // and not from having been lured.
    Find("Dad").transform().SetPosition(kDevice);
    Steps(4);
  }
};

struct IconCase {
  const char* label;
  int kind;
  std::vector<std::string> icons;
  int shown;  // index of the icon shown, -1 for none
};

class DeviceIcon : public testing::TestWithParam<IconCase> {};

// With shown at -1 no index can match, so every icon must be inactive. The cast avoids comparing a
// signed with an unsigned number, where -1 would turn into a huge value.
TEST_P(DeviceIcon, ShowsTheIconOfItsKind) {
  const IconCase& c = GetParam();
  DeviceScene s(c.kind, c.icons);
  for (std::size_t i = 0; i < c.icons.size(); ++i)
    EXPECT_EQ(s.child(c.icons[i]).activeSelf(), static_cast<int>(i) == c.shown) << c.icons[i];
}

// The last two rows reach "no icon" in different ways: kind 3 lies outside the known kinds
// although three icons exist, while kind 2 is a known kind whose index lies past the end of a
// two-entry list.
INSTANTIATE_TEST_SUITE_P(
    Distraction, DeviceIcon,
    testing::Values(IconCase{"Water", 0, {"Water", "Light", "Radio"}, 0},
                    IconCase{"Light", 1, {"Water", "Light", "Radio"}, 1},
                    IconCase{"Radio", 2, {"Water", "Light", "Radio"}, 2},
                    IconCase{"KindOutsideTheThree", 3, {"Water", "Light", "Radio"}, -1},
                    IconCase{"NoEntryForTheKind", 2, {"Water", "Light"}, -1}),
    [](const testing::TestParamInfo<IconCase>& param_info) { return param_info.param.label; });

TEST(Distraction, StayingOneSecondSwitchesItOnAndLuresItsResident) {
  DeviceScene s;
  InteractionObjects& device = s.device();
  ASSERT_TRUE(device.bar);
  EXPECT_FALSE(device.bar->activeSelf());
  EXPECT_EQ(device.bar->transform().position(), kDevice + glm::vec3(0, 1, 0));
  EXPECT_FALSE(s.Find("Radio").GetComponent<engine::Renderer>()->isEnabled());
  EXPECT_TRUE(device.isEnabled()) << "the behaviour itself stays on";

  const double t0 = s.Enter();
  // The flag is set on entry, before the second is up. It is the device's own state and separate
  // from isEnabled, which was already true above.
  EXPECT_TRUE(device.enabled);
  EXPECT_TRUE(device.bar->activeSelf());
  EXPECT_EQ(device.bar->GetComponent<engine::AnimationController>()->GetFloat("speed2"), 1.0f);
  ASSERT_TRUE(s.RunUntil([&] { return s.PlaysOf("Coins (20)") > 0; }, 2.0, test::kHalfPhysicsStep));
  EXPECT_NEAR(s.Now() - t0, 1.0, 1e-3);
  EXPECT_EQ(s.resident("Mum").targetNow.get(), &s.Find("Radio"));
  EXPECT_NE(s.resident("Dad").targetNow.get(), &s.Find("Radio"));
  EXPECT_FALSE(s.child("Light").activeSelf());
  // Completing hides every child, not only the icon, so the plain "Cable" goes as well.
  EXPECT_FALSE(s.child("Cable").activeSelf());
  EXPECT_TRUE(device.bar->activeSelf()) << "until he leaves";

  s.Leave();
  EXPECT_FALSE(device.bar->activeSelf());
  EXPECT_EQ(s.LogCount("exit interactive object"), 1);
}

TEST(Distraction, LeavingAfterHalfASecondBreaksItOffAndItStaysSet) {
  DeviceScene s;
  s.Enter();
  s.Steps(50);
  s.Leave();
  EXPECT_EQ(s.LogCount("exit interactive object"), 1);
  EXPECT_FALSE(s.device().bar->activeSelf());
  // Waits far beyond the one second, so a countdown that was still running would have played its
  // sound by now. The cable is still visible, as the children are hidden only on completion.
  s.Steps(200);
  EXPECT_EQ(s.PlaysOf("Coins (20)"), 0);
  EXPECT_NE(s.resident("Mum").targetNow.get(), &s.Find("Radio"));
  EXPECT_TRUE(s.child("Cable").activeSelf());

  // Still marked as switched on: coming back starts nothing until a resident has been there.
  s.Put(kDevice.x, kDevice.z);
  // Long enough to switch on a device that was off. Put is used in place of Enter because no new
  // log line is expected.
  s.Steps(150);
  EXPECT_EQ(s.LogCount("enter interactive object"), 1);
  EXPECT_EQ(s.PlaysOf("Coins (20)"), 0);
}

// The arrival has the same effects whether or not the device was on. The second half then shows
// that the mark is cleared, with Dad moved away first so that he does not touch the device again.
TEST(Distraction, AnyResidentArrivingSwitchesItOffAndGoesBackToWaypointZero) {
  for (bool wasOn : {true, false}) {
    SCOPED_TRACE(wasOn ? "device on" : "device off");
    DeviceScene s;
    if (wasOn) s.SwitchOn();
    s.Steps(60);  // Dad's first leg, to waypoint 1, has begun
    ASSERT_EQ(s.resident("Dad").targetNow.get(), &s.Find("WP1"));

    s.DadArrives();
    EXPECT_FALSE(s.device().enabled);
    EXPECT_EQ(s.LogCount("BOT GO TO INTERACTIVE OBJECT"), 1);
    EXPECT_EQ(s.PlaysOf("Coins (21)"), 1);
    EXPECT_TRUE(s.child("Light").activeSelf());
    EXPECT_FALSE(s.child("Water").activeSelf());
    // Only the icon is brought back. After a switch-on the cable was hidden and stays so; with the
    // device off it was never hidden.
    EXPECT_EQ(s.child("Cable").activeSelf(), !wasOn) << "other children stay hidden";
    EXPECT_TRUE(s.RunUntil([&] { return s.resident("Dad").targetNow == &s.Find("WP0"); }, 0.6,
                           test::kHalfPhysicsStep));

    // Switched off: the burglar can switch it on again.
    s.Find("Dad").transform().SetPosition(glm::vec3(-30, 0, 30));
    s.Enter();
    EXPECT_TRUE(s.device().enabled);
    // Switching on has already logged one entry when wasOn is true, so this visit makes two;
    // otherwise it is the first.
    EXPECT_EQ(s.LogCount("enter interactive object"), wasOn ? 2 : 1);
  }
}

TEST(Distraction, WithoutResidentBarOrRendererItStillSwitchesOn) {
  // The tap names no resident, bar or icons and has no renderer. The coin sound and the hidden
  // "Pipe" show that the countdown runs to its end without any of them.
  GetawayScene s(2, {{"Cup", 30}}, R"({"name": "Tap", "transform": {"position": [10, 0, 0]},
      "components": [{"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2],
                      "center": [0, 1, 0]}, {"type": "InteractionObjects"}],
      "children": [{"name": "Pipe"}]})");
  s.Put(kDevice.x, kDevice.z);
  s.Steps(105);
  EXPECT_EQ(s.PlaysOf("Coins (20)"), 1);
  EXPECT_FALSE(s.Find("Tap").transform().Find("Pipe")->object().activeSelf());
  s.Put(-10.0f, -10.0f);
  s.Steps(4);
  EXPECT_EQ(s.LogCount("exit interactive object"), 1);
}

}  // namespace
