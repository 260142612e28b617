/*
 * Turns the JSON text of a scene or prefab into SceneObjects with their components, placed in the
 * caller's ObjectTree. The walk is recursive: an object is made first, then gets its attributes,
 * its components and its children, while object references and late steps are queued and run once
 * the whole text has been read. A prefab instance is read by the same walk, with the current file,
 * object path and scope switched and then put back. The readers share one failure state: the first
 * problem is kept with its place, each level returns early once it is set, and the tree is emptied
 * at the end.
 */
#include "engine/core/scene_loader.h"

#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/core/content_path.h"
#include "engine/core/floor_plan.h"
#include "engine/core/json_document.h"
#include "engine/core/json_field.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// Bounds the recursion of the walk. The top level is depth 0 and only a depth above 64 is refused,
// so 65 levels pass. A prefab's root is read at the depth of the instance that names it and adds
// no level of its own.
constexpr int kMaxObjectDepth = 64;  // objects inside objects, prefab instances included
// Counted over the whole output tree, prefab contents included, because a few small prefabs that
// instance each other several times multiply quickly.
constexpr std::size_t kMaxObjects = 200000;

// A snapshot of the reading position, copied into each fixup because the loader has moved on by
// the time the fixup can fail. The pointers refer to JSON that the loader keeps alive until the
// load ends.
struct Where {
  std::string file;
  std::string objectPath;
  std::string field;
  const Json* value = nullptr;     // the value the problem is about
  std::string key;                 // a member of `value` that is missing or not wanted
  const Json* madeFrom = nullptr;  // for a value the loader made (a floor plan's objects): the
                                   // file's object it was made from
};

// The members of an object the loader reads, found in one pass over the object.
struct Members {
  const Json* name = nullptr;
  const Json* tag = nullptr;
  const Json* layer = nullptr;
  const Json* active = nullptr;
  const Json* isStatic = nullptr;
  const Json* transform = nullptr;
  const Json* components = nullptr;
  const Json* children = nullptr;
  const Json* prefab = nullptr;
  const Json* floorPlan = nullptr;
  const Json* overrides = nullptr;
};

// The result points into `j` and is all null when `j` is not an object. Keys it does not know are
// passed over here; OnlyKeys is what refuses them.
Members MembersOf(const Json& j) {
  Members m;
  if (!j.is_object()) return m;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string_view key = it.key();
    const Json* v = &*it;
    if (key == "name")
      m.name = v;
    else if (key == "transform")
      m.transform = v;
    else if (key == "components")
      m.components = v;
    else if (key == "static")
      m.isStatic = v;
    else if (key == "children")
      m.children = v;
    else if (key == "tag")
      m.tag = v;
    else if (key == "layer")
      m.layer = v;
    else if (key == "active")
      m.active = v;
    else if (key == "prefab")
      m.prefab = v;
    else if (key == "overrides")
      m.overrides = v;
    else if (key == "floorPlan")
      m.floorPlan = v;
  }
  return m;
}

// Good for one load only: the failure flag, scopes and fixups are not reset between runs.
class Loader final : public LoadContext {
 public:
  Loader(Engine& engine, ObjectTree& out)
      : engine_(engine),
        types_(engine.types()),
        out_(out),
        contentDir_(engine.config().contentDir) {}

  // Scope 0, the top level of the file, must be pushed before anything is read, since scope_
  // starts at 0 and is used as an index. Fixups wait for the complete tree so that a reference may
  // name an object written further down. Exceptions become an ordinary failure at the current
  // position.
  LoadResult Run(std::string_view text, const std::string& label) {
    try {
      file_ = label;
      scopes_.push_back(Scope{});
      std::shared_ptr<const JsonDocument> doc = Parse(std::string(text), label);
      if (!failed_) ReadTopLevel(doc->root());
      if (!failed_) RunFixups();
    } catch (const std::exception& e) {
      Fail(Here(), std::string("could not be read: ") + e.what());
    }
    // The caller gets a whole tree or an empty one. The roots are plain pointers to objects owned
    // by `objects`, so both lists are cleared.
    if (failed_) {
      out_.roots.clear();
      out_.objects.clear();
      return LoadResult::Fail(error_);
    }
    return LoadResult::Ok();
  }

