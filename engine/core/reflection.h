#pragma once
// Reflection tables: each component type declares its scene-set fields and public operations
// once, and the scene loader, Clone, button bindings and animation events all work from them.
//
//   static void Reflect(engine::TypeBuilder<Door>& t) {
//     t.Field("openAngle", &Door::openAngle)    // [Units: degrees]
//      .Field("hinge", &Door::hinge)            // Ref<SceneObject>, written as an object path
//      .Operation("Open", &Door::Open);         // callable from bindings
//   }
//
// Field values come from scene files through FieldSource; a value of the wrong type is reported
// through LoadContext with the file, object path and field, and the load fails.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/field_value.h"
#include "engine/core/object.h"

namespace engine {

class Component;
class SceneObject;
class Engine;

// One JSON value of a scene or prefab file, read-only. Null when the key is absent.
class FieldSource {
 public:
  explicit FieldSource(const void* json = nullptr) : json_(json) {}
  bool isNull() const;
  bool isBool() const;
  bool isNumber() const;
  bool isInteger() const;
  bool isString() const;
  bool isArray() const;
  bool isObject() const;
  bool asBool() const;
  double asNumber() const;
  int64_t asInteger() const;
  std::string asString() const;
  std::size_t size() const;  // array length or object member count
  FieldSource operator[](std::size_t index) const;
  FieldSource operator[](std::string_view key) const;
  bool has(std::string_view key) const;
  std::string dump() const;  // compact JSON text, for messages
  const void* raw() const { return json_; }

 private:
  const void* json_;
};

// What a field reader needs from the loader.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  // Reports a problem with the field being read; the loader adds file, object path and field,
  // and the line, column and path of the field's value.
  virtual void Error(std::string message) = 0;
  // The same, about one value inside the field (an element, a member of an inline object), so
  // that its own line, column and path are told; with a `key`, about the member `key` of the
  // object `value` (missing or not wanted).
  virtual void ErrorAt(const FieldSource& value, std::string key, std::string message) = 0;
  // Asks for the object at `path` (from the file's top level: "Canvas/Panel/Label") once every
  // object of the file exists. `assign` returns an error text, or "" when it took the object.
  virtual void ResolveObject(std::string path,
                             std::function<std::string(SceneObject& target)> assign) = 0;
  // Runs `step` once every field of the file is read, so that work that depends on a field's
  // final value (a file it names) is done once: when an override reads the field again, only
  // the last read's step runs. `step` returns an error text told at this field, or "".
  virtual void Later(std::function<std::string()> step) = 0;
  virtual Engine& engine() = 0;
};

// Maps objects of a cloned tree to their copies, so references inside the clone point into it.
class CloneMap {
 public:
  virtual ~CloneMap() = default;
  virtual Object* Find(const Object* original) const = 0;  // null when outside the cloned tree
  template <class T>
  void Remap(Ref<T>& ref) const {
    if (Object* mapped = Find(ref.get())) ref = Ref<T>(static_cast<T*>(mapped));
  }
};

// Reads and remaps one field type. Specialize for new field types next to the type itself.
template <class M, class Enable = void>
struct FieldCodec;

template <>
struct FieldCodec<bool> {
  static void Read(const FieldSource& s, bool& v, LoadContext& ctx);
  static void Remap(bool&, const CloneMap&) {}
};
template <>
struct FieldCodec<int32_t> {
  static void Read(const FieldSource& s, int32_t& v, LoadContext& ctx);
  static void Remap(int32_t&, const CloneMap&) {}
};
template <>
struct FieldCodec<float> {
  static void Read(const FieldSource& s, float& v, LoadContext& ctx);
  static void Remap(float&, const CloneMap&) {}
};
template <>
struct FieldCodec<std::string> {
  static void Read(const FieldSource& s, std::string& v, LoadContext& ctx);
  static void Remap(std::string&, const CloneMap&) {}
};
template <>
struct FieldCodec<glm::vec2> {
  static void Read(const FieldSource& s, glm::vec2& v, LoadContext& ctx);
  static void Remap(glm::vec2&, const CloneMap&) {}
};
template <>
struct FieldCodec<glm::vec3> {
  static void Read(const FieldSource& s, glm::vec3& v, LoadContext& ctx);
  static void Remap(glm::vec3&, const CloneMap&) {}
};
template <>
struct FieldCodec<glm::vec4> {  // colours: [r, g, b] or [r, g, b, a], components 0..1
  static void Read(const FieldSource& s, glm::vec4& v, LoadContext& ctx);
  static void Remap(glm::vec4&, const CloneMap&) {}
};
template <>
struct FieldCodec<glm::quat> {  // written as Euler degrees [x, y, z]
  static void Read(const FieldSource& s, glm::quat& v, LoadContext& ctx);
  static void Remap(glm::quat&, const CloneMap&) {}
};
template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {  // written as its integer value
  static void Read(const FieldSource& s, E& v, LoadContext& ctx) {
    int32_t raw = static_cast<int32_t>(v);
    FieldCodec<int32_t>::Read(s, raw, ctx);
    v = static_cast<E>(raw);
  }
  static void Remap(E&, const CloneMap&) {}
};

