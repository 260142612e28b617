// Readers for the basic field types of scene files.
#include <cmath>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace engine {
namespace {

bool ReadFloat(const FieldSource& s, float& out) {
  if (!s.isNumber()) return false;
  const double d = s.asNumber();
  if (!std::isfinite(d) || std::abs(d) > std::numeric_limits<float>::max()) return false;
  out = static_cast<float>(d);
  return true;
}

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

void FieldCodec<bool>::Read(const FieldSource& s, bool& v, LoadContext& ctx) {
  if (!s.isBool()) return ctx.Error("expected true or false");
  v = s.asBool();
}

void FieldCodec<int32_t>::Read(const FieldSource& s, int32_t& v, LoadContext& ctx) {
  if (!s.isInteger()) return ctx.Error("expected an integer");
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
  float f[4] = {0, 0, 0, 1};
  if (ReadFloats<4>(s, f, ctx, 3)) v = {f[0], f[1], f[2], f[3]};
}

void FieldCodec<glm::quat>::Read(const FieldSource& s, glm::quat& v, LoadContext& ctx) {
  float f[3];
  if (ReadFloats<3>(s, f, ctx)) v = EulerToQuat({f[0], f[1], f[2]});
}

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
  const std::size_t known = 2 + (s.has("argument") ? 1 : 0);
  if (s.size() != known)
    return ctx.Error("binding has keys other than target, operation, argument");

  v = Binding{};
  v.operation = s["operation"].asString();
  Engine* engine = &ctx.engine();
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

  const FieldSource a = s["argument"];
  if (!s.has("argument") || a.isNull()) return;
  if (a.isBool()) {
    v.argument = a.asBool();
  } else if (a.isString()) {
    v.argument = a.asString();
  } else if (a.isNumber()) {
    // Written without a fraction or exponent it is an integer, else a float; operations
    // convert between the two.
    const std::string text = a.dump();
    const bool integral = text.find_first_of(".eE") == std::string::npos;
    const int64_t i = a.asInteger();
    if (integral && i >= std::numeric_limits<int32_t>::min() &&
        i <= std::numeric_limits<int32_t>::max()) {
      v.argument = static_cast<int32_t>(i);
    } else {
      float f;
      if (!ReadFloat(a, f)) return ctx.Error("binding argument out of range");
      v.argument = f;
    }
  } else if (a.isObject() && a.size() == 1 && a["object"].isString()) {
    v.argument = Ref<SceneObject>();
    ctx.ResolveObject(a["object"].asString(), [&v](SceneObject& target) -> std::string {
      v.argument = Ref<SceneObject>(&target);
      return "";
    });
  } else {
    ctx.Error("binding argument must be a bool, number, string or {\"object\": path}");
  }
}

void FieldCodec<Binding>::Remap(Binding& v, const CloneMap& map) {
  map.Remap(v.target);
  if (auto* obj = std::get_if<Ref<SceneObject>>(&v.argument)) map.Remap(*obj);
}

}  // namespace engine