  // LoadContext
  void Error(std::string message) override { Fail(Here(), std::move(message)); }
  // A null source leaves the value at the whole field, so the message still has a place.
  void ErrorAt(const FieldSource& value, std::string key, std::string message) override {
    Where w = Here();
    if (value.raw()) w.value = &JsonOf(value);
    w.key = std::move(key);
    Fail(std::move(w), std::move(message));
  }
  void ResolveObject(std::string path,
                     std::function<std::string(SceneObject& target)> assign) override {
    // Serial 0 means no component field is being read, and such a request cannot be replaced
    // later. All requests of one field read share its serial, so an array of three references
    // keeps all three fixups.
    if (serial_ != 0) latestSerial_[fieldKey_] = serial_;
    fixups_.push_back(
        Fixup{scope_, std::move(path), std::move(assign), {}, Here(), fieldKey_, serial_});
  }
  void Later(std::function<std::string()> step) override {
    if (serial_ != 0) latestSerial_[fieldKey_] = serial_;
    fixups_.push_back(Fixup{scope_, {}, {}, std::move(step), Here(), fieldKey_, serial_});
  }
  Engine& engine() override { return engine_; }

 private:
  // Where object paths are resolved: the top level of the file, or inside one prefab instance
  // whose root is named `rootName` in the prefab file.
  struct Scope {
    // False only for the top level of the file, where paths are looked up among all the roots.
    bool instance = false;
    SceneObject* root = nullptr;  // set when the instance's root object is made
    std::string rootName;
  };
  // Holds one of two jobs: `path` with `assign`, or `later` alone.
  struct Fixup {
    // An index and not a pointer, because scopes_ grows during the walk and moves its elements.
    int scope;
    std::string path;
    std::function<std::string(SceneObject&)> assign;
    std::function<std::string()> later;  // a step with no object to find, when set
    Where where;
    // The component and the FieldInfo of the field that asked; together they identify one field of
    // one component.
    std::pair<const void*, const void*> fieldKey;
    uint64_t serial;
  };

  Where Here() const { return Where{file_, objectPath_, field_, fieldValue_, "", madeFrom_}; }

  void Fail(Where where, std::string message, const JsonPlace* place = nullptr) {
    // Only the first problem is told, so readers may report again while they unwind without hiding
    // the cause.
    if (failed_) return;
    failed_ = true;
    error_ = LoadError{std::move(where.file), std::move(where.objectPath), std::move(where.field),
                       std::move(message)};
    JsonPlace found;
    if (!place) {
      // The file name has been moved out of `where` by now, so the lookup goes through error_.
      auto doc = documents_.find(error_.file);
      if (doc != documents_.end()) {
        if (where.value) found = doc->second->PlaceOf(*where.value, where.key);
        // A value made from a floor plan is not part of the file's own document. When no place is
        // found for it, the "floorPlan" member it came from is told instead.
        if (found.path.empty() && found.line == 0 && where.madeFrom)
          found = doc->second->PlaceOf(*where.madeFrom, "floorPlan");
      }
      place = &found;
    }
    error_.line = place->line;
    error_.column = place->column;
    error_.jsonPath = place->path;
  }
  // A problem with `value` (or with its member `key`) while reading `field`.
  void FailAt(const Json& value, std::string_view key, const std::string& field,
              std::string message) {
    Where w = Here();
    w.field = field;
    w.value = &value;
    w.key = std::string(key);
    Fail(std::move(w), std::move(message));
  }