// A reference to a scene object or to a component on it, written as the object's path, or null.
void ReadObjectPath(const FieldSource& s, LoadContext& ctx,
                    std::function<std::string(SceneObject& target)> assign,
                    std::function<void()> clear);

template <class T>
struct FieldCodec<Ref<T>> {
  static void Read(const FieldSource& s, Ref<T>& v, LoadContext& ctx);  // defined in scene_object.h
  static void Remap(Ref<T>& v, const CloneMap& map) { map.Remap(v); }
};

// Tells the problems of one element of an array field at the element.
class ElementContext final : public LoadContext {
 public:
  ElementContext(LoadContext& field, FieldSource element) : field_(field), element_(element) {}
  void Error(std::string message) override { field_.ErrorAt(element_, "", std::move(message)); }
  void ErrorAt(const FieldSource& value, std::string key, std::string message) override {
    field_.ErrorAt(value, std::move(key), std::move(message));
  }
  void ResolveObject(std::string path,
                     std::function<std::string(SceneObject& target)> assign) override {
    field_.ResolveObject(std::move(path), std::move(assign));
  }
  void Later(std::function<std::string()> step) override { field_.Later(std::move(step)); }
  Engine& engine() override { return field_.engine(); }

 private:
  LoadContext& field_;
  FieldSource element_;
};

template <class M>
struct FieldCodec<std::vector<M>> {
  static void Read(const FieldSource& s, std::vector<M>& v, LoadContext& ctx) {
    if (!s.isArray()) {
      ctx.Error("expected an array");
      return;
    }
    v.clear();
    v.resize(s.size());  // stable addresses for deferred reference fix-ups
    for (std::size_t i = 0; i < s.size(); ++i) {
      ElementContext element(ctx, s[i]);
      FieldCodec<M>::Read(s[i], v[i], element);
    }
  }
  static void Remap(std::vector<M>& v, const CloneMap& map) {
    for (auto& e : v) FieldCodec<M>::Remap(e, map);
  }
};

// Argument of an operation called from a binding.
using Argument = std::variant<std::monostate, bool, int32_t, float, std::string, Ref<SceneObject>>;

// "Call operation `operation` on object `target` with `argument`": button clicks and
// animation events. Written in files as {"target": "path", "operation": "Name", "argument": v};
// an argument {"object": "path"} names a scene object. A binding whose operation exists on no
// component of its target fails the load.
struct Binding {
  Ref<SceneObject> target;
  std::string operation;
  Argument argument;
  // Calls the operation on the first component of `target` that has it. False when the target
  // is gone or has no such operation.
  bool Invoke() const;
};
template <>
struct FieldCodec<Binding> {
  static void Read(const FieldSource& s, Binding& v, LoadContext& ctx);
  static void Remap(Binding& v, const CloneMap& map);  // target and object argument
};
template <>
struct FieldValueTraits<Binding> {
  static FieldValue Get(const Binding& b) {
    if (b.operation.empty()) return FieldText{"none"};
    return FieldText{DescribeObject(HandleTable::Resolve(b.target.id())) + " : " + b.operation};
  }
  static bool Set(Binding&, const FieldValue&) { return false; }
};

enum class ArgumentKind : uint8_t { None, Bool, Int, Float, String, Object };

struct FieldInfo {
  std::string name;
  std::function<void(Component&, const FieldSource&, LoadContext&)> read;
  std::function<void(const Component& from, Component& to)> copy;
  std::function<void(Component&, const CloneMap&)> remap;
  // For tools: the field's value now, and writing one (false when refused; see field_value.h).
  std::function<FieldValue(const Component&)> get;
  std::function<bool(Component&, const FieldValue&)> set;
};

struct OperationInfo {
  std::string name;
  ArgumentKind argument = ArgumentKind::None;
  std::function<void(Component&, const Argument&)> invoke;  // converts what it can
};

class TypeInfo {
 public:
  std::string name;
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::vector<OperationInfo> operations;

