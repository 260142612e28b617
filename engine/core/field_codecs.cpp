// Readers for the basic field types of scene files.
#include <charconv>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <sstream>
#include <string>
#include <variant>

#include "engine/core/engine.h"
#include "engine/core/json_field.h"
#include "engine/core/reflection.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace engine {
namespace {

// Checks the range as a double before narrowing: 1e39 is finite as a double but beyond the largest
// float, about 3.4e38, so it is refused. It reports nothing and leaves `out` alone on failure; the
// message is up to the caller.
bool ReadFloat(const FieldSource& s, float& out) {
  if (!s.isNumber()) return false;
  const double d = s.asNumber();
  if (!std::isfinite(d) || std::abs(d) > std::numeric_limits<float>::max()) return false;
  out = static_cast<float>(d);
  return true;
}

// Accepts between minCount and N numbers. Elements past the end of a shorter array are not
// written, so a caller that lowers minCount must preset them. A failure midway leaves `out` partly
// filled, which is why callers read into a local array and copy it only on success.
template <int N>
bool ReadFloats(const FieldSource& s, float* out, LoadContext& ctx, std::size_t minCount = N) {
  const char* expected = N == 2   ? "expected an array of 2 numbers"
                         : N == 3 ? "expected an array of 3 numbers"
                                  : "expected an array of 3 or 4 numbers";
  if (!s.isArray() || s.size() < minCount || s.size() > static_cast<std::size_t>(N)) {
    ctx.Error(expected);
    return false;
  }
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (!ReadFloat(s[i], out[i])) {
      ctx.Error(expected);
      return false;
    }
  }
  return true;
}

}  // namespace

// On a mismatch the error is reported and `v` keeps the value it had, so a default set beforehand
// survives. The number, string and vector codecs below do the same.
void FieldCodec<bool>::Read(const FieldSource& s, bool& v, LoadContext& ctx) {
  if (!s.isBool()) return ctx.Error("expected true or false");
  v = s.asBool();
}

void FieldCodec<int32_t>::Read(const FieldSource& s, int32_t& v, LoadContext& ctx) {
  if (!s.isInteger()) return ctx.Error("expected an integer");
  // Read at 64 bits first, so that 2147483648 is reported as out of range instead of wrapping to a
  // negative value.
  const int64_t i = s.asInteger();
  if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max())
    return ctx.Error("integer out of range");
  v = static_cast<int32_t>(i);
}

void FieldCodec<float>::Read(const FieldSource& s, float& v, LoadContext& ctx) {
  if (!ReadFloat(s, v)) ctx.Error("expected a number");
}

void FieldCodec<std::string>::Read(const FieldSource& s, std::string& v, LoadContext& ctx) {
  if (!s.isString()) return ctx.Error("expected a string");
  v = s.asString();
}

void FieldCodec<glm::vec2>::Read(const FieldSource& s, glm::vec2& v, LoadContext& ctx) {
  float f[2];
  if (ReadFloats<2>(s, f, ctx)) v = {f[0], f[1]};
}

void FieldCodec<glm::vec3>::Read(const FieldSource& s, glm::vec3& v, LoadContext& ctx) {
  float f[3];
  if (ReadFloats<3>(s, f, ctx)) v = {f[0], f[1], f[2]};
}

void FieldCodec<glm::vec4>::Read(const FieldSource& s, glm::vec4& v, LoadContext& ctx) {
  // The fourth number is optional and defaults to 1: [0.2, 0.4, 0.6] is read as (0.2, 0.4, 0.6,
  // 1).
  float f[4] = {0, 0, 0, 1};
  if (ReadFloats<4>(s, f, ctx, 3)) v = {f[0], f[1], f[2], f[3]};
}

// Rotations are written as three Euler angles, not as quaternion components; FieldValueText
// converts back so that its text has the same form.
void FieldCodec<glm::quat>::Read(const FieldSource& s, glm::quat& v, LoadContext& ctx) {
  float f[3];
  if (ReadFloats<3>(s, f, ctx)) v = EulerToQuat({f[0], f[1], f[2]});
}