  // Documents are kept in the engine between loads, by label. One is reused only when its text
  // equals the new text exactly, so an edited file is parsed again.
  std::shared_ptr<const JsonDocument> Parse(std::string text, const std::string& label) {
    auto& kept = EngineInternals::Of(engine_).documents;
    auto it = kept.find(label);
    std::shared_ptr<const JsonDocument> doc;
    if (it != kept.end() && it->second->text() == text) {
      doc = it->second;
    } else {
      doc = std::make_shared<const JsonDocument>(JsonDocument::Parse(std::move(text), label));
      // A text that does not parse also drops the document kept under its label, so the engine
      // holds only documents that parsed.
      if (doc->ok())
        kept[label] = doc;
      else if (it != kept.end())
        kept.erase(it);
    }
    documents_[label] = doc;
    if (const auto& e = doc->error())
      Fail(Where{label, "", "", nullptr, "", nullptr}, e->message, &e->place);
    return doc;
  }

  // Accepts three shapes: a list of objects, {"objects": [...]} with no other key, or one bare
  // object, the form a prefab file has.
  void ReadTopLevel(const Json& doc) {
    const Json* list = nullptr;
    if (doc.is_array()) {
      list = &doc;
    } else if (doc.is_object() && doc.contains("objects")) {
      if (doc.size() != 1) return FailAt(doc, "", "", "a scene file holds only \"objects\"");
      list = &doc["objects"];
      if (!list->is_array()) return FailAt(*list, "", "objects", "expected an array");
    } else if (doc.is_object()) {
      if (SceneObject* o = ReadAny(doc, nullptr, 0)) out_.roots.push_back(o);
      return;
    } else {
      return FailAt(doc, "", "", "expected a list of objects or one object");
    }
    for (const Json& j : *list) {
      SceneObject* o = ReadAny(j, nullptr, 0);
      if (failed_) return;
      // Roots are added in file order, which decides the winner when Resolve meets two roots of
      // the same name.
      out_.roots.push_back(o);
    }
  }

  SceneObject* ReadAny(const Json& j, SceneObject* parent, int depth) {
    // Until the object has a name, its problems are told at the parent.
    objectPath_ = parent ? PathOf(*parent) : "";
    field_.clear();
    fieldValue_ = nullptr;
    if (!j.is_object()) return FailAt(j, "", "", "expected an object"), nullptr;
    if (depth > kMaxObjectDepth)
      return FailAt(j, "", "", "objects nested deeper than " + std::to_string(kMaxObjectDepth)),
             nullptr;
    if (out_.objects.size() >= kMaxObjects) return FailAt(j, "", "", "too many objects"), nullptr;
    const Members m = MembersOf(j);
    // "floorPlan" is tested first, but an object that also has "prefab" does not slip through:
    // ReadFloorPlan refuses every other key.
    if (m.floorPlan) return ReadFloorPlan(j, parent, depth);
    return m.prefab ? ReadInstance(j, parent, depth) : ReadObject(j, m, parent, depth);
  }

  // {"floorPlan": {...}} stands for the ordinary objects it expands to (floor_plan.h).
  SceneObject* ReadFloorPlan(const Json& j, SceneObject* parent, int depth) {
    static constexpr std::string_view kKeys[] = {"floorPlan"};
    if (!OnlyKeys(j, kKeys)) return nullptr;
    FloorPlanResult plan = ExpandFloorPlan(j["floorPlan"]);
    if (!plan.ok()) {
      FailAt(plan.value ? *plan.value : j, plan.value ? plan.key : "floorPlan",
             plan.field.empty() ? "floorPlan" : "floorPlan." + plan.field, plan.error);
      return nullptr;
    }
    // The expansion has to outlive this call, as fixups keep pointers into it. A deque leaves its
    // elements in place when another plan is pushed while this one is being read.
    expanded_.push_back(std::move(plan.object));
    // The objects it made are told at the plan.
    const Json* saved = madeFrom_;
    madeFrom_ = &j;
    SceneObject* group = ReadObject(expanded_.back(), MembersOf(expanded_.back()), parent, depth);
    madeFrom_ = saved;
    return group;
  }

