/*
 * Turns pointer drags into the burglar's walk. The pointer handlers store the finger's positions
 * and place the ring and knob; OnFrame reduces dragPos - beginPos to a strength, procent, and
 * picks Fall, Walk or Stand. Two equal positions mean no drag, so a drag is cleared by zeroing
 * both. While Global::voryet is set, lifting the finger leaves the drag in place, and the
 * StealEnded event clears it later through EndDrag.
 */
#include "game/player/player_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animation_controller.h"
#include "engine/core/engine.h"
#include "engine/math/mathf.h"
#include "engine/physics/character_mover.h"
#include "engine/render/camera.h"
#include "engine/render/particle_effect.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/ui_rect.h"
#include "game/core/animation_names.h"
#include "game/core/game_logic.h"
#include "game/core/global.h"
#include "game/core/object_names.h"
#include "game/core/stored_keys.h"
#include "game/player/camera_controller.h"
#include "game/services/global_events.h"
#include "game/services/my_analytics.h"

namespace game::player {

using core::Global;
using engine::PointerEvent;
using engine::SceneObject;

namespace {

constexpr float kFullStrengthDrag = 200.0f;  // [Units: px] drag length of full speed
// On the 0..100 scale of procent, so he starts to walk once the drag is longer than 2 px.
constexpr float kWalkThreshold = 1.0f;       // drag strength above which he walks
// Just above kWalkThreshold: at 1 or less OnFrame would choose Stand and he would stop during a
// steal.
constexpr float kCreepStrength = 1.01f;      // drag strength during a steal
constexpr float kEmptySpeed = 4.0f;          // [Units: units/s] before the strength factor
constexpr float kLoadedSpeed = 2.5f;
constexpr float kFallSpeed = 10.0f;  // [Units: units/s] while off the ground

// Places a UI element's object at a screen point (screen-space canvas: world x,
// y are pixels).
void PlaceAt(engine::UIRect* rect, glm::vec2 screen) {
  if (!rect) return;
  engine::Transform& t = rect->object().transform();
  t.SetPosition(glm::vec3(screen, t.position().z));
}

void SetActive(engine::UIRect* rect, bool active) {
  if (rect) rect->object().SetActive(active);
}

// The level's burglar root object, or null while no level controller is
// published.
SceneObject* BurglarRoot() {
  core::GameLogic* logic = Global::GameLogic.get();
  return logic ? logic->Player.get() : nullptr;
}

}  // namespace

void PlayerController::Reflect(engine::TypeBuilder<PlayerController>& t) {
  t.Field("player", &PlayerController::player)
      .Field("cameraController", &PlayerController::cameraController)
      .Field("background", &PlayerController::background)
      .Field("pointer", &PlayerController::pointer)
      .Field("playerPart", &PlayerController::playerPart)
      .Operation("EndDrag", &PlayerController::EndDrag);
}

void PlayerController::OnStart() {
  if (SceneObject* found = engine().FindObject(core::kPlayerTrailName))
    playerPart = found->GetComponent<engine::ParticleEffect>();
  SetActive(background.get(), false);
  SceneObject* model = player.get();
  anim = model ? model->GetComponent<engine::AnimationController>() : nullptr;

  const float screenHeight = engine().screenSize().y;
  if (auto* own = object().GetComponent<engine::UIRect>())
    own->SetSize(glm::vec2(screenHeight * 0.5f));
  // With a screen 1600 px high the ring asks for 400 px; the knob then gets 180 px and r is about
  // 133 px. The ring's size is read back after setting, so both follow the size it reports.
  glm::vec2 ringSize(screenHeight * 0.25f);
  if (engine::UIRect* ring = background.get()) {
    ring->SetSize(ringSize);
    ringSize = ring->size();
  }
  if (engine::UIRect* knob = pointer.get()) knob->SetSize(ringSize * 0.45f);

  if (model) {
    engine::CharacterMover* mover = model->GetComponent<engine::CharacterMover>();
    if (!mover) mover = model->AddComponent<engine::CharacterMover>();
    mover->slopeLimit = 90.0f;
    mover->radius = 0.6f;
    mover->height = 2.0f;
    mover->center = glm::vec3(0.0f, 1.0f, 0.0f);
    playerCC = mover;
  }
  if (engine::Camera* cam = engine::Camera::Main(engine())) cameraTransform = &cam->object();
  if (engine::UIRect* knob = pointer.get())
    centerPos = glm::vec2(knob->object().transform().position());
  r = ringSize.x / 3.0f;
}

void PlayerController::OnBeginDrag(const PointerEvent& e) {
  if (Global::voryet) Global::voryet = false;
  // OnFrame walks him only while his root is active in the hierarchy, so the touch switches an
  // inactive root on.
  if (SceneObject* burglar = BurglarRoot(); burglar && !burglar->activeSelf())
    burglar->SetActive(true);
  // Has to be false during the new drag, or a steal that ends meanwhile would clear it in EndDrag.
  endDrag = false;
  beginPos = e.position;
  dragPos = e.position;
  SetActive(background.get(), true);
  PlaceAt(background.get(), beginPos);
  startDrag = true;
  centerPos = beginPos;
}

void PlayerController::OnDrag(const PointerEvent& e) {
  if (!firstMove) {
    engine().log().Write("StartAnalytics");
    Quillmoor::Scripts::MyAnalytics::MyAnalytics::LevelStart(
        engine().settings().GetInt(core::StoredKeys::kLevelFake), engine().activeSceneIndex(),
        "easy");
    firstMove = true;
  }
  dragPos = e.position;
  // Only the knob is held within r: with r = 100 an offset of (300, 400) is 500 long and shrinks
  // to (60, 80). dragPos keeps the full distance, so the strength still grows beyond r.
  glm::vec2 offset = dragPos - beginPos;
  const float length = glm::length(offset);
  if (length > r) offset *= r / length;
  PlaceAt(pointer.get(), centerPos + offset);
}

void PlayerController::OnEndDrag(const PointerEvent&) {
  // Set before the steal check, because EndDrag needs to know later that the finger is up.
  endDrag = true;
  SetActive(background.get(), false);
  // During a steal the drag is held, so he keeps his heading until the steal
  // ends.
  if (Global::voryet) return;
  ClearDrag();
}

void PlayerController::OnEnable() {
  using Quillmoor::Scripts::Utils::Delegate;
  using Quillmoor::Scripts::Utils::GlobalEvents;
  stealEnded_ = GlobalEvents<core::StealEnded>::Happened.Connect(
      Delegate<core::StealEnded>::Bind<&PlayerController::OnStealEnded>(this));
}

void PlayerController::OnDisable() {
  stealEnded_.Reset();
}

// While the finger is still down the drag stays, and he walks on by it after the steal.
void PlayerController::EndDrag() {
  if (endDrag) ClearDrag();
}

void PlayerController::ClearDrag() {
  dragPos = glm::vec2(0.0f);
  beginPos = glm::vec2(0.0f);
  PlaceAt(pointer.get(), centerPos);
}

void PlayerController::OnFrame() {
  // 50 px gives 25, 200 px gives 100, and longer drags stay at 100.
  procent = std::min(glm::length(dragPos - beginPos) * 100.0f / kFullStrengthDrag, 100.0f);
  if (Global::voryet) procent = kCreepStrength;

  SceneObject* burglar = BurglarRoot();
  if (Global::LevelLose) {
    Fall();
  } else if (burglar && burglar->activeInHierarchy()) {
    if (procent > kWalkThreshold)
      Walk();
    else
      Stand();
  }

  const float dt = time().deltaTime;
  // A separate downward move that does not depend on the state chosen above, so it also runs after
  // Fall. A frame of 0.02 s lowers him by 0.2 units.
  if (engine::CharacterMover* mover = playerCC.get(); mover && !mover->isGrounded())
    mover->Move(glm::vec3(0.0f, -kFallSpeed * dt, 0.0f));

  if (CameraController* orbit = cameraController.get()) orbit->CameraSet();
}

void PlayerController::Walk() {
  if (engine::ParticleEffect* part = playerPart.get(); part && part->isPlaying()) part->Stop();

  const glm::vec2 drag = dragPos - beginPos;
  const float length = glm::length(drag);
  // A steal can call Walk with no drag at all; the test avoids dividing by zero and leaves the
  // heading at the camera's yaw.
  const glm::vec2 d = length > 0.0f ? drag / length : glm::vec2(0.0f);
  // x comes first, so 0 degrees points along +y and angles grow towards +x: (1, 0) gives 90, (-1,
  // 0) gives -90 and then 270.
  float heading = std::atan2(d.x, d.y) * engine::mathf::kRad2Deg;
  if (heading < 0.0f) heading += 360.0f;

  moveSpeed = (Global::gruz ? kLoadedSpeed : kEmptySpeed) * Global::MultiplySpeed;
  if (engine::CharacterMover* mover = playerCC.get()) {
    const SceneObject* cam = cameraTransform.get();
    const float cameraYaw = cam ? cam->transform().eulerAngles().y : 0.0f;
    engine::Transform& body = mover->object().transform();
    body.SetEulerAngles(glm::vec3(0.0f, heading + cameraYaw, 0.0f));
    // Dividing by 80 / procent multiplies by procent / 80: at 4 units/s a full drag gives 5
    // units/s. The rotation must be set first, since forward() follows it.
    mover->Move(body.forward() * time().deltaTime * moveSpeed / (80.0f / procent));
  }

  if (engine::AnimationController* a = anim.get()) {
    float blend = std::min(procent / 100.0f, 1.0f);
    // With gruz set the drag no longer matters: 1.4 lies outside the 0..1 that a drag can give,
    // and a steal uses 0.
    if (Global::gruz) blend = Global::voryet ? 0.0f : 1.4f;
    a->SetFloat(core::kBlendParam, blend);
    a->SetBool(core::kStayParam, false);
    a->SetBool(core::kThiefParam, false);
  }
}

// Caught: he falls, and stays down once the losing screen is up.
void PlayerController::Fall() {
  if (engine::AnimationController* a = anim.get()) {
    a->SetBool(core::kFallParam, true);
    a->SetBool(core::kStayParam, false);
    a->SetBool(core::kThiefParam, false);
    a->SetFloat(core::kBlendParam, 0.0f);
  }
}

void PlayerController::Stand() {
  if (engine::AnimationController* a = anim.get()) {
    a->SetBool(core::kStayParam, true);
    a->SetFloat(core::kBlendParam, 0.0f);
  }
}

}  // namespace game::player
