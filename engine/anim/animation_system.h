#pragma once
// The animation subsystem: steps every active AnimationController and ClipAnimation in the
// frame's animation phase and caches controller assets per engine.
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/anim/animation_controller_asset.h"
#include "engine/core/subsystem.h"

namespace engine {

class Engine;
class TypeRegistry;

class AnimationSystem final : public Subsystem {
 public:
  explicit AnimationSystem(Engine& engine) : engine_(engine) {}

  void UpdateAnimation(float dt) override;

  // Loads (once) a controller asset by its path from the content folder.
  ControllerAssetResult LoadController(const std::string& path);
  void ForgetFiles() override { controllers_.clear(); }

 private:
  Engine& engine_;
  std::map<std::string, ControllerAssetResult> controllers_;
};

// Registers AnimationController and ClipAnimation.
void RegisterAnimTypes(TypeRegistry& types);
// Adds the animation subsystem to `engine`.
AnimationSystem& AddAnimationSystem(Engine& engine);

}  // namespace engine
