// A level scene file with the joystick, both cameras and a see-through wall, played by touch.
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/animation_controller.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/particle_effect.h"
#include "engine/render/renderer.h"
#include "game/player/add_transparent.h"
#include "game/player/camera_controller.h"
#include "game/player/camera_fallow.h"
#include "game/player/player_controller.h"
#include "game/services/my_analytics.h"
#include "tests/support/level_world.h"

namespace {

// Passed as the scene index when the level is loaded, and expected back as the original level
// number.
constexpr int kScene = 4;

// The objects refer to each other by path, such as Player/Model, so renaming one means changing
// the paths to it and the FindObject calls below. CameraArea covers the upper half of the canvas
// and the joystick sits 480 above its bottom edge, which lets one finger orbit while another
// steers. The ring and knob are no raycast targets, so touches reach the joystick's own image. The
// wall at z -5 stands between the camera and the burglar at the origin.
const char* const kLevel = R"({"objects": [
  {"name": "Floor", "transform": {"position": [0, -0.5, 0]},
   "components": [{"type": "BoxCollider", "size": [200, 1, 200]}]},
  {"name": "Wall", "tag": "wall", "transform": {"position": [0, 3, -5]},
   "components": [{"type": "MeshRenderer"}, {"type": "BoxCollider", "size": [6, 6, 0.5]}]},
  {"name": "CL", "transform": {"position": [2, 0, 0]}},
  {"name": "Main Camera", "transform": {"position": [0, 5, -10]}, "components": [
    {"type": "Camera", "isMain": true},
    {"type": "CameraFallow", "target": "Player/Model", "y": 1.5},
    {"type": "TransparentWalls", "rayDistane": 50}]},
  {"name": "Player", "components": [{"type": "CharacterControll"}], "children": [
    {"name": "Model", "components": [
      {"type": "AnimationController", "controller": {
        "parameters": [{"name": "Blend", "type": "float"}, {"name": "stay", "type": "bool"},
                       {"name": "voryet", "type": "bool"}, {"name": "padaet", "type": "bool"}],
        "states": [{"name": "idle"}]}},
      {"type": "CharacterMover", "stepOffset": 0.3}]}]},
  {"name": "playerPart", "components": [
    {"type": "ParticleEffect", "loop": true, "playOnAwake": true}]},
  {"name": "GameLogic", "components": [{"type": "GameLogic", "Player": "Player"}]},
  {"name": "Canvas", "components": [{"type": "UIRect"}, {"type": "Canvas"}], "children": [
    {"name": "CameraArea", "components": [
      {"type": "UIRect", "anchorMin": [0, 0.5], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      {"type": "Image", "color": [1, 1, 1, 0]},
      {"type": "CameraController", "player": "Player", "pointerTex": "Textures/pointer",
       "piovtY": 1.2, "distance": 7}]},
    {"name": "Joystick", "components": [
      {"type": "UIRect", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0],
       "anchoredPosition": [0, 480]},
      {"type": "Image", "color": [1, 1, 1, 0]},
      {"type": "PlayerController", "player": "Player/Model",
       "cameraController": "Canvas/CameraArea", "background": "Canvas/Joystick/Ring",
       "pointer": "Canvas/Joystick/Ring/Knob"}], "children": [
      {"name": "Ring", "components": [{"type": "UIRect"}, {"type": "Image", "raycastTarget": false}],
       "children": [{"name": "Knob", "components": [
         {"type": "UIRect"}, {"type": "Image", "raycastTarget": false}]}]}]}]}
]})";

