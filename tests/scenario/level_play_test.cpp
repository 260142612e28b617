// Whole levels played headless on the real content, through the frame runner of
// `burglar simulate`: winning, getting caught, the car as a hiding place, the auction, the loop
// of the six levels, a relaunch, and the same trace for the same seed and input.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/simulate.h"
#include "engine/core/engine.h"
#include "engine/ui/text.h"
#include "game/core/game_logic.h"
#include "game/core/global.h"
#include "game/residents/npc_controller.h"
#include "game/theft/check_won.h"
#include "tests/support/game_run.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using game::core::Global;
using game::residents::NpcController;
using test::GameRun;

const fs::path kData = fs::path(__FILE__).parent_path() / "data";
constexpr double kFrame = burglar::kFrameStep;

game::core::GameLogic& Level() {
  return *Global::GameLogic;
}
NpcController& Resident(const GameRun& run, const char* name) {
  return *run.engine().FindObject(name)->GetComponent<NpcController>();
}
glm::vec3 At(const GameRun& run, const char* name) {
  return run.engine().FindObject(name)->transform().position();
}
std::string LevelLabel() {
  return Level().levelFake ? Level().levelFake->text : "";
}

// The small loot of level 1 in the order the walker takes it, its large item (by the front
// door), and where the burglar waits in the car.
const glm::vec3 kLevel1Loot[] = {{-5.5f, 0, 2.0f}, {-0.5f, 0, 4.2f}, {-3.6f, 0, 10.2f}};
const glm::vec3 kLevel1Portrait(-1.2f, 0, 1.6f);
const glm::vec3 kLevel1Car(-3.0f, 0, -4.1f);

// Plays level 1 from the launch scene with the joystick: the large item into the car, every
// small item, then back to the car.
void WinLevelOne(GameRun& run) {
  run.Start(0);
  run.Play(0.1);
  ASSERT_TRUE(run.WalkTo(kLevel1Portrait, 15.0, 1.2f));
  run.Play(2.2);  // a large item takes two seconds
  ASSERT_TRUE(Global::gruz);
  run.WalkTo(kLevel1Car, 15.0, 0.3f);
  ASSERT_TRUE(!Global::gruz || run.PlayUntil([] { return !Global::gruz; }, 1.0));
  run.WalkTo(kLevel1Car + glm::vec3(0, 0, 4), 3.0);  // out of the car's volume first
  for (const glm::vec3& item : kLevel1Loot) {
    ASSERT_TRUE(run.WalkTo(item, 15.0, 1.2f)) << "walking to " << item.x << ", " << item.z;
    run.Play(1.2);  // the steal takes a second
  }
  run.WalkTo(kLevel1Car, 15.0);  // he vanishes into the car on arrival
  run.Play(3.0);
}

// Records the script that the win test replays (run by hand after level 1 changes):
//   test_scenario --gtest_also_run_disabled_tests --gtest_filter=*RecordLevelOneWin*
TEST(LevelPlay, DISABLED_RecordLevelOneWin) {
  GameRun run;
  WinLevelOne(run);
  ASSERT_EQ(run.Lines(R"("text":"won")").size(), 1u);
  std::ofstream(kData / "level1_win.jsonl") << run.RecordedScript();
}

TEST(LevelPlay, LevelOneIsWonFromAnInputScript) {
  test::TempDir dir;
  burglar::SimulateOptions o;
  o.contentDir = BURGLAR_CONTENT_DIR;
  o.input = kData / "level1_win.jsonl";
  o.seconds = 25.0;
  o.save = dir / "save.db";
  o.quiet = true;
  std::vector<std::string> trace;
  std::ostringstream err;
  test::ResetGameStatics();
  ASSERT_EQ(burglar::RunSimulate(o, err, [&](const std::string& l) { trace.push_back(l); }), 0)
      << err.str();
  test::ResetGameStatics();
  auto count = [&](const std::string& fragment) {
    int n = 0;
    for (const std::string& l : trace) n += l.find(fragment) != std::string::npos ? 1 : 0;
    return n;
  };
  EXPECT_EQ(count(R"("clip":"chime_bell_positive_ring_02")"), 4);  // four items taken
  EXPECT_EQ(count(R"("key":"Portrait","value":1)"), 1);            // the large one carried off
  EXPECT_EQ(count(R"("text":"won")"), 1);
  EXPECT_EQ(count(R"("event":"Level Finished","params":{"Id":1})"), 1);
  EXPECT_EQ(count(R"("result":"win")"), 1);
  EXPECT_EQ(count(R"("result":"lose")"), 0);
}