std::string DescribeObject(const Object* object) {
  if (!object) return "null";
  if (const auto* o = dynamic_cast<const SceneObject*>(object)) return o->path();
  if (const auto* c = dynamic_cast<const Component*>(object)) {
    // A type without registered info still gets a readable text, with the word "component" in
    // place of its name.
    const TypeInfo* info = c->engine().types().Of(*c);
    return c->object().path() + " (" + (info ? info->name : std::string("component")) + ")";
  }
  return "object";
}

std::string FieldValueText(const FieldValue& value) {
  const auto number = [](float f) {
    char buffer[32];
    // Without a precision, to_chars gives the shortest text that reads back as the same float, so
    // 0.1f becomes "0.1". It writes no terminating zero, hence the string built from the end
    // pointer.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, f);
    return std::string(buffer, result.ptr);
  };
  const auto vector = [&](std::initializer_list<float> parts) {
    std::string text = "(";
    // The text holds only the opening bracket before the first number, so the size test puts
    // commas between numbers only, as in "(1, 2.5)".
    for (float f : parts) text += (text.size() > 1 ? ", " : "") + number(f);
    return text + ")";
  };
  return std::visit(
      [&](const auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, FieldText>)
          return v.text;
        else if constexpr (std::is_same_v<V, bool>)
          return v ? "true" : "false";
        else if constexpr (std::is_same_v<V, int32_t>)
          return std::to_string(v);
        else if constexpr (std::is_same_v<V, float>)
          return number(v);
        else if constexpr (std::is_same_v<V, std::string>)
          return "\"" + v + "\"";
        else if constexpr (std::is_same_v<V, glm::vec2>)
          return vector({v.x, v.y});
        else if constexpr (std::is_same_v<V, glm::vec3>)
          return vector({v.x, v.y, v.z});
        else if constexpr (std::is_same_v<V, glm::vec4>)
          return vector({v.x, v.y, v.z, v.w});
        else {
          // Reached by whatever type is not matched above, so a new alternative of FieldValue
          // needs its own branch unless QuatToEuler accepts it.
          const glm::vec3 e = QuatToEuler(v);
          return vector({e.x, e.y, e.z});
        }
      },
      value);
}

// Null and the empty string both mean "no object" and run `clear`, which may be left empty. Any
// other string goes to ResolveObject with `assign`, whose result is an error text, empty on
// success. A value of another type runs neither callback.
void ReadObjectPath(const FieldSource& s, LoadContext& ctx,
                    std::function<std::string(SceneObject& target)> assign,
                    std::function<void()> clear) {
  if (s.isNull() || (s.isString() && s.asString().empty())) {
    if (clear) clear();
    return;
  }
  if (!s.isString()) return ctx.Error("expected an object path or null");
  ctx.ResolveObject(s.asString(), std::move(assign));
}

void FieldCodec<Binding>::Read(const FieldSource& s, Binding& v, LoadContext& ctx) {
  if (s.isNull()) {
    v = Binding{};
    return;
  }
  if (!s.isObject())
    return ctx.Error("expected a binding {\"target\", \"operation\", \"argument\"}");
  for (const char* key : {"target", "operation"})
    if (!s[key].isString() || s[key].asString().empty())
      return ctx.Error(std::string("binding needs a \"") + key + "\" string");
  // Counting keys catches misspelled ones: with "target", "operation" and "arg" the size is 3 but
  // only 2 are known, so the binding is refused.
  const std::size_t known = 2 + (s.has("argument") ? 1 : 0);
  if (s.size() != known)
    return ctx.Error("binding has keys other than target, operation, argument");

  // Reset only after the checks on the keys, so a malformed binding leaves the old value in place.
  // The operation is set before ResolveObject because the callback reads it.
  v = Binding{};
  v.operation = s["operation"].asString();
  Engine* engine = &ctx.engine();
  // The callback refers to `v` itself, so the binding must stay at its address until the callback
  // has run. One component with the operation is enough, and the object is stored, not the
  // component; if none has it, the target stays empty.
  ctx.ResolveObject(s["target"].asString(), [&v, engine](SceneObject& target) -> std::string {
    for (const auto& c : target.components()) {
      const TypeInfo* info = engine->types().Of(*c);
      if (info && info->FindOperation(v.operation)) {
        v.target = Ref<SceneObject>(&target);
        return "";
      }
    }
    return "no component of object '" + target.path() + "' has operation '" + v.operation + "'";
  });

  if (!s.has("argument")) return;
  std::string objectPath;
  if (std::string error = ReadBindingArgument(JsonOf(s["argument"]), v.argument, objectPath);
      !error.empty())
    return ctx.Error(error);
  // For an object argument, v.argument already holds an empty reference, which the callback
  // replaces once the object is found. An empty path leaves it empty without an error.
  if (!objectPath.empty())
    ctx.ResolveObject(objectPath, [&v](SceneObject& target) -> std::string {
      v.argument = Ref<SceneObject>(&target);
      return "";
    });
}

