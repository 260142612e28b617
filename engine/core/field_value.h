#pragma once
// A reflected field's value as tools see it (the window's inspector): the basic field types by
// value, editable; everything else (references, lists, bindings) as a short read-only text.
// Every field a type declares for the scene loader gets these from its member's type, so tools
// list exactly the fields that scene files can set.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/object.h"

namespace engine {

// Shown, not edited: the path of a referenced object, "3 items", ...
struct FieldText {
  std::string text;
  friend bool operator==(const FieldText&, const FieldText&) = default;
};

using FieldValue = std::variant<FieldText, bool, int32_t, float, std::string, glm::vec2, glm::vec3,
                                glm::vec4, glm::quat>;

// "Parent/Child" of a scene object, "Parent/Child (TypeName)" of a component, "null" for none.
std::string DescribeObject(const Object* object);
// A value as one line of text: 2.5, true, "text", (1, 0, 2); rotations as Euler degrees.
std::string FieldValueText(const FieldValue& value);

// Get reads the member as a FieldValue; Set writes one back, false when the value is of another
// kind or not allowed (a float that is not finite, as scene files cannot hold one either).
template <class M, class Enable = void>
struct FieldValueTraits {
  static FieldValue Get(const M&) { return FieldText{"(not shown)"}; }
  static bool Set(M&, const FieldValue&) { return false; }
};

namespace detail {
inline bool Finite(float f) {
  return std::isfinite(f);
}
inline bool Finite(const glm::vec2& v) {
  return std::isfinite(v.x) && std::isfinite(v.y);
}
inline bool Finite(const glm::vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline bool Finite(const glm::vec4& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}
inline bool Finite(const glm::quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
template <class M>
bool Finite(const M&) {
  return true;
}
template <class M>
inline constexpr bool kPlainField =
    std::is_same_v<M, bool> || std::is_same_v<M, int32_t> || std::is_same_v<M, float> ||
    std::is_same_v<M, std::string> || std::is_same_v<M, glm::vec2> ||
    std::is_same_v<M, glm::vec3> || std::is_same_v<M, glm::vec4> || std::is_same_v<M, glm::quat>;
}  // namespace detail

template <class M>
struct FieldValueTraits<M, std::enable_if_t<detail::kPlainField<M>>> {
  static FieldValue Get(const M& m) { return m; }
  static bool Set(M& m, const FieldValue& v) {
    const M* value = std::get_if<M>(&v);
    if (!value || !detail::Finite(*value)) return false;
    m = *value;
    return true;
  }
};

template <class E>
struct FieldValueTraits<E, std::enable_if_t<std::is_enum_v<E>>> {  // as its integer value
  static FieldValue Get(const E& e) { return static_cast<int32_t>(e); }
  static bool Set(E& e, const FieldValue& v) {
    const int32_t* value = std::get_if<int32_t>(&v);
    if (!value) return false;
    e = static_cast<E>(*value);
    return true;
  }
};

template <class T>
struct FieldValueTraits<Ref<T>> {
  static FieldValue Get(const Ref<T>& r) {
    return FieldText{DescribeObject(HandleTable::Resolve(r.id()))};
  }
  static bool Set(Ref<T>&, const FieldValue&) { return false; }
};

template <class M>
struct FieldValueTraits<std::vector<M>> {
  static constexpr std::size_t kLongest = 72;       // [Units: characters] of the items' text shown
  static FieldValue Get(const std::vector<M>& v) {  // "3 items: a, b, c"
    std::string text = std::to_string(v.size()) + (v.size() == 1 ? " item" : " items");
    for (std::size_t i = 0; i < v.size(); ++i) {
      text += i == 0 ? ": " : ", ";
      if (text.size() > kLongest) {
        text += "...";
        break;
      }
      text += FieldValueText(FieldValueTraits<M>::Get(v[i]));
    }
    return FieldText{std::move(text)};
  }
  static bool Set(std::vector<M>&, const FieldValue&) { return false; }
};

}  // namespace engine
