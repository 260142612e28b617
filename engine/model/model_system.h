#pragma once
// The model subsystem: loads each model file once per engine and keeps it for every Model that
// names it. It has no work of its own in the frame.
#include <map>
#include <string>
#include <string_view>

#include "engine/core/subsystem.h"
#include "engine/model/model_asset.h"

namespace engine {

class Engine;
class TypeRegistry;

class ModelSystem final : public Subsystem {
 public:
  explicit ModelSystem(Engine& engine) : engine_(engine) {}

  // The model at `path` from the content folder ("models/dog.glb"), loaded on first use; a
  // failure is kept too, so a bad file is read once.
  const ModelResult& Load(std::string_view path);
  void ForgetFiles() override { models_.clear(); }

 private:
  Engine& engine_;
  std::map<std::string, ModelResult, std::less<>> models_;
};

// Loads `path` through the engine's model subsystem, or straight from the file when the
// engine has none. Names that are not a model file inside the content folder give an error.
ModelResult LoadModel(Engine& engine, std::string_view path);

// Registers Model and ModelPart.
void RegisterModelTypes(TypeRegistry& types);
ModelSystem& AddModelSystem(Engine& engine);

}  // namespace engine
