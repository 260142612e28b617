// Deep copies of object trees through the reflection tables. The copy's working lists are kept
// by the engine between clones, and names and component lists come from the spares of freed
// objects, so a clone made over and over (a sound's player) reaches the heap only while those
// stores grow.
#include <algorithm>

#include "engine/core/engine_internals.h"

namespace engine {
namespace {

using EI = EngineInternals;

// Originals and their copies, sorted by original once the copy is made.
class TreeCloneMap final : public CloneMap {
 public:
  explicit TreeCloneMap(std::vector<std::pair<const Object*, Object*>>& pairs) : pairs_(pairs) {}
  void Add(const Object* original, Object* copy) { pairs_.emplace_back(original, copy); }
  void Seal() { std::sort(pairs_.begin(), pairs_.end()); }
  Object* Find(const Object* original) const override {
    if (!original) return nullptr;
    auto it = std::lower_bound(
        pairs_.begin(), pairs_.end(), original,
        [](const std::pair<const Object*, Object*>& p, const Object* o) { return p.first < o; });
    return it != pairs_.end() && it->first == original ? it->second : nullptr;
  }

 private:
  std::vector<std::pair<const Object*, Object*>>& pairs_;
};

struct Copier {
  Engine::Impl& impl;
  Diagnostics& diagnostics;
  Engine::Impl::CloneScratch& scratch;
  TreeCloneMap map{scratch.map};

  SceneObject* Copy(const SceneObject& src, SceneObject* parent, std::string_view suffix) {
    auto owned = std::make_unique<SceneObject>(impl.self, EI::SpareName(impl, src.name(), suffix));
    SceneObject* o = owned.get();
    scratch.tree.objects.push_back(std::move(owned));
    o->SetTag(src.tag());
    o->SetLayer(src.layer());
    o->SetStatic(src.isStatic());
    EI::SetActiveRaw(*o, src.activeSelf());
    Transform& t = o->transform();
    t.SetLocalPosition(src.transform().localPosition());
    t.SetLocalRotation(src.transform().localRotation());
    t.SetLocalScale(src.transform().localScale());
    if (parent) t.SetParent(&parent->transform(), false);
    map.Add(&src, o);

    EI::UseSpareComponentList(impl, *o);
    for (const auto& c : src.components()) {
      if (c->isDestroyed()) continue;
      const TypeInfo* info = impl.types.Of(*c);
      if (!info || !info->create) {
        diagnostics.Warn("Clone: a component of '" + src.path() +
                         "' has no registered type and is left out");
        continue;
      }
      std::unique_ptr<Component> copy = info->create();
      EI::SetEnabledRaw(*copy, EI::EnabledRaw(*c));
      for (const FieldInfo& f : info->fields) f.copy(*c, *copy);
      map.Add(c.get(), copy.get());
      scratch.components.emplace_back(copy.get(), info);
      EI::AttachRaw(*o, std::move(copy));
    }
    if (!src.transform().children().empty()) EI::UseSpareChildList(impl, *o);
    for (const Transform* child : src.transform().children())
      if (!child->object().isDestroyed()) Copy(child->object(), o, {});
    return o;
  }
};

}  // namespace

SceneObject& Engine::Clone(const SceneObject& original, SceneObject* parent) {
  Impl& m = *impl_;
  // Taken for this clone: a clone started by a hook of this one's finds the store empty.
  Impl::CloneScratch scratch = std::move(m.cloneScratch);
  Copier copier{m, *m.services.diagnostics, scratch};
  SceneObject* root = copier.Copy(original, nullptr, "(Clone)");
  copier.map.Seal();
  // References into the copied tree now point at the copies; the rest stay as they were.
  for (auto& [component, info] : scratch.components)
    for (const FieldInfo& f : info->fields) f.remap(*component, copier.map);

  scratch.tree.roots.assign(1, root);
  EI::AdoptTree(m, scratch.tree);
  scratch.tree.roots.clear();
  scratch.map.clear();
  scratch.components.clear();
  m.cloneScratch = std::move(scratch);
  if (parent && EI::InWorld(*parent) && !parent->isDestroyed())
    root->transform().SetParent(&parent->transform(), false);
  EI::SyncSubtree(m, *root);
  return *root;
}

}  // namespace engine