  // The tree owns the new object from here on, even if a later step fails; Run then clears it with
  // the rest.
  SceneObject* NewObject(const Json& j, const Json* nameValue, SceneObject* parent) {
    if (!nameValue || !nameValue->is_string())
      return FailAt(nameValue ? *nameValue : j, nameValue ? "" : "name", "name",
                    "expected a string"),
             nullptr;
    std::string name = nameValue->get<std::string>();
    // '/' separates names in object paths, so a name that held one could not be found by path.
    if (name.empty() || name.find('/') != std::string::npos)
      return FailAt(*nameValue, "", "name", "a name is not empty and holds no '/'"), nullptr;
    auto owned = std::make_unique<SceneObject>(engine_, std::move(name));
    SceneObject* o = owned.get();
    out_.objects.push_back(std::move(owned));
    if (parent) o->transform().SetParent(&parent->transform(), false);
    Scope& scope = scopes_[scope_];
    // The first object made in an instance scope is its root. It must be set before PathOf below,
    // which then starts the path at the prefab root.
    if (scope.instance && !scope.root) scope.root = o;
    objectPath_ = PathOf(*o);
    return o;
  }

  SceneObject* ReadObject(const Json& j, const Members& m, SceneObject* parent, int depth) {
    static constexpr std::string_view kKeys[] = {"name",   "tag",       "layer",      "active",
                                                 "static", "transform", "components", "children"};
    // Made before the keys are checked, so that a message about an unknown key names this object.
    SceneObject* o = NewObject(j, m.name, parent);
    if (!o) return nullptr;
    if (!OnlyKeys(j, kKeys)) return nullptr;
    ReadAttributes(*o, m);
    if (failed_) return nullptr;
    if (const Json* list = m.components) {
      if (!list->is_array()) return FailAt(*list, "", "components", "expected an array"), nullptr;
      for (const Json& c : *list) {
        ReadComponent(*o, c);
        if (failed_) return nullptr;
      }
    }
    ReadChildren(*o, m.children, depth);
    return failed_ ? nullptr : o;
  }

