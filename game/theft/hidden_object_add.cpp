/*
 * Turns the direct children of one scene object into stealable loot at start-up and keeps a
 * guidance arrow aimed at the first piece still active. OnStart passes the children through
 * MakeStealable, which fills HiddenObjects, and only then calls ShowNextObject, because that
 * search reads the list. OnFrame merely follows nextObject; the target moves on when
 * ShowNextObject is called again after an item has been taken or delivered.
 */
#include "game/theft/hidden_object_add.h"

#include <cmath>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/engine.h"
#include "engine/math/mathf.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/lod_group.h"
#include "engine/render/outline.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/text.h"
#include "game/core/game_logic.h"
#include "game/core/global.h"
#include "game/core/object_names.h"
#include "game/theft/object_logic.h"

namespace game::theft {

using core::Global;
using engine::SceneObject;

void HiddenObjectAdd::Reflect(engine::TypeBuilder<HiddenObjectAdd>& t) {
  t.Field("HiddenObjects", &HiddenObjectAdd::HiddenObjects)
      .Field("part", &HiddenObjectAdd::part)
      .Field("arrow", &HiddenObjectAdd::arrow)
      .Field("nextObject", &HiddenObjectAdd::nextObject)
      .Field("player", &HiddenObjectAdd::player)
      .Field("levelNum", &HiddenObjectAdd::levelNum)
      .Operation("ShowNextObject", &HiddenObjectAdd::ShowNextObject)
      .Operation("showOutLine", &HiddenObjectAdd::showOutLine);
}

void HiddenObjectAdd::OnCreate() {
  if (SceneObject* found = engine().FindObject(core::kArrowName)) arrow = found;
  // As a root object the arrow is no longer moved or hidden along with a former parent.
  if (arrow) arrow->transform().SetParent(nullptr, true);
}

void HiddenObjectAdd::OnStart() {
  core::GameLogic* logic = Global::GameLogic.get();
  if (logic && logic->Player)
    if (engine::Transform* model = logic->Player->transform().GetChild(0))
      player = &model->object();

  levelNum = engine().activeSceneIndex();
  if (levelNum != 1 && arrow) arrow->SetActive(false);

  const std::vector<engine::Transform*> loot = object().transform().children();
  for (engine::Transform* child : loot) MakeStealable(child->object());

  const int32_t count = static_cast<int32_t>(loot.size());
  if (logic) {
    // CheckWon reads HidenObject to decide whether loot remains, so the count has to match the
    // children prepared above.
    logic->HidenObject = count;
    logic->_HidenObject = count;
    if (logic->HidenObjectText) logic->HidenObjectText->text = std::to_string(count);
  }
  ShowNextObject();
}

void HiddenObjectAdd::MakeStealable(SceneObject& loot) {
  engine::Engine& eng = engine();
  HiddenObjects.push_back(&loot);

  SceneObject* burst = part ? &eng.Clone(*part, nullptr) : nullptr;
  core::GameLogic* logic = Global::GameLogic.get();
  if (logic && logic->LightObjects) {
    SceneObject& light = eng.Clone(*logic->LightObjects, &loot);
    light.SetName("Additive_light(Clone)");  // the steal removes it from a large item by name
    light.transform().SetLocalPosition(glm::vec3(0.0f, 1.0f, 0.0f));
  }
  if (burst) burst->transform().SetPosition(loot.transform().position());

  auto* logicOfLoot = loot.AddComponent<ObjectLogic>();
  // A child of the loot's own with this name wins over the cloned burst. With neither, part stays
  // null and the steal skips the effect.
  engine::Transform* own = loot.transform().Find(core::kStealPartName);
  logicOfLoot->part = own ? &own->object() : burst;

  auto* mesh = loot.GetComponent<engine::MeshCollider>();
  if (!mesh) mesh = loot.AddComponent<engine::MeshCollider>();
  // Set on an existing collider too: a solid mesh becomes the trigger volume, and bumping into the
  // loot is left to the box that ObjectLogic adds.
  mesh->convex = true;
  mesh->isTrigger = true;
  mesh->FieldsChanged();  // an existing collider may already be in the world

  auto* body = loot.GetComponent<engine::Rigidbody>();
  // A body the loot already has keeps its own kinematic setting; only its gravity is switched off.
  if (!body) {
    body = loot.AddComponent<engine::Rigidbody>();
    body->isKinematic = true;
  }
  body->useGravity = false;

  if (auto* lod = loot.GetComponent<engine::LodGroup>()) eng.Destroy(*lod);
  for (engine::Transform* child : loot.transform().children())
    if (auto* lod = child->object().GetComponent<engine::LodGroup>()) eng.Destroy(*lod);
}

void HiddenObjectAdd::ShowNextObject() {
  // Cleared first, so that with no active loot the arrow has no target and keeps its last heading.
  // A large item on the burglar's back is still active and can remain the target until CheckWon
  // deactivates it and calls this again.
  nextObject.Reset();
  for (const auto& entry : HiddenObjects) {
    if (entry && entry->activeInHierarchy()) {
      nextObject = entry;
      return;
    }
  }
}

void HiddenObjectAdd::OnFrame() {
  if (!arrow || levelNum < 1) return;
  engine::Transform& arrowTransform = arrow->transform();
  if (nextObject) {
    // Turning to look at the item and keeping only the heading is the yaw toward it; straight
    // above or below (no horizontal offset) leaves the heading as it was.
    const glm::vec3 to = nextObject->transform().position() - arrowTransform.position();
    // For example, an offset of x = 3, z = 0 gives atan2(3, 0), a yaw of 90 degrees, while x = 0,
    // z = 5 gives 0.
    if (to.x != 0.0f || to.z != 0.0f)
      arrowTransform.SetEulerAngles(
          glm::vec3(0.0f, std::atan2(to.x, to.z) * engine::mathf::kRad2Deg, 0.0f));
  }
  const glm::vec3 euler = arrowTransform.eulerAngles();
  arrowTransform.SetEulerAngles(glm::vec3(0.0f, euler.y, 0.0f));
  if (player) arrowTransform.SetPosition(player->transform().position());
}

void HiddenObjectAdd::showOutLine() {
  StartSequence(OutlineEach());
}

engine::Sequence HiddenObjectAdd::OutlineEach() {
  for (std::size_t i = 0; i < HiddenObjects.size(); ++i) {
    co_await engine::Wait(0.3f);
    // The list is checked again because it may have changed during the wait. The third item gets
    // its outline after about 0.9 s.
    if (i < HiddenObjects.size() && HiddenObjects[i])
      HiddenObjects[i]->AddComponent<engine::Outline>();
  }
}

}  // namespace game::theft