TEST(LevelPlay, WalkingIntoAResidentLosesTwoSecondsLaterWithTheShareTaken) {
  GameRun run;
  run.Start(0);
  run.Play(0.1);
  // The large item by the front door lies on his way to the resident: out of the way.
  run.engine().FindObject("HiddenObject/Portrait")->SetActive(false);
  ASSERT_TRUE(run.WalkTo(kLevel1Loot[0], 15.0, 1.2f));
  run.Play(1.2);  // one item of four
  ASSERT_EQ(Level().HidenObject, 3);
  // Straight at the resident until it touches him.
  for (int i = 0; i < 200 && !Global::LevelLose; ++i) run.WalkTo(At(run, "Resident1"), 0.2, 0.0f);
  ASSERT_TRUE(Global::LevelLose);

  const auto grunt = run.Lines(R"("clip":"GRUNT_Male_B_Hurt_Medium_01_mono")");
  ASSERT_EQ(grunt.size(), 1u);
  const double caughtAt = GameRun::TimeOf(grunt[0]);
  ASSERT_TRUE(run.PlayUntil([&] { return !run.Lines(R"("result":"lose")").empty(); }, 3.0));
  const auto failed = run.Lines(R"("event":"level_finish")");
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_NEAR(GameRun::TimeOf(failed[0]) - caughtAt, 2.0, kFrame + 1e-6);
  EXPECT_NE(failed[0].find(R"("progress":25)"), std::string::npos) << failed[0];
  EXPECT_EQ(run.Lines(R"("event":"Level Failed","params":{"Id":1})").size(), 1u);
  EXPECT_TRUE(Level().interface_losing->activeSelf());
  EXPECT_FALSE(Global::LevelLose);
}

TEST(LevelPlay, HidingInTheCarSendsAChasingResidentBackToItsPatrol) {
  GameRun run;
  run.Start(0);
  run.Play(0.1);
  NpcController& resident = Resident(run, "Resident1");
  // The large item by the front door would ride on his back into the car: out of the way.
  run.engine().FindObject("HiddenObject/Portrait")->SetActive(false);
  // Into the kitchen, where the resident sees him and gives chase.
  ASSERT_TRUE(run.WalkTo({3.5f, 0, 1.5f}, 15.0, 0.8f));
  ASSERT_TRUE(resident.run || run.PlayUntil([&] { return resident.run; }, 8.0));
  // Back to the car with nothing: he hides and the chase is called off.
  run.WalkTo(kLevel1Car, 15.0, 0.3f);
  ASSERT_TRUE(run.PlayUntil([] { return !Global::Player->activeSelf(); }, 2.0));
  EXPECT_FALSE(resident.run);
  EXPECT_GE(run.Lines(R"("text":"GO AWAY BOT")").size(), 1u);
  EXPECT_EQ(run.Lines(R"x("clip":"Car Door (4)")x").size(), 1u);
  EXPECT_FALSE(Global::LevelLose);
  // After its wait the resident walks its patrol again.
  ASSERT_TRUE(run.PlayUntil(
      [&] {
        for (const auto& w : resident.targetObjects)
          if (resident.targetNow && resident.targetNow.get() == w.get()) return true;
        return false;
      },
      5.0));
  EXPECT_GT(Level().HidenObject, 0);
  // Out of the car and away, then back: the car takes him in again.
  ASSERT_TRUE(run.WalkTo(kLevel1Loot[1], 15.0, 1.0f));
  const auto* door = run.engine().FindFirst<game::theft::CheckWon>();
  ASSERT_NE(door, nullptr);
  EXPECT_EQ(door->count, 0);
  run.WalkTo(kLevel1Car, 15.0, 0.3f);
  EXPECT_TRUE(run.PlayUntil([] { return !Global::Player->activeSelf(); }, 2.0));
}

TEST(LevelPlay, TheBotCarryingLevelOnesLargeItemSeesThePromptToTheCar) {
  GameRun run;
  run.Start(1);
  const engine::SceneObject* prompt = Level().GetItToTheCar.get();
  ASSERT_NE(prompt, nullptr);
  EXPECT_FALSE(prompt->activeSelf());
  ASSERT_TRUE(run.PlayUntil([] { return Global::gruz; }, 30.0, run.Bot()));
  EXPECT_EQ(run.save().GetInt("Portrait"), 1);
  EXPECT_TRUE(prompt->activeSelf()) << "shown while he carries it";
  ASSERT_TRUE(run.PlayUntil([] { return !Global::gruz; }, 30.0, run.Bot()));
  EXPECT_TRUE(run.engine().FindObject("Car_01/Portrait")) << "its twin rides in the car";
  EXPECT_FALSE(prompt->activeSelf()) << "gone once it is in the car";
}