  SceneObject* ReadInstance(const Json& j, SceneObject* parent, int depth) {
    static constexpr std::string_view kKeys[] = {
        "prefab", "name", "tag", "layer", "active", "static", "transform", "overrides", "children"};
    if (!OnlyKeys(j, kKeys)) return nullptr;
    const Json& ref = j["prefab"];
    if (!ref.is_string())
      return FailAt(ref, "", "prefab", "expected a prefab path string"), nullptr;
    const std::string prefab = ref.get<std::string>();
    const auto file = engine_.ResolveResource(prefab, ".json", ResourceFolder::Content);
    if (!file) return FailAt(ref, "", "prefab", "no prefab '" + prefab + "'"), nullptr;
    // The label is relative to the content folder and stands for the file in messages, in the
    // caches and in the check for inclusion loops.
    const std::string prefabLabel = file->lexically_relative(contentDir_).generic_string();
    // The stack holds only the prefabs being read right now. A that includes B that includes A is
    // refused, while the same prefab used twice side by side is not.
    for (const std::string& open : prefabStack_)
      if (open == prefabLabel)
        return FailAt(ref, "", "prefab", "prefab '" + prefab + "' includes itself"), nullptr;

    std::shared_ptr<const JsonDocument> prefabDoc = LoadPrefabJson(*file, prefabLabel);
    if (failed_) return nullptr;
    const Json* doc = &prefabDoc->root();
    if (!doc->is_object() || doc->contains("objects"))
      return Fail(Where{prefabLabel, "", "", doc, "", nullptr}, "a prefab file holds one object"),
             nullptr;

    // Build the prefab's objects in its own file and scope.
    const Where saved = Here();
    const int savedScope = scope_;
    // Problems inside the prefab have a place in the prefab's own file, so they must not fall back
    // to a floor plan of the including file.
    madeFrom_ = nullptr;
    prefabStack_.push_back(prefabLabel);
    file_ = prefabLabel;
    const std::string rootName = doc->contains("name") && (*doc)["name"].is_string()
                                     ? (*doc)["name"].get<std::string>()
                                     : std::string();
    scopes_.push_back(Scope{true, nullptr, rootName});
    scope_ = static_cast<int>(scopes_.size()) - 1;
    // Reading may push further scopes and move the elements of scopes_, so this scope is reached
    // by index afterwards.
    const int mine = scope_;
    SceneObject* root = ReadAny(*doc, parent, depth);
    if (root && !scopes_[mine].root) {  // the prefab's root is itself a prefab instance
      // The objects of such a prefab were made in the inner instance's scope, which left this one
      // without a root. The root's final name is used, since the file may give none and take the
      // inner prefab's.
      scopes_[mine].root = root;
      scopes_[mine].rootName = root->name();
    }
    // Put back even after a failure; the error has already copied what it needs.
    prefabStack_.pop_back();
    file_ = saved.file;
    objectPath_ = saved.objectPath;
    field_ = saved.field;
    fieldValue_ = saved.value;
    madeFrom_ = saved.madeFrom;
    scope_ = savedScope;
    if (failed_ || !root) return nullptr;

    // The instance's own settings, in the including file.
    if (auto it = j.find("name"); it != j.end()) {
      if (!it->is_string() || it->get<std::string>().empty() ||
          it->get<std::string>().find('/') != std::string::npos)
        return FailAt(*it, "", "name", "a name is not empty and holds no '/'"), nullptr;
      // The scope keeps the name from the prefab file. If root "Door" is placed as "FrontDoor",
      // the prefab's own references still say "Door/Hinge", while the including file says
      // "FrontDoor/Hinge".
      root->SetName(it->get<std::string>());
    }
    objectPath_ = PathOf(*root);
    ReadAttributes(*root, MembersOf(j));
    if (failed_) return nullptr;
    if (auto it = j.find("overrides"); it != j.end()) {
      // Applied after the instance's own settings, so an override of the root itself wins over
      // them.
      ApplyOverrides(*root, *it, prefab);
      if (failed_) return nullptr;
    }
    objectPath_ = PathOf(*root);
    // Read last, so overrides reach only what the prefab brought, not the children added here.
    ReadChildren(*root, json_read::Find(j, "children"), depth);
    return failed_ ? nullptr : root;
  }

  // A prefab placed many times is read from disk once per load. The result is not null even on
  // failure, so callers test failed_ instead.
  std::shared_ptr<const JsonDocument> LoadPrefabJson(const std::filesystem::path& file,
                                                     const std::string& label) {
    if (auto it = prefabJson_.find(label); it != prefabJson_.end()) return it->second;
    std::string text;
    if (!ReadTextFile(file, text)) {
      Fail(Where{label, "", "", nullptr, "", nullptr}, "cannot read the file");
      return std::make_shared<JsonDocument>(JsonDocument::Parse("", label));
    }
    std::shared_ptr<const JsonDocument> doc = Parse(std::move(text), label);
    if (!failed_) prefabJson_[label] = doc;
    return doc;
  }

  // `list`: the object's "children" member, or null when it has none.
  void ReadChildren(SceneObject& o, const Json* list, int depth) {
    if (!list) return;
    if (!list->is_array()) return FailAt(*list, "", "children", "expected an array");
    for (const Json& c : *list) {
      ReadAny(c, &o, depth + 1);
      if (failed_) return;
    }
  }

