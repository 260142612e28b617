/*
 * Builds a small level by hand and checks which touch events the autoplay bot sends in one or two
 * frames. The fixture creates the engine and a few scene objects, then links them through the
 * GameLogic fields and the Global statics, which carry over from test to test and so are reset on
 * both sides. A test changes that situation, calls BeforeFrame with a recording sink and compares
 * the drag or tap with the one expected. Expected drags are in screen terms: right and up follow
 * the camera's own right and forward.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "app/autoplay.h"
#include "app/engine_setup.h"
#include "app/input_sink.h"
#include "engine/render/camera.h"
#include "engine/storage/memory_settings.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_rect.h"
#include "game/core/game_logic.h"
#include "game/core/global.h"

namespace burglar {
namespace {

using game::core::Global;

// Events stay in the order they came and pile up over frames until a test clears them.
class RecordingSink final : public InputSink {
 public:
  void Deliver(const InputEvent& event) override { events.push_back(event); }
  std::vector<InputEvent> events;
};

// A bare level: the controller, the burglar (root + model), one loot item, the car, a camera.
class BotLevel : public testing::Test {
 protected:
  BotLevel() {
    Global::ResetStatics();
    services.settings = &settings;
    game = CreateEngine(*types, services, std::filesystem::path(BURGLAR_TEST_DATA_DIR) / "app");
    engine::Engine& e = *game.engine;
    level = e.CreateObject("Logic").AddComponent<game::core::GameLogic>();
    engine::SceneObject& root = e.CreateObject("Player");
    e.CreateObject("Model", &root);
    engine::SceneObject& loot = e.CreateObject("HiddenObject");
    item = &e.CreateObject("Vase", &loot);
    // Loot along +X and car along -Z lie at right angles, so the direction of a drag alone tells
    // which one the bot makes for.
    item->transform().SetPosition({10, 0, 0});
    car = &e.CreateObject("Car_01");
    car->transform().SetPosition({0, 0, -10});
    camera = &e.CreateObject("Camera");
    camera->AddComponent<engine::Camera>()->isMain = true;
    level->Player = &root;
    level->Car = car;
    level->HidenObject = 1;
    Global::Player = &root;
  }
  ~BotLevel() override { Global::ResetStatics(); }

  // Touch down, a short slide that starts the drag, then the finger out to full strength: the
  // joystick's heading is the finger's offset from where the drag started.
  glm::vec2 DragAfterOneFrame() {
    RecordingSink sink;
    bot->BeforeFrame(*game.engine, sink, 0.1);
    EXPECT_EQ(sink.events.size(), 3u);
    // EXPECT_EQ does not stop the helper, and ASSERT cannot be used in a function that returns a
    // value, so a wrong count returns here before the events are indexed.
    if (sink.events.size() != 3) return {};
    EXPECT_EQ(sink.events[0].op, InputEvent::Op::Down);
    EXPECT_EQ(sink.events[1].op, InputEvent::Op::Move);
    EXPECT_EQ(sink.events[2].op, InputEvent::Op::Move);
    const glm::vec2 start = sink.events[1].position - sink.events[0].position;
    const glm::vec2 drag = sink.events[2].position - sink.events[1].position;
    // The dot product of two unit vectors is 1 when they point the same way: the short slide must
    // already head where the full drag goes.
    EXPECT_NEAR(glm::dot(glm::normalize(start), glm::normalize(drag)), 1.0f, 1e-4f);
    return drag;
  }

  // Members are destroyed in reverse order, so the bot and the game go before the services,
  // settings and type registry that the game was made from.
  std::unique_ptr<engine::TypeRegistry> types = CreateTypeRegistry();
  engine::MemorySettings settings;
  engine::Services services;
  GameEngine game;
  game::core::GameLogic* level = nullptr;
  engine::SceneObject* item = nullptr;
  engine::SceneObject* car = nullptr;
  engine::SceneObject* camera = nullptr;
  std::unique_ptr<Autoplay> bot = CreateAutoplayBot(1);
};

void ExpectNear(glm::vec2 a, glm::vec2 b) {
  EXPECT_NEAR(a.x, b.x, 0.01f) << a.x << "," << a.y;
  EXPECT_NEAR(a.y, b.y, 0.01f) << a.x << "," << a.y;
}

TEST_F(BotLevel, DragsTowardTheLootRelativeToTheCamera) {
  ExpectNear(DragAfterOneFrame(), {220, 0});  // loot to the right of a camera facing +Z
}

// A yaw of 90 degrees turns the camera's forward from +Z to +X. The loot at (10, 0, 0), a drag of
// (220, 0) before, now lies straight ahead and gives (0, 220).
TEST_F(BotLevel, CameraYawTurnsTheDrag) {
  camera->transform().SetEulerAngles({0, 90, 0});  // the camera faces the loot
  ExpectNear(DragAfterOneFrame(), {0, 220});
}

TEST_F(BotLevel, CarriesALargeItemToTheCar) {
  // The loot is still there to take; this flag alone must turn the bot to the car, which lies
  // behind the camera, hence the downward drag.
  Global::gruz = true;
  ExpectNear(DragAfterOneFrame(), {0, -220});
}

TEST_F(BotLevel, GoesToTheCarWhenAllIsTaken) {
  item->SetActive(false);
  level->HidenObject = 0;
  ExpectNear(DragAfterOneFrame(), {0, -220});
}

TEST_F(BotLevel, TapsOnFromTheWinScreen) {
  engine::SceneObject& canvas = game.engine->CreateObject("Canvas");
  canvas.AddComponent<engine::Canvas>();
  canvas.AddComponent<engine::UIRect>();
  engine::SceneObject& won = game.engine->CreateObject("Won", &canvas);
  won.AddComponent<engine::UIRect>();
  engine::SceneObject& next = game.engine->CreateObject("Next", &won);
  next.AddComponent<engine::UIRect>()->SetSizeDelta({300, 120});
  next.AddComponent<engine::Image>();
  auto* button = next.AddComponent<engine::Button>();
  engine::Binding binding;
  binding.operation = "GoNextLevel";
  button->onClick.push_back(binding);
  level->interface_won = &won;

  RecordingSink sink;
  bot->BeforeFrame(*game.engine, sink, 0.5);
  ASSERT_EQ(sink.events.size(), 2u);
  EXPECT_EQ(sink.events[0].op, InputEvent::Op::Down);
  EXPECT_EQ(sink.events[1].op, InputEvent::Op::Up);
  const glm::vec2 centre = next.GetComponent<engine::UIRect>()->ScreenCenter();
  ExpectNear(sink.events[0].position, centre);
  ExpectNear(sink.events[1].position, centre);
  // The sink still holds the first tap, so it is emptied to see what the frame 0.1 s later adds.
  sink.events.clear();
  bot->BeforeFrame(*game.engine, sink, 0.6);
  EXPECT_TRUE(sink.events.empty()) << "one tap, then a pause";
}

TEST_F(BotLevel, LetsGoWhenTheLevelIsLost) {
  RecordingSink sink;
  bot->BeforeFrame(*game.engine, sink, 0.1);
  Global::LevelLose = true;
  bot->BeforeFrame(*game.engine, sink, 0.2);
  // The first frame leaves three drag events; the lost level adds one release, at index 3.
  ASSERT_EQ(sink.events.size(), 4u);
  EXPECT_EQ(sink.events[3].op, InputEvent::Op::Up);
}

}  // namespace
}  // namespace burglar
