/*
 * Looks up descriptions of component types, converts loosely typed arguments and calls operations
 * by name. The registry owns each description in one list, while two maps point into it, by name
 * and by C++ type. Binding::Invoke ties this together: it takes the target's components, finds
 * each one's description through its runtime type, and calls the first operation whose name
 * matches.
 */
#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "engine/scene/scene_object.h"

namespace engine {

// A linear search in which the first match wins. The result points into the vector, so it holds
// only while the field list is left unchanged.
const FieldInfo* TypeInfo::FindField(std::string_view field) const {
  for (const FieldInfo& f : fields)
    if (f.name == field) return &f;
  return nullptr;
}

const OperationInfo* TypeInfo::FindOperation(std::string_view operation) const {
  for (const OperationInfo& o : operations)
    if (o.name == operation) return &o;
  return nullptr;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

// typeid yields the object's actual class, and the match is exact: a derived class that is not
// registered itself is not found through its base.
const TypeInfo* TypeRegistry::Of(const Component& component) const {
  return Find(std::type_index(typeid(component)));
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
  std::vector<const TypeInfo*> out;
  out.reserve(types_.size());
  for (const auto& t : types_) out.push_back(t.get());
  return out;
}

// The maps keep plain pointers, which stay valid when types_ grows because each description has
// its own heap allocation. emplace never replaces, so a repeated name keeps leading to its first
// description, though the returned reference is to the new one.
const TypeInfo& TypeRegistry::Insert(std::unique_ptr<TypeInfo> info) {
  const TypeInfo& ref = *info;
  byName_.emplace(ref.name, &ref);
  byType_.emplace(ref.type, &ref);  // a type registered under two names keeps the first
  types_.push_back(std::move(info));
  return ref;
}

namespace detail {

// The case numbers follow the order of the alternatives in Argument, so reordering that variant
// means changing them here. Index 0 and a variant without a value both give None.
ArgumentKind KindOf(const Argument& a) {
  switch (a.index()) {
    case 1:
      return ArgumentKind::Bool;
    case 2:
      return ArgumentKind::Int;
    case 3:
      return ArgumentKind::Float;
    case 4:
      return ArgumentKind::String;
    case 5:
      return ArgumentKind::Object;
    default:
      return ArgumentKind::None;
  }
}

// Integers count as true unless zero, so -3 gives true. Floats and strings are refused, and out is
// then left untouched.
bool ConvertArgument(const Argument& in, bool& out) {
  if (auto* b = std::get_if<bool>(&in)) return out = *b, true;
  if (auto* i = std::get_if<int32_t>(&in)) return out = *i != 0, true;
  return false;
}

bool ConvertArgument(const Argument& in, int32_t& out) {
  if (auto* i = std::get_if<int32_t>(&in)) return out = *i, true;
  if (auto* b = std::get_if<bool>(&in)) return out = *b ? 1 : 0, true;
  if (auto* f = std::get_if<float>(&in)) {
    // Casting a float outside the int32 range is undefined, so it is refused first. The negated
    // test also catches NaN, for which both comparisons are false. Fractions are cut toward zero:
    // 2.9 becomes 2 and -2.9 becomes -2.
    if (!(*f >= -2147483648.0f && *f < 2147483648.0f)) return false;
    out = static_cast<int32_t>(*f);
    return true;
  }
  return false;
}

bool ConvertArgument(const Argument& in, float& out) {
  if (auto* f = std::get_if<float>(&in)) return out = *f, true;
  // Large integers may be rounded: 16777217 becomes 16777216.
  if (auto* i = std::get_if<int32_t>(&in)) return out = static_cast<float>(*i), true;
  return false;
}

bool ConvertArgument(const Argument& in, std::string& out) {
  if (auto* s = std::get_if<std::string>(&in)) return out = *s, true;
  return false;
}

bool ConvertArgument(const Argument& in, Ref<SceneObject>& out) {
  if (auto* r = std::get_if<Ref<SceneObject>>(&in)) return out = *r, true;
  return false;
}

// True means the argument is of the object kind, not that an object exists: an empty reference
// succeeds and yields null.
bool ConvertArgument(const Argument& in, SceneObject*& out) {
  if (auto* r = std::get_if<Ref<SceneObject>>(&in)) return out = r->get(), true;
  return false;
}

}  // namespace detail

// Gives false when the target is gone, the operation name is empty or no live component offers it.
// Components are tried in their order on the object, and only the first match is called.
bool Binding::Invoke() const {
  SceneObject* t = target.get();
  if (!t || operation.empty()) return false;
  const TypeRegistry& types = t->engine().types();
  // Index loop: the operation may add components to its own object.
  for (std::size_t i = 0; i < t->components().size(); ++i) {
    Component& c = *t->components()[i];
    if (c.isDestroyed()) continue;
    const TypeInfo* info = types.Of(c);
    if (!info) continue;
    if (const OperationInfo* op = info->FindOperation(operation)) {
      op->invoke(c, argument);
      return true;
    }
  }
  return false;
}

}  // namespace engine
