/*
 * Covers a scene object's teardown, active state, path and component attachment. Activity is
 * derived on demand by walking the parent chain, and the engine is asked to sync only when that
 * derived state flips. Components added outside the world are just stored; on a live object in the
 * world they are synced at once.
 */
#include "engine/scene/scene_object.h"

#include <algorithm>

#include "engine/core/engine_internals.h"

namespace engine {

SceneObject::SceneObject(Engine& engine, std::string name)
    : engine_(engine), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() {
  // Components go first, while the transform and its tree links still exist. The unlinking below
  // then leaves no parent or child pointing at this object.
  components_.clear();
  if (transform_.parent_) {
    auto& siblings = transform_.parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), &transform_), siblings.end());
    transform_.parent_ = nullptr;
  }
  for (Transform* child : transform_.children_) child->parent_ = nullptr;
  transform_.children_.clear();
}

void SceneObject::SetLayer(int layer) {
  layer_ = std::clamp(layer, 0, 31);
  ++EngineInternals::Of(engine_).sceneChanges;
  EngineInternals::NoteMoved(EngineInternals::Of(engine_), *this);
}

bool SceneObject::activeInHierarchy() const {
  if (isTemplate_) return false;
  for (const Transform* t = &transform_; t; t = t->parent())
    if (!t->object().activeSelf_) return false;
  return true;
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  // Taken before the flag flips: under an inactive parent both answers are false, so no sync runs.
  const bool was = activeInHierarchy();
  activeSelf_ = active;
  if (inWorld_ && was != activeInHierarchy())
    EngineInternals::SyncSubtree(EngineInternals::Of(engine_), *this);
}

std::string SceneObject::path() const {
  std::vector<const std::string*> names;
  // Collected leaf first and joined in reverse, so C, B, A gives A/B/C.
  for (const Transform* t = &transform_; t; t = t->parent()) names.push_back(&t->object().name_);
  std::string out;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (!out.empty()) out += '/';
    out += **it;
  }
  return out;
}

Component* SceneObject::AddComponent(std::unique_ptr<Component> component) {
  if (!component) return nullptr;
  Component* c = component.get();
  EngineInternals::AttachRaw(*this, std::move(component));
  if (!inWorld_) return c;
  Engine::Impl& impl = EngineInternals::Of(engine_);
  if (auto* b = dynamic_cast<Behaviour*>(c)) impl.behaviours.push_back(b);
  if (destroyed_) {
    // Joins its object's fate; never created.
    c->destroyed_ = true;
    if (finalized_) {
      c->finalized_ = true;
      impl.freePending = true;
    }
    return c;
  }
  EngineInternals::SyncComponent(impl, *c);
  return c;
}

}  // namespace engine
