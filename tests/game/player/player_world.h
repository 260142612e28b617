#pragma once
// A headless level with the pieces the player and camera behaviours touch: a screen canvas with
// the joystick area (lower half) and the orbit-camera area (upper half), the main camera, the
// burglar (root "Player" with the model as its first child, on a floor) and a level controller
// published in Global. Fingers are driven through the engine's input, one frame at a time.
//
//   test::PlayerWorld p;          // built, nothing started yet
//   p.Frames(1);                  // every OnStart has run
//   p.Touch(0, {540, 300});       // finger 0 goes down ...
//   p.Frames(1);
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/anim/animation_controller.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_rect.h"
#include "game/core/game_logic.h"
#include "game/core/global.h"
#include "game/player/camera_controller.h"
#include "game/player/player_controller.h"
#include "tests/support/level_world.h"

namespace test {

inline constexpr const char* kBurglarController = R"({
  "parameters": [{"name": "Blend", "type": "float"}, {"name": "stay", "type": "bool"},
                 {"name": "voryet", "type": "bool"}, {"name": "padaet", "type": "bool"}],
  "states": [{"name": "idle"}]
})";

struct PlayerWorld {
  static constexpr int kScene = 3;
  static constexpr glm::vec2 kJoystickCentre{540.0f, 480.0f};
  static constexpr glm::vec2 kOrbitCentre{540.0f, 1440.0f};

  LevelWorld w;
  engine::SceneObject* canvas = nullptr;
  engine::Camera* camera = nullptr;
  engine::SceneObject* burglar = nullptr;  // root
  engine::SceneObject* model = nullptr;    // first child: mover and animation
  engine::AnimationController* anim = nullptr;
  game::core::GameLogic* logic = nullptr;
  game::player::PlayerController* joystick = nullptr;
  engine::UIRect* ring = nullptr;
  engine::UIRect* knob = nullptr;
  game::player::CameraController* orbit = nullptr;

  explicit PlayerWorld(glm::vec3 burglarAt = {0.0f, 0.0f, 0.0f}) {
    w.Start();
    engine::AddPhysics(*w.world);
    w.EnterScene(kScene);
    Floor({0.0f, -0.5f, 0.0f}, {200.0f, 1.0f, 200.0f});

    canvas = &w.Object("Canvas");
    canvas->AddComponent<engine::Canvas>();

    engine::SceneObject& camObject = w.Object("Main Camera");
    camera = camObject.AddComponent<engine::Camera>();
    camera->isMain = true;
    camObject.transform().SetPosition({0.0f, 5.0f, -10.0f});

    burglar = &w.Object("Player");
    model = &w.Object("Model", burglar);
    burglar->transform().SetPosition(burglarAt);
    anim = model->AddComponent<engine::AnimationController>();
    anim->SetController(engine::ParseControllerAssetText(kBurglarController, "burglar").asset);

    logic = &w.AddInactive<game::core::GameLogic>("GameLogic");
    logic->Player = burglar;
    game::core::Global::GameLogic = logic;
    game::core::Global::Player = burglar;

    engine::SceneObject& orbitArea = Area("CameraArea", kOrbitCentre, {1080.0f, 960.0f});
    orbit = orbitArea.AddComponent<game::player::CameraController>();
    orbit->player = burglar;

    engine::SceneObject& stick = Area("Joystick", kJoystickCentre, {960.0f, 960.0f});
    ring = &Rect("Ring", &stick);
    knob = &Rect("Knob", &ring->object());
    knob->object().transform().SetPosition(glm::vec3(kJoystickCentre, 0.0f));
    joystick = stick.AddComponent<game::player::PlayerController>();
    joystick->player = model;
    joystick->cameraController = orbit;
    joystick->background = ring;
    joystick->pointer = knob;
  }

  engine::Engine& engine() { return *w.world; }
  engine::Input& input() { return *w.media.input; }

  // A solid, static box of the given centre and size.
  engine::SceneObject& Floor(glm::vec3 centre, glm::vec3 size, const std::string& name = "Floor") {
    engine::SceneObject& box = w.Object(name);
    box.transform().SetPosition(centre);
    box.AddComponent<engine::BoxCollider>()->size = size;
    return box;
  }

  void Touch(int id, glm::vec2 p) { input().Push({id, engine::PointerKind::Down, p}); }
  void MoveTo(int id, glm::vec2 p) { input().Push({id, engine::PointerKind::Move, p}); }
  void Lift(int id, glm::vec2 p) { input().Push({id, engine::PointerKind::Up, p}); }

  // A joystick drag that has begun at `at` (pressed just below it, so the drag starts there).
  void BeginJoystickDrag(glm::vec2 at, int id = 0) {
    Touch(id, at - glm::vec2(0.0f, 30.0f));
    MoveTo(id, at);
    Frames(1);
  }

  void Frames(int count) { w.Frames(count); }
  glm::vec3 BurglarAt() const { return model->transform().position(); }
  float BurglarYaw() const { return model->transform().eulerAngles().y; }

 private:
  engine::UIRect& Rect(const std::string& name, engine::SceneObject* parent) {
    engine::SceneObject& object = w.Object(name, parent);
    auto* rect = object.AddComponent<engine::UIRect>();
    object.AddComponent<engine::Image>()->raycastTarget = false;
    return *rect;
  }
  // A UI element that catches pointer events over its rectangle.
  engine::SceneObject& Area(const std::string& name, glm::vec2 centre, glm::vec2 size) {
    engine::SceneObject& object = w.Object(name, canvas);
    auto* rect = object.AddComponent<engine::UIRect>();
    rect->SetSize(size);
    object.transform().SetPosition(glm::vec3(centre, 0.0f));
    object.AddComponent<engine::Image>();
    return object;
  }
};

}  // namespace test