  const FieldInfo* FindField(std::string_view field) const;
  const OperationInfo* FindOperation(std::string_view operation) const;
};

namespace detail {
ArgumentKind KindOf(const Argument& a);
bool ConvertArgument(const Argument& in, bool& out);
bool ConvertArgument(const Argument& in, int32_t& out);
bool ConvertArgument(const Argument& in, float& out);
bool ConvertArgument(const Argument& in, std::string& out);
bool ConvertArgument(const Argument& in, Ref<SceneObject>& out);
bool ConvertArgument(const Argument& in, SceneObject*& out);

template <class A>
constexpr ArgumentKind KindFor() {
  using D = std::decay_t<A>;
  if constexpr (std::is_same_v<D, bool>)
    return ArgumentKind::Bool;
  else if constexpr (std::is_same_v<D, int32_t>)
    return ArgumentKind::Int;
  else if constexpr (std::is_same_v<D, float>)
    return ArgumentKind::Float;
  else if constexpr (std::is_same_v<D, std::string>)
    return ArgumentKind::String;
  else
    return ArgumentKind::Object;
}
}  // namespace detail

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class M, class Owner>
  requires std::is_base_of_v<Owner, T> TypeBuilder& Field(const char* name, M Owner::*member) {
    info_.fields.push_back(
        FieldInfo{name,
                  [member](Component& c, const FieldSource& s, LoadContext& ctx) {
                    FieldCodec<M>::Read(s, static_cast<T&>(c).*member, ctx);
                  },
                  [member](const Component& from, Component& to) {
                    static_cast<T&>(to).*member = static_cast<const T&>(from).*member;
                  },
                  [member](Component& c, const CloneMap& map) {
                    FieldCodec<M>::Remap(static_cast<T&>(c).*member, map);
                  },
                  [member](const Component& c) {
                    return FieldValueTraits<M>::Get(static_cast<const T&>(c).*member);
                  },
                  [member](Component& c, const FieldValue& v) {
                    return FieldValueTraits<M>::Set(static_cast<T&>(c).*member, v);
                  }});
    return *this;
  }

  // Takes the fields and operations that base class B declares.
  template <class B>
  requires std::is_base_of_v<B, T> TypeBuilder& Inherit() {
    TypeBuilder<B> base(info_);
    B::Reflect(base);
    return *this;
  }

  template <class Owner>
  requires std::is_base_of_v<Owner, T> TypeBuilder& Operation(const char* name,
                                                              void (Owner::*fn)()) {
    info_.operations.push_back(
        OperationInfo{name, ArgumentKind::None,
                      [fn](Component& c, const Argument&) { (static_cast<T&>(c).*fn)(); }});
    return *this;
  }

  template <class Owner, class A>
  requires std::is_base_of_v<Owner, T> TypeBuilder& Operation(const char* name,
                                                              void (Owner::*fn)(A)) {
    info_.operations.push_back(
        OperationInfo{name, detail::KindFor<A>(), [fn](Component& c, const Argument& arg) {
                        std::decay_t<A> value{};
                        if (detail::ConvertArgument(arg, value)) (static_cast<T&>(c).*fn)(value);
                      }});
    return *this;
  }

 private:
  TypeInfo& info_;
};

// Every component type the loader can create, by name and by C++ type.
class TypeRegistry {
 public:
  // Registers T (default-constructible) under `name`, with T::Reflect if it has one.
  // A second registration of the same name replaces nothing and returns the first.
  template <class T>
  const TypeInfo& Add(std::string name) {
    if (const TypeInfo* existing = Find(name)) return *existing;
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->type = typeid(T);
    info->create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    if constexpr (requires(TypeBuilder<T> & b) { T::Reflect(b); }) {
      TypeBuilder<T> builder(*info);
      T::Reflect(builder);
    }
    return Insert(std::move(info));
  }

  const TypeInfo* Find(std::string_view name) const;
  const TypeInfo* Find(std::type_index type) const;
  template <class T>
  const TypeInfo* Find() const {
    return Find(std::type_index(typeid(T)));
  }
  const TypeInfo* Of(const Component& component) const;  // by the component's dynamic type
  std::vector<const TypeInfo*> All() const;

 private:
  const TypeInfo& Insert(std::unique_ptr<TypeInfo> info);
  std::vector<std::unique_ptr<TypeInfo>> types_;
  std::unordered_map<std::string, const TypeInfo*> byName_;
  std::unordered_map<std::type_index, const TypeInfo*> byType_;
};

}  // namespace engine