TEST(LevelPlay, ALargeItemSoldAtTheAuctionIsNotOfferedAgain) {
  engine::MemorySettings save;
  save.SetInt("level", 2);
  GameRun run(&save);
  run.Start(0);
  run.Play(0.1);
  ASSERT_EQ(run.scene(), 2);
  // The residents are out for this visit.
  for (const char* name : {"Resident1", "Resident2"})
    run.engine().FindObject(name)->SetActive(false);
  const glm::vec3 car = Global::GameLogic->Car->transform().position() + glm::vec3(0, 0, 2.9f);

  ASSERT_TRUE(run.WalkTo(At(run, "HiddenObject/Television"), 20.0, 1.3f));
  run.Play(2.2);
  ASSERT_TRUE(Global::gruz);
  EXPECT_EQ(save.GetInt("Television"), 1);
  run.WalkTo(car, 20.0, 0.5f);
  ASSERT_TRUE(!Global::gruz || run.PlayUntil([] { return !Global::gruz; }, 1.0));
  EXPECT_TRUE(run.engine().FindObject("Car_01/Television"));  // its twin rides in the car
  for (const char* item : {"HiddenObject/Laptop", "HiddenObject/Clock", "HiddenObject/Books"}) {
    run.WalkTo(car + glm::vec3(0, 0, 4), 3.0);  // out of the car's volume first
    ASSERT_TRUE(run.WalkTo(At(run, item), 20.0, 1.2f)) << item;
    run.Play(1.2);
  }
  run.WalkTo(car, 20.0, 0.3f);
  ASSERT_TRUE(run.PlayUntil([] { return Level().interface_won->activeSelf(); }, 4.0));

  // The auction from the win screen: one lot, sold without a tap when the bidding ends.
  run.Play(0.5, {GameRun::Click(0.0, "WinAuction")});
  ASSERT_TRUE(run.engine().FindObject("Lots/Television")) << "the lot is offered";
  run.Play(1.0, {GameRun::Click(0.0, "StartButton")});
  ASSERT_TRUE(run.PlayUntil([&] { return save.GetInt("Television") == 0; }, 12.0));
  EXPECT_EQ(run.Lines(R"("clip":"collect_item_07")").size(), 1u);
  run.Play(0.5, {GameRun::Click(0.0, "CloseButton")});

  // The next visit offers nothing.
  run.Play(1.0, {GameRun::Click(0.0, "WinAuction")});
  EXPECT_FALSE(run.engine().FindObject("Lots/Television"));
  EXPECT_TRUE(run.engine().FindObject("NoLots"));
}

TEST(LevelPlay, AfterTheSixLevelsTheFirstIsShownAsLevelSeven) {
  GameRun run;
  run.Start(0);
  for (int n = 1; n <= 6; ++n) {
    run.Play(0.5);
    ASSERT_EQ(run.scene(), n);
    EXPECT_EQ(LevelLabel(), "Level " + std::to_string(n));
    EXPECT_EQ(Level().win_interactiveObjectl->activeSelf(), n == 5) << "the hint, in scene " << n;
    Level().interface_won->SetActive(true);  // as a win would show it
    run.Play(0.5, {GameRun::Click(0.0, "WinNext")});
  }
  run.Play(0.5);
  EXPECT_EQ(run.scene(), 1);
  EXPECT_EQ(LevelLabel(), "Level 7");
  EXPECT_EQ(run.save().GetInt("multiplyLevel"), 1);
  EXPECT_EQ(run.save().GetInt("LevelFake"), 7);
}

TEST(LevelPlay, ARelaunchResumesAtTheLevelLastStarted) {
  engine::MemorySettings save;
  {
    GameRun first(&save);
    first.Start(0);
    first.Play(0.5);
    Level().interface_won->SetActive(true);
    first.Play(0.5, {GameRun::Click(0.0, "WinNext")});
    first.Play(0.5);
    ASSERT_EQ(first.scene(), 2);
  }
  GameRun second(&save);
  second.Start(0);
  second.Play(0.5);
  EXPECT_EQ(second.scene(), 2);
  EXPECT_EQ(LevelLabel(), "Level 2");
  EXPECT_EQ(second.Lines(R"("kind":"scene","index":1)").size(), 0u);
}

TEST(LevelPlay, TheSameSeedAndInputGiveTheSameTrace) {
  test::TempDir dir;
  auto traceOf = [&](const std::string& name) {
    burglar::SimulateOptions o;
    o.contentDir = BURGLAR_CONTENT_DIR;
    o.input = kData / "level1_win.jsonl";
    o.autoplay = true;
    o.seed = 7;
    o.seconds = 20.0;
    o.save = dir / (name + ".db");
    o.trace = dir / (name + ".jsonl");
    o.quiet = true;
    std::ostringstream err;
    test::ResetGameStatics();
    EXPECT_EQ(burglar::RunSimulate(o, err), 0) << err.str();
    test::ResetGameStatics();
    return test::ReadFile(*o.trace);
  };
  const std::string a = traceOf("a");
  EXPECT_GT(a.size(), 1000u);
  EXPECT_EQ(a, traceOf("b"));
}

}  // namespace