TEST(PlayerScene, TheBurglarWalksByTouchWithTheCamerasBehindHimAndTheWallFaded) {
  test::LevelWorld w;
  // Registered before loading, so the loader knows the collider and mover types that the scene
  // names.
  engine::RegisterPhysicsTypes(w.types);
  engine::Engine& e = w.Start();
  engine::AddPhysics(e);
  const engine::LoadResult r = e.LoadSceneFromText(kLevel, "scenes/level4.json", kScene);
  // Stops here with the loader's message, since the lookups below need the objects.
  ASSERT_TRUE(r.ok) << r.error.ToString();
  // One second without input lets the burglar and the cameras settle before the first checks.
  w.Run(1.0);

  engine::SceneObject* model = e.FindObject("Player/Model");
  engine::SceneObject* camera = e.FindObject("Main Camera");
  engine::SceneObject* wall = e.FindObject("Wall");
  ASSERT_TRUE(model && camera && wall);
  auto* joystick = e.FindObject("Canvas/Joystick")->GetComponent<game::player::PlayerController>();
  auto* orbit = e.FindObject("Canvas/CameraArea")->GetComponent<game::player::CameraController>();
  auto* part = e.FindObject("playerPart")->GetComponent<engine::ParticleEffect>();
  auto* anim = model->GetComponent<engine::AnimationController>();
  EXPECT_EQ(joystick->playerCC.get(), model->GetComponent<engine::CharacterMover>());
  EXPECT_EQ(joystick->playerPart.get(), part);
  // The effect runs while he stands and is stopped once he walks, as checked further down.
  EXPECT_TRUE(part->isPlaying());
  EXPECT_TRUE(anim->GetBool("stay"));
  // The wall stands between the camera and the burglar, on the centre ray.
  EXPECT_EQ(wall->GetComponents<game::player::AddTransparent>().size(), 1u);
  EXPECT_EQ(wall->GetComponent<engine::Renderer>()->material().renderQueue(), 3000);
  // The follow's place 10 behind him, zoomed to the orbit camera's 7.
  EXPECT_NEAR(camera->transform().position().z, -7.0f, 0.05f);

  // A full-strength drag up the joystick: forward, away from the camera.
  w.media.input->Push({0, engine::PointerKind::Down, {540, 400}});
  w.media.input->Push({0, engine::PointerKind::Move, {540, 430}});
  // Now 230 px above the touch at y 400, past the 200 px that give full strength.
  w.media.input->Push({0, engine::PointerKind::Move, {540, 630}});
  // The pushed events take effect in the run below, so this is his place before the walk.
  const glm::vec3 from = model->transform().position();
  w.Run(1.0);
  const glm::vec3 moved = model->transform().position() - from;
  // Full speed empty-handed is 5 units per second. CL at x 2 pulls the camera off his line, so his
  // path need not be exactly along z: the length is held to 0.1, z only to above 4.5.
  EXPECT_NEAR(glm::length(glm::vec2(moved.x, moved.z)), 5.0f, 0.1f);
  EXPECT_GT(moved.z, 4.5f);
  EXPECT_FALSE(part->isPlaying());
  EXPECT_FLOAT_EQ(anim->GetFloat("Blend"), 1.0f);
  using Analytics = Quillmoor::Scripts::MyAnalytics::MyAnalytics;
  EXPECT_EQ(Analytics::LevelCurrentNumber, 4);  // stored "LevelFake" of a first run
  EXPECT_EQ(Analytics::LevelOriginalNumber, kScene);
  // The follow camera came along behind him.
  EXPECT_LT(camera->transform().position().z, model->transform().position().z - 6.5f);

  // A finger on the upper half orbits while the joystick finger is held.
  const float yaw = orbit->targetX;
  // Pointer 1 goes down at y 1400, in the camera area; its 100 px to the right are 30 degrees at
  // 0.3 each.
  w.media.input->Push({1, engine::PointerKind::Down, {300, 1400}});
  w.media.input->Push({1, engine::PointerKind::Move, {400, 1400}});
  w.Frames(1);
  EXPECT_NEAR(orbit->targetX, yaw + 30.0f, 1e-3f);

  w.media.input->Push({0, engine::PointerKind::Up, {540, 630}});
  w.media.input->Push({1, engine::PointerKind::Up, {400, 1400}});
  w.Frames(1);
  // One frame after both fingers are up he stands again, with Blend at 0 at once.
  EXPECT_TRUE(anim->GetBool("stay"));
  EXPECT_FLOAT_EQ(anim->GetFloat("Blend"), 0.0f);
  EXPECT_EQ(w.LogLinesStartingWith("StartAnalytics").size(), 1u);
  // The orbit finger's touch is logged once, with the place it went down.
  EXPECT_EQ(w.LogLinesStartingWith("bd=(300.0, 1400.0)").size(), 1u);
}

}  // namespace