  // Stops at the first key outside `keys` and returns false with the failure already recorded. `j`
  // must be an object.
  template <std::size_t N>
  bool OnlyKeys(const Json& j, const std::string_view (&keys)[N]) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string_view key = it.key();
      bool known = false;
      for (const std::string_view k : keys) known = known || key == k;
      if (!known) {
        FailAt(j, it.key(), it.key(), "unknown key");
        return false;
      }
    }
    return true;
  }

  // tag, layer, active, static, transform: on objects, instances and overrides.
  void ReadAttributes(SceneObject& o, const Members& m) {
    // An absent member leaves the object as it is. This lets an override that sets only "tag" keep
    // the layer and the other settings of the prefab.
    if (const Json* v = m.tag) {
      if (!v->is_string()) return FailAt(*v, "", "tag", "expected a string");
      o.SetTag(v->get<std::string>());
    }
    if (const Json* v = m.layer) {
      // The range is tested on the 64-bit value, before it is narrowed to int. 3.0 is refused, as
      // JSON written with a fraction is not an integer here.
      if (!v->is_number_integer() || v->get<int64_t>() < 0 || v->get<int64_t>() > 31)
        return FailAt(*v, "", "layer", "expected an integer 0..31");
      o.SetLayer(static_cast<int>(v->get<int64_t>()));
    }
    if (const Json* v = m.active) {
      if (!v->is_boolean()) return FailAt(*v, "", "active", "expected true or false");
      EngineInternals::SetActiveRaw(o, v->get<bool>());
    }
    if (const Json* v = m.isStatic) {
      if (!v->is_boolean()) return FailAt(*v, "", "static", "expected true or false");
      o.SetStatic(v->get<bool>());
    }
    if (const Json* v = m.transform) ReadTransform(o.transform(), *v);
  }

  // Sets only the keys that are present: an instance with just "position" keeps the rotation and
  // scale of its prefab.
  void ReadTransform(Transform& t, const Json& j) {
    if (!j.is_object()) return FailAt(j, "", "transform", "expected an object");
    for (auto it = j.begin(); it != j.end(); ++it) {
      field_.assign("transform.").append(it.key());
      fieldValue_ = &*it;
      glm::vec3 v;
      if (it.key() == "position") {
        v = t.localPosition();
        FieldCodec<glm::vec3>::Read(FieldSource(&*it), v, *this);
        t.SetLocalPosition(v);
      } else if (it.key() == "rotation") {
        v = glm::vec3(0.0f);
        FieldCodec<glm::vec3>::Read(FieldSource(&*it), v, *this);
        t.SetLocalEulerAngles(v);
      } else if (it.key() == "scale") {
        v = t.localScale();
        FieldCodec<glm::vec3>::Read(FieldSource(&*it), v, *this);
        t.SetLocalScale(v);
      } else {
        FailAt(j, it.key(), field_, "unknown key");
      }
      if (failed_) return;
    }
    // Otherwise a later problem of this object would be told at the last transform key.
    field_.clear();
    fieldValue_ = nullptr;
  }

  void ReadComponent(SceneObject& o, const Json& j) {
    if (!j.is_object()) return FailAt(j, "", "components", "expected an object with a \"type\"");
    auto type = j.find("type");
    if (type == j.end() || !type->is_string())
      return FailAt(type == j.end() ? j : *type, type == j.end() ? "type" : "", "components",
                    "a component needs a \"type\" string");
    const std::string typeName = type->get<std::string>();
    const TypeInfo* info = types_.Find(typeName);
    if (!info || !info->create)
      return FailAt(*type, "", "", "unknown component type '" + typeName + "'");
    std::unique_ptr<Component> c = info->create();
    // Taken before the pointer is moved into the object; the component itself stays where it is.
    Component& ref = *c;
    EngineInternals::AttachRaw(o, std::move(c));
    ReadFields(ref, *info, j);
  }

  // Serves both the first read of a component and its overrides. nlohmann::json keeps members
  // sorted by key, so fields are read in name order and not in the order of the file.
  void ReadFields(Component& c, const TypeInfo& info, const Json& j) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& key = it.key();
      if (key == "type") continue;
      field_.assign(info.name).append(".").append(key);
      fieldValue_ = &*it;
      // Handled here for every component type, before the declared fields are searched.
      if (key == "isEnabled") {
        if (!it->is_boolean()) return Error("expected true or false");
        EngineInternals::SetEnabledRaw(c, it->get<bool>());
        continue;
      }
      const FieldInfo* f = info.FindField(key);
      if (!f) return FailAt(j, key, field_, "unknown field");
      fieldKey_ = {&c, f};
      // Counts from 1, as 0 means no field is being read. Say a prefab's field is read as serial 7
      // and asks for "Door/Hinge", then an override reads it as 12: the latest serial becomes 12
      // and fixup 7 is skipped. That holds even when the override is null and asks for nothing.
      serial_ = ++serialCounter_;
      // Only fields whose reads asked for an object by path or for a later step are followed
      // (ResolveObject, Later).
      if (auto known = latestSerial_.find(fieldKey_); known != latestSerial_.end())
        known->second = serial_;
      f->read(c, FieldSource(&*it), *this);
      fieldKey_ = {};
      serial_ = 0;
      if (failed_) return;
    }
    field_.clear();
    fieldValue_ = nullptr;
  }

  // Runs after the including file's scope is back, so an object path in an overridden field is
  // looked up in the including file and not in the prefab.
  void ApplyOverrides(SceneObject& root, const Json& overrides, const std::string& prefab) {
    if (!overrides.is_object()) return FailAt(overrides, "", "overrides", "expected an object");
    static constexpr std::string_view kKeys[] = {"active", "tag",       "layer",
                                                 "static", "transform", "components"};
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
      const std::string& path = it.key();
      SceneObject* target = &root;
      // Override paths start below the root and leave out its name, unlike reference paths. An
      // empty path or "." means the root.
      if (!path.empty() && path != ".") {
        Transform* t = root.transform().Find(path);
        if (!t) {
          objectPath_ = PathOf(root);
          return FailAt(overrides, path, "overrides",
                        "'" + path + "' names no object in prefab '" + prefab + "'");
        }
        target = &t->object();
      }
      objectPath_ = PathOf(*target);
      const Json& o = *it;
      if (!o.is_object()) return FailAt(o, "", "overrides", "expected an object");
      // "name" and "children" are refused here: an override changes settings and fields but cannot
      // rename or add objects.
      if (!OnlyKeys(o, kKeys)) return;
      ReadAttributes(*target, MembersOf(o));
      if (failed_) return;
      auto comps = o.find("components");
      if (comps == o.end()) continue;
      if (!comps->is_object())
        return FailAt(*comps, "", "components", "expected {\"Type\": {fields}}");
      for (auto c = comps->begin(); c != comps->end(); ++c) {
        const TypeInfo* info = types_.Find(c.key());
        if (!info) return FailAt(*comps, c.key(), "", "unknown component type '" + c.key() + "'");
        Component* found = nullptr;
        // Takes the first component whose dynamic type is exactly this one; a component of a
        // derived type does not match.
        for (const auto& comp : target->components())
          if (types_.Of(*comp) == info) {
            found = comp.get();
            break;
          }
        if (!found)
          return FailAt(*comps, c.key(), c.key(), "the object has no component '" + c.key() + "'");
        if (!c->is_object()) return FailAt(*c, "", c.key(), "expected an object of fields");
        ReadFields(*found, *info, *c);
        if (failed_) return;
      }
    }
  }

  // The path shown in messages: from the file's top level, or from the prefab root (under its
  // own name) for objects of a prefab instance.
  std::string PathOf(const SceneObject& o) const {
    const Scope& s = scopes_[scope_];
    // The top-level scope has no root, so its objects show their full path.
    if (!s.root) return o.path();
    std::vector<const SceneObject*> chain;
    for (const SceneObject* at = &o; at;
         at = at->transform().parent() ? &at->transform().parent()->object() : nullptr) {
      chain.push_back(at);
      if (at == s.root) break;
    }
    // Reached the top without meeting the scope's root, so the object lies outside the instance
    // and a path from the prefab would be wrong.
    if (chain.back() != s.root) return o.path();
    std::string out = s.rootName;
    for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) out += "/" + (*it)->name();
    return out;
  }

  // Splits off the first name: "Canvas/Panel/Label" looks for "Canvas", then for "Panel/Label"
  // below it. An empty path and one that ends right after the first slash, such as "Canvas/", find
  // nothing.
  SceneObject* Resolve(const Scope& scope, std::string_view path) const {
    if (path.empty()) return nullptr;
    const auto slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    const std::string_view rest =
        slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (slash != std::string_view::npos && rest.empty()) return nullptr;
    if (scope.root) {
      if (first != scope.rootName) return nullptr;
      return rest.empty() ? scope.root : Below(*scope.root, rest);
    }
    // Root names may repeat. A root that lacks the rest of the path is passed over and the next
    // one of that name is tried.
    for (SceneObject* top : out_.roots) {
      if (top->name() != first) continue;
      if (rest.empty()) return top;
      if (SceneObject* found = Below(*top, rest)) return found;
    }
    return nullptr;
  }

  static SceneObject* Below(SceneObject& from, std::string_view path) {
    Transform* t = from.transform().Find(path);
    return t ? &t->object() : nullptr;
  }

  void RunFixups() {
    // Runs in the order of asking, so a late step finds the references queued before it already
    // assigned.
    for (std::size_t i = 0; i < fixups_.size() && !failed_; ++i) {
      Fixup& f = fixups_[i];
      // A field read again (an override) drops what its earlier read asked for.
      if (f.serial != 0 && latestSerial_.at(f.fieldKey) != f.serial) continue;
      if (f.later) {
        if (std::string err = f.later(); !err.empty()) Fail(f.where, std::move(err));
        continue;
      }
      // Uses the scope in which the path was read, so a prefab's path stays inside its own
      // instance.
      SceneObject* target = Resolve(scopes_[f.scope], f.path);
      if (!target) {
        Fail(f.where, "no object at path '" + f.path + "'");
        return;
      }
      std::string err = f.assign(*target);
      if (!err.empty()) Fail(f.where, std::move(err));
    }
  }

  Engine& engine_;
  const TypeRegistry& types_;
  ObjectTree& out_;
  std::filesystem::path contentDir_;

  bool failed_ = false;
  LoadError error_;
  std::string file_, objectPath_, field_;

  // Entries stay after an instance is finished, because fixups refer to them by index until the
  // end.
  std::vector<Scope> scopes_;
  int scope_ = 0;
  std::vector<std::string> prefabStack_;
  std::unordered_map<std::string, std::shared_ptr<const JsonDocument>> prefabJson_;
  // Every file read, by its label, to tell the place of a problem.
  std::unordered_map<std::string, std::shared_ptr<const JsonDocument>> documents_;
  const Json* fieldValue_ = nullptr;  // the value of the field being read
  const Json* madeFrom_ = nullptr;    // the floor plan object whose objects are being read
  std::deque<Json> expanded_;         // floor plans, expanded; alive while the load runs

  std::vector<Fixup> fixups_;
  // The serial of the latest read of each field that asked for an object by path.
  std::map<std::pair<const void*, const void*>, uint64_t> latestSerial_;
  std::pair<const void*, const void*> fieldKey_{};
  uint64_t serial_ = 0;
  uint64_t serialCounter_ = 0;
};

}  // namespace

// `out` is changed only on success. A missing file or a folder gives false, without an exception.
bool ReadTextFile(const std::filesystem::path& file, std::string& out) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return false;
  // Binary mode keeps line ends as they are in the file.
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  // Tests the file stream and not `ss`: inserting an empty file sets the fail bit of `ss`, yet an
  // empty file is a valid read.
  if (in.bad()) return false;
  out = std::move(ss).str();
  return true;
}

// `label` names the text in messages and is its key among the documents the engine keeps. `out`
// should come in empty, since a failed load clears everything in it.
LoadResult LoadObjectTree(Engine& engine, std::string_view text, const std::string& label,
                          ObjectTree& out) {
  Loader loader(engine, out);
  return loader.Run(text, label);
}

}  // namespace engine
