#pragma once
// Model: shows a glTF model (see model_asset.h) as scene objects below its own object.
//
// In a scene or prefab file:
//   {"type": "Model", "file": "models/dog.glb", "clips": ["models/dog_tricks.glb"]}
// The file is a path from the content folder; one that is missing or does not load fails the
// scene load with the file's own problem. `clips` (optional) names more model files whose
// animations this model offers as well, after its own (clips shared by several models; only
// their animations are used, and they move this model's nodes by name).
//
// When the Model is created, each node of the model becomes a child object (named as the node,
// in the node tree's shape, at the node's rest pose) and each mesh a MeshRenderer on its node's
// object with the material's base colour (a second primitive of a mesh goes on a child named
// "<node>.1", and so on). The objects carry no colliders, so a model never changes what the
// rules see; they take the layer of the Model's object. A copy of an object that already shows
// its model (Clone) keeps the copied nodes instead of adding a second set.
//
// Animation controllers on the Model's object or above it play the model's clips by name (see
// model_pose.h).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/model_asset.h"
#include "engine/scene/scene_object.h"

namespace engine {

// The MeshRenderer mesh name of primitive `primitive` of mesh `mesh` of a model file:
// "models/dog.glb#2.0". SplitModelMeshName reads it back (false for any other name).
std::string ModelMeshName(std::string_view file, int mesh, int primitive);
bool SplitModelMeshName(std::string_view name, std::string_view& file, int& mesh, int& primitive);

// The `file` field of a Model: the path and, once read, the loaded model.
struct ModelFileRef {
  std::string path;
  std::shared_ptr<const ModelAsset> asset;
};

template <>
struct FieldCodec<ModelFileRef> {
  static void Read(const FieldSource& s, ModelFileRef& v, LoadContext& ctx);
  static void Remap(ModelFileRef&, const CloneMap&) {}
};

class Model final : public Component {
 public:
  static void Reflect(TypeBuilder<Model>& t);

  const std::string& file() const { return file_.path; }
  const ModelAsset* asset() const { return file_.asset.get(); }
  std::shared_ptr<const ModelAsset> sharedAsset() const { return file_.asset; }
  // Shows `asset` (loaded from `path`) instead; set before the object is created.
  void SetModel(std::string path, std::shared_ptr<const ModelAsset> asset);

  // The object of the model's node `name`, null when it is not there (any more).
  SceneObject* FindNode(std::string_view name) const;
  // The clip of that name: the model's own, else the first of the `clips` files that has it.
  const ModelClip* FindClip(std::string_view name) const;
  // The file the clip of that name comes from ("" when none has it).
  const std::string& ClipSource(std::string_view name) const;

 protected:
  void OnCreate() override;

 private:
  void Build();
  ModelFileRef file_;
  std::vector<ModelFileRef> clipFiles_;
};

// Marks an object made for a node of a model, so that copies are recognised.
class ModelPart final : public Component {
 public:
  static void Reflect(TypeBuilder<ModelPart>& t) {
    t.Field("file", &ModelPart::file).Field("node", &ModelPart::node);
  }
  std::string file;  // the model's path
  std::string node;  // the node's name
};

}  // namespace engine
