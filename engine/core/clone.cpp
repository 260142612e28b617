// Deep copies of object trees through the reflection tables.
#include <unordered_map>

#include "engine/core/engine_internals.h"

namespace engine {
namespace {

using EI = EngineInternals;

class TreeCloneMap final : public CloneMap {
 public:
  Object* Find(const Object* original) const override {
    if (!original) return nullptr;
    auto it = map.find(original);
    return it == map.end() ? nullptr : it->second;
  }
  std::unordered_map<const Object*, Object*> map;
};

struct Copier {
  Engine& engine;
  const TypeRegistry& types;
  Diagnostics& diagnostics;
  ObjectTree tree;
  TreeCloneMap map;
  std::vector<std::pair<Component*, const TypeInfo*>> components;

  SceneObject* Copy(const SceneObject& src, SceneObject* parent) {
    auto owned = std::make_unique<SceneObject>(engine, src.name());
    SceneObject* o = owned.get();
    tree.objects.push_back(std::move(owned));
    o->SetTag(src.tag());
    o->SetLayer(src.layer());
    o->SetStatic(src.isStatic());
    EI::SetActiveRaw(*o, src.activeSelf());
    Transform& t = o->transform();
    t.SetLocalPosition(src.transform().localPosition());
    t.SetLocalRotation(src.transform().localRotation());
    t.SetLocalScale(src.transform().localScale());
    if (parent) t.SetParent(&parent->transform(), false);
    map.map[&src] = o;

    for (const auto& c : src.components()) {
      if (c->isDestroyed()) continue;
      const TypeInfo* info = types.Of(*c);
      if (!info || !info->create) {
        diagnostics.Warn("Clone: a component of '" + src.path() +
                         "' has no registered type and is left out");
        continue;
      }
      std::unique_ptr<Component> copy = info->create();
      EI::SetEnabledRaw(*copy, EI::EnabledRaw(*c));
      for (const FieldInfo& f : info->fields) f.copy(*c, *copy);
      map.map[c.get()] = copy.get();
      components.emplace_back(copy.get(), info);
      EI::AttachRaw(*o, std::move(copy));
    }
    for (const Transform* child : src.transform().children())
      if (!child->object().isDestroyed()) Copy(child->object(), o);
    return o;
  }
};

}  // namespace

SceneObject& Engine::Clone(const SceneObject& original, SceneObject* parent) {
  Impl& m = *impl_;
  Copier copier{*this, m.types, *m.services.diagnostics, {}, {}, {}};
  SceneObject* root = copier.Copy(original, nullptr);
  root->SetName(original.name() + "(Clone)");
  // References into the copied tree now point at the copies; the rest stay as they were.
  for (auto& [component, info] : copier.components)
    for (const FieldInfo& f : info->fields) f.remap(*component, copier.map);

  copier.tree.roots = {root};
  EI::AdoptTree(m, copier.tree);
  if (parent && EI::InWorld(*parent) && !parent->isDestroyed())
    root->transform().SetParent(&parent->transform(), false);
  EI::SyncSubtree(m, *root);
  return *root;
}

}  // namespace engine
