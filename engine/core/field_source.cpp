/*
 * Reads JSON values through small views that hold an untyped pointer into a parsed nlohmann tree,
 * so the tree must outlive them. A failed lookup gives a view with no pointer, which answers as
 * null, and so lookups can be chained without checks between them. Readers return a zero, false or
 * empty value on a kind mismatch instead of throwing.
 */
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/reflection.h"

namespace engine {
namespace {

using Json = nlohmann::json;

const Json* J(const void* p) {
  return static_cast<const Json*>(p);
}

// The bounds sit just inside the int64_t range (about 9.22e18), so a cast after this check is
// defined. 3.0 passes; 3.5, NaN and 1e19 do not.
bool IntegralDouble(double d) {
  return std::isfinite(d) && std::floor(d) == d && d >= -9.2e18 && d <= 9.2e18;
}

}  // namespace

bool FieldSource::isNull() const {
  return !json_ || J(json_)->is_null();
}
bool FieldSource::isBool() const {
  return json_ && J(json_)->is_boolean();
}
bool FieldSource::isNumber() const {
  return json_ && J(json_)->is_number();
}
bool FieldSource::isInteger() const {
  if (!json_) return false;
  const Json& j = *J(json_);
  if (j.is_number_integer()) return true;
  return j.is_number_float() && IntegralDouble(j.get<double>());
}
bool FieldSource::isString() const {
  return json_ && J(json_)->is_string();
}
bool FieldSource::isArray() const {
  return json_ && J(json_)->is_array();
}
bool FieldSource::isObject() const {
  return json_ && J(json_)->is_object();
}

bool FieldSource::asBool() const {
  return isBool() && J(json_)->get<bool>();
}
double FieldSource::asNumber() const {
  return isNumber() ? J(json_)->get<double>() : 0.0;
}

int64_t FieldSource::asInteger() const {
  if (!json_) return 0;
  const Json& j = *J(json_);
  // Must come before the integer test, which is also true for unsigned values: 2^63 would wrap
  // negative there, but here it clamps to the int64_t maximum.
  if (j.is_number_unsigned()) {
    const uint64_t u = j.get<uint64_t>();
    return u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
               ? std::numeric_limits<int64_t>::max()
               : static_cast<int64_t>(u);
  }
  if (j.is_number_integer()) return j.get<int64_t>();
  if (j.is_number_float() && IntegralDouble(j.get<double>()))
    return static_cast<int64_t>(j.get<double>());
  return 0;
}

std::string FieldSource::asString() const {
  return isString() ? J(json_)->get<std::string>() : std::string();
}

std::size_t FieldSource::size() const {
  if (!json_) return 0;
  const Json& j = *J(json_);
  // nlohmann gives a scalar size 1, hence the kind check.
  return (j.is_array() || j.is_object()) ? j.size() : 0;
}

FieldSource FieldSource::operator[](std::size_t index) const {
  if (!isArray() || index >= J(json_)->size()) return FieldSource();
  return FieldSource(&(*J(json_))[index]);
}

FieldSource FieldSource::operator[](std::string_view key) const {
  if (!isObject()) return FieldSource();
  const Json& j = *J(json_);
  auto it = j.find(key);
  return it == j.end() ? FieldSource() : FieldSource(&*it);
}

// Tells a key holding null from an absent one; operator[] gives isNull() for both.
bool FieldSource::has(std::string_view key) const {
  return isObject() && J(json_)->contains(key);
}

std::string FieldSource::dump() const {
  if (!json_) return "null";
  // Invalid UTF-8 is replaced, since the default handler would throw while a message is being
  // built.
  std::string text = J(json_)->dump(-1, ' ', false, Json::error_handler_t::replace);
  constexpr std::size_t kMax = 60;  // messages quote values, not whole subtrees
  if (text.size() > kMax) text = text.substr(0, kMax) + "...";
  return text;
}

}  // namespace engine
