#pragma once
// The inspector's model of the running game, without any drawing: what is selected, picking an
// object under the pointer, writing a reflected field or a transform, and reloading the scene
// from disk. The overlay (inspector_overlay.h) draws it and calls these on the user's edits;
// tests drive the same calls.
//
// Edits are made between frames, so they take effect in the next frame. They go straight into
// the objects: nothing is logged or traced for them, only what the game then does differently.
#include <cstddef>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/core/reflection.h"
#include "engine/scene/scene_object.h"

namespace engine {
class Engine;
}

namespace burglar {

class Inspector {
 public:
  explicit Inspector(engine::Engine& engine) : engine_(engine) {}

  engine::Engine& engine() const { return engine_; }
  engine::SceneObject* selected() const { return selected_.get(); }
  void Select(engine::SceneObject* object) { selected_ = object; }
  // The first object of that name, or at that "A/B/C" path, inactive ones included, depth first
  // from the top-level objects. False, and the selection kept, when there is none.
  bool Select(std::string_view nameOrPath);
  // Selects the nearest collider's object (triggers included, any layer) on the main camera's
  // ray through `screen` (engine screen pixels, origin bottom-left); picking the same spot
  // again selects the next collider along the ray (what stands behind, or a trigger volume's
  // content), and after the last the nearest again. Null, and nothing selected, when the ray
  // meets nothing or there is no main camera.
  engine::SceneObject* Pick(glm::vec2 screen);

  // Writes field `field` of `component` as the scene loader would set it. Returns "" when it
  // took, else what was wrong (no such field, a value of another kind, not editable).
  static std::string SetField(engine::Component& component, std::string_view field,
                              const engine::FieldValue& value);

  // Loads the running scene again from its file (the prefabs it includes too), after forgetting
  // every file the engine keeps once read (resource prefabs, models, sounds, controllers,
  // pictures), so what changed on disk shows; the save is not touched. On a content error the
  // running scene stays as it was and the error is kept for the overlay (and returned); "" when the
  // scene was reloaded. The selection follows to the object at the same path in the new scene, when
  // there is one.
  std::string Reload();
  const std::string& contentError() const { return contentError_; }

 private:
  engine::Engine& engine_;
  engine::Ref<engine::SceneObject> selected_;
  glm::vec2 lastPick_{-1.0f};
  std::size_t pickDepth_ = 0;  // which hit along the ray the last pick took
  std::string contentError_;
};

// The object of that name or path below `roots`, inactive ones included (see Inspector::Select).
engine::SceneObject* FindAnyObject(engine::Engine& engine, std::string_view nameOrPath);

}  // namespace burglar
