/*
 * Turns a loaded model into scene objects and finds its nodes and clips again by name. The scene
 * reader fills the path and leaves loading to a deferred step; OnCreate then calls Build, which
 * walks the asset's roots through MakeNode. That recursion marks each node's object with a
 * ModelPart and gives each primitive a renderer, whose mesh name is made by ModelMeshName from
 * file, mesh and primitive. The file path ties these together: Build uses it to recognise nodes
 * already there, and FindNode to stay within this model.
 */
#include "engine/model/model.h"

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/model/model_system.h"
#include "engine/render/renderer.h"

namespace engine {

namespace {

// Depth-first search that enters just those children marked as parts of `file`. An object without
// the marker, or one already destroyed, hides whatever hangs below it.
SceneObject* FindNodeBelow(const SceneObject& at, const std::string& file, std::string_view name) {
  for (Transform* child : at.transform().children()) {
    SceneObject& o = child->object();
    if (o.isDestroyed()) continue;
    if (const ModelPart* n = o.GetComponent<ModelPart>(); n && n->file == file) {
      if (n->node == name) return &o;
      if (SceneObject* found = FindNodeBelow(o, file, name)) return found;
    }
  }
  return nullptr;
}

// `mesh` and `primitive` must be valid indices of `a`; MakeNode takes them from the asset itself.
// A primitive without a material (-1) keeps the renderer's own defaults.
void AddRenderer(SceneObject& o, const ModelAsset& a, const std::string& file, int mesh,
                 int primitive) {
  auto* r = o.AddComponent<MeshRenderer>();
  r->SetMesh(ModelMeshName(file, mesh, primitive));
  const ModelPrimitive& p =
      a.meshes[static_cast<std::size_t>(mesh)].primitives[static_cast<std::size_t>(primitive)];
  if (p.material >= 0) {
    const ModelMaterial& m = a.materials[static_cast<std::size_t>(p.material)];
    r->material().name = m.name;
    r->material().color = m.baseColor;
    // Image 3 of models/dog.glb becomes "models/dog.glb#image3", a name SplitModelMeshName refuses
    // because no number follows the '#'.
    if (m.image >= 0) r->material().texture = fmt::format("{}#image{}", file, m.image);
  }
}

// Builds the object for node `index`, then recurses into its children. The recursion ends because
// ReadNodes refuses a node with two parents and a loop of parents.
void MakeNode(const ModelAsset& a, const std::string& file, int index, SceneObject& parent,
              int layer) {
  const ModelNode& node = a.nodes[static_cast<std::size_t>(index)];
  SceneObject& o = parent.engine().CreateObject(node.name, &parent);
  o.SetLayer(layer);
  Transform& t = o.transform();
  t.SetLocalPosition(node.translation);
  t.SetLocalRotation(node.rotation);
  t.SetLocalScale(node.scale);
  auto* marker = o.AddComponent<ModelPart>();
  marker->file = file;
  marker->node = node.name;
  if (node.mesh >= 0) {
    const ModelMesh& mesh = a.meshes[static_cast<std::size_t>(node.mesh)];
    for (std::size_t p = 0; p < mesh.primitives.size(); ++p) {
      SceneObject* holder = &o;
      if (p > 0) {
        // The extra holder gets no ModelPart, so FindNode never returns it, and its local
        // transform is left alone so that it sits where the node does.
        holder = &parent.engine().CreateObject(fmt::format("{}.{}", node.name, p), &o);
        holder->SetLayer(layer);
      }
      AddRenderer(*holder, a, file, node.mesh, static_cast<int>(p));
    }
  }
  for (int child : node.children) MakeNode(a, file, child, o, layer);
}

}  // namespace

std::string ModelMeshName(std::string_view file, int mesh, int primitive) {
  return fmt::format("{}#{}.{}", file, mesh, primitive);
}

bool SplitModelMeshName(std::string_view name, std::string_view& file, int& mesh, int& primitive) {
  // The last '#' is the separator, so a path may hold one itself: "a#b.glb#2.0" splits into
  // "a#b.glb", 2 and 0.
  const std::size_t hash = name.rfind('#');
  if (hash == std::string_view::npos) return false;
  // `file` is a view into `name` and is set before the numbers are checked, so it may have changed
  // even when the result is false; `mesh` and `primitive` change only on success.
  file = name.substr(0, hash);
  if (!IsModelFileName(file)) return false;
  int m = 0, p = 0;
  char dot = 0;
  std::string rest(name.substr(hash + 1));
  int used = 0;
  // %n stores how many characters were read without counting towards the 3; comparing it with the
  // length refuses trailing text such as "2.0x".
  if (std::sscanf(rest.c_str(), "%d%c%d%n", &m, &dot, &p, &used) != 3 || dot != '.' ||
      used != static_cast<int>(rest.size()) || m < 0 || p < 0)
    return false;
  mesh = m;
  primitive = p;
  return true;
}

void FieldCodec<ModelFileRef>::Read(const FieldSource& s, ModelFileRef& v, LoadContext& ctx) {
  if (!s.isString()) return ctx.Error("expected the path of a model file (\"models/NAME.glb\")");
  v.path = s.asString();
  // Drops an asset read for an earlier path, so path and asset never disagree while the load is
  // pending.
  v.asset.reset();
  // Read once the field is final: a prefab's model that the including file overrides is never
  // read.
  ctx.Later([&v, &engine = ctx.engine()]() -> std::string {
    ModelResult r = LoadModel(engine, v.path);
    if (!r) return r.error;
    v.asset = std::move(r.model);
    return {};
  });
}

void Model::Reflect(TypeBuilder<Model>& t) {
  t.Field("file", &Model::file_).Field("clips", &Model::clipFiles_);
}

const ModelClip* Model::FindClip(std::string_view name) const {
  if (const ModelAsset* a = asset())
    if (const ModelClip* clip = a->FindClip(name)) return clip;
  for (const ModelFileRef& f : clipFiles_)
    if (f.asset)
      if (const ModelClip* clip = f.asset->FindClip(name)) return clip;
  return nullptr;
}

// Searches in the same order as FindClip; keep the two in step, or the file named here may not be
// the one the clip came from. The static empty string gives the returned reference something
// lasting to refer to.
const std::string& Model::ClipSource(std::string_view name) const {
  static const std::string kNone;
  if (const ModelAsset* a = asset(); a && a->FindClip(name)) return file_.path;
  for (const ModelFileRef& f : clipFiles_)
    if (f.asset && f.asset->FindClip(name)) return f.path;
  return kNone;
}

// The two belong together: the node tree comes from the asset, while mesh names and markers are
// made from the path.
void Model::SetModel(std::string path, std::shared_ptr<const ModelAsset> asset) {
  file_.path = std::move(path);
  file_.asset = std::move(asset);
}

SceneObject* Model::FindNode(std::string_view name) const {
  return FindNodeBelow(object(), file_.path, name);
}

void Model::OnCreate() {
  Build();
}

void Model::Build() {
  // Without an asset no objects are made, and that is not an error here.
  const ModelAsset* a = asset();
  if (!a) return;
  // Looking at direct children is enough, since MakeNode puts the model's roots right below this
  // object. One match counts as the whole model.
  for (Transform* child : transform().children())
    if (const ModelPart* n = child->object().GetComponent<ModelPart>(); n && n->file == file_.path)
      return;  // a copy of an object that already shows the model
  for (int root : a->roots) MakeNode(*a, file_.path, root, object(), object().layer());
}

}  // namespace engine