std::optional<JsonDocument> ReadFieldFile(const std::string& path, std::string_view kind,
                                          LoadContext& ctx) {
  // Tested before the path is used for any lookup, so a path that fails is reported without
  // touching a file.
  if (!SafeRelative(path)) {
    ctx.Error(path + ": a " + std::string(kind) + " path must stay inside the content folder");
    return std::nullopt;
  }
  const auto file = ctx.engine().ResolveResource(path, "", ResourceFolder::Content);
  std::ifstream in;
  // Binary mode hands the parser the bytes as stored, without newline translation on Windows.
  if (file) in.open(*file, std::ios::binary);
  if (!file || !in) {
    ctx.Error(path + ": cannot open the " + std::string(kind) + " file");
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  JsonDocument doc = JsonDocument::Parse(std::move(text).str(), path);
  if (!doc.ok()) {
    ctx.Error(doc.ErrorText());
    return std::nullopt;
  }
  return doc;
}

// Returns an error text, empty on success. Object arguments cannot be resolved here, so their path
// goes out through `objectPath` and the caller looks it up. Both outputs are reset first, so
// nothing from an earlier call remains.
std::string ReadBindingArgument(const nlohmann::json& a, Argument& out, std::string& objectPath) {
  out = Argument{};
  objectPath.clear();
  if (a.is_null()) return "";
  if (a.is_boolean()) {
    out = a.get<bool>();
  } else if (a.is_string()) {
    out = a.get<std::string>();
  } else if (a.is_number()) {
    // Written without a fraction or exponent it is an integer, else a float; operations
    // convert between the two.
    const std::string text = a.dump();
    // Decided on the written form: 3 has neither point nor exponent and can become an integer,
    // while 3.0 becomes a float.
    const bool integral = text.find_first_of(".eE") == std::string::npos;
    // Unsigned values are compared as unsigned, since a huge one would turn negative as int64_t
    // and pass the check. An integer outside 32 bits is no error but falls through to float:
    // 2147483647 stays an integer, 2147483648 becomes a float.
    if (integral && a.is_number_integer() &&
        (a.is_number_unsigned() ? a.get<uint64_t>() <= uint64_t{std::numeric_limits<int32_t>::max()}
                                : a.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                                      a.get<int64_t>() <= std::numeric_limits<int32_t>::max())) {
      out = static_cast<int32_t>(a.get<int64_t>());
    } else {
      const double d = a.get<double>();
      if (!std::isfinite(d) || std::abs(d) > std::numeric_limits<float>::max())
        return "binding argument out of range";
      out = static_cast<float>(d);
    }
  } else if (a.is_object() && a.size() == 1 && a.contains("object") && a["object"].is_string()) {
    out = Ref<SceneObject>();
    objectPath = a["object"].get<std::string>();
  } else {
    return "binding argument must be a bool, number, string or {\"object\": path}";
  }
  return "";
}

// A binding can refer to objects in two places, its target and an argument that holds a reference,
// and both must go through the map. Other kinds of argument are left as they are.
void FieldCodec<Binding>::Remap(Binding& v, const CloneMap& map) {
  map.Remap(v.target);
  if (auto* obj = std::get_if<Ref<SceneObject>>(&v.argument)) map.Remap(*obj);
}

}  // namespace engine
