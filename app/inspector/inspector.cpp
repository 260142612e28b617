/*
 * Finds objects in the running scene by name, path or screen position, keeps one of them selected,
 * and edits fields by way of the type registry. Select and Reload share the depth-first search in
 * FindAnyObject, while Pick goes through the main camera and the physics world. A reload replaces
 * objects, so the selection is carried across as a path, not as a pointer.
 */
#include "app/inspector/inspector.h"

#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/scene/transform.h"

namespace burglar {

namespace {

// Tests the object before its children, so a parent wins over a descendant of the same name. A
// destroyed object hides its whole subtree.
engine::SceneObject* FindBelow(engine::SceneObject& object, std::string_view nameOrPath) {
  if (object.isDestroyed()) return nullptr;
  if (object.name() == nameOrPath || object.path() == nameOrPath) return &object;
  for (engine::Transform* child : object.transform().children())
    if (engine::SceneObject* found = FindBelow(child->object(), nameOrPath)) return found;
  return nullptr;
}

}  // namespace

engine::SceneObject* FindAnyObject(engine::Engine& engine, std::string_view nameOrPath) {
  if (nameOrPath.empty()) return nullptr;
  for (engine::SceneObject* root : engine.roots())
    if (engine::SceneObject* found = FindBelow(*root, nameOrPath)) return found;
  return nullptr;
}

bool Inspector::Select(std::string_view nameOrPath) {
  engine::SceneObject* found = FindAnyObject(engine_, nameOrPath);
  if (!found) return false;
  selected_ = found;
  return true;
}

engine::SceneObject* Inspector::Pick(glm::vec2 screen) {
  engine::SceneObject* previous = selected_.get();
  // Cleared first, so the early returns below leave nothing selected; the old pointer is kept only
  // for comparison.
  selected_ = nullptr;
  const engine::Camera* camera = engine::Camera::Main(engine_);
  auto* physics = engine_.Get<engine::PhysicsWorld>();
  if (!camera || !physics) return nullptr;
  const engine::Camera::Ray ray = camera->ScreenPointToRay({screen.x, screen.y, 0.0f});
  const std::vector<engine::RaycastHit> hits = physics->RaycastAll(
      ray.origin, ray.direction, camera->farClipPlane, ~0u, engine::QueryTriggers::Collide);
  std::vector<engine::SceneObject*> objects;
  for (const engine::RaycastHit& hit : hits)
    if (hit.collider) objects.push_back(&hit.collider->object());
  if (objects.empty()) return nullptr;
  // A repeat needs a pointer within one pixel and the previous object still at that depth; the
  // size check guards the index when fewer colliders are hit. With three hits, depth 2 goes to (2
  // + 1) % 3 = 0, the first again.
  const bool again = glm::length(screen - lastPick_) < 1.0f && pickDepth_ < objects.size() &&
                     objects[pickDepth_] == previous;
  pickDepth_ = again ? (pickDepth_ + 1) % objects.size() : 0;
  lastPick_ = screen;
  selected_ = objects[pickDepth_];
  return selected_.get();
}

std::string Inspector::SetField(engine::Component& component, std::string_view field,
                                const engine::FieldValue& value) {
  const engine::TypeInfo* type = component.engine().types().Of(component);
  if (!type) return "the component's type is not registered";
  const engine::FieldInfo* info = type->FindField(field);
  if (!info) return type->name + " has no field '" + std::string(field) + "'";
  // A field that reads back as FieldText has only a display form, so it is refused before set is
  // tried.
  if (std::holds_alternative<engine::FieldText>(info->get(component)))
    return type->name + "." + info->name + " is shown, not edited";
  if (!info->set(component, value))
    return type->name + "." + info->name + " takes a value of another kind, or a finite one";
  return "";
}

std::string Inspector::Reload() {
  const int index = engine_.activeSceneIndex();
  if (index < 0) return contentError_ = "no scene is running";
  // Taken before loading, while the selected object still exists to give its path.
  const std::string selectedPath = selected_ ? selected_->path() : std::string();
  // What changed on disk since it was first read: the resource prefabs ("prefabs/auction"),
  // models, sounds, controllers and pictures are read again when next used.
  engine_.ForgetLoadedFiles();
  engine::LoadResult result = engine_.LoadSceneNow(index);
  if (!result) return contentError_ = result.error.ToString();
  contentError_.clear();
  if (!selectedPath.empty() && (!selected_ || selected_->isDestroyed()))
    if (!Select(selectedPath)) selected_ = nullptr;
  return "";
}

}  // namespace burglar
