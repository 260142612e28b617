/*
 * Converts a session's starting state to and from JSON and copies its saved values into a store.
 * ReadSessionStart checks each field before converting it and returns at the first problem, so
 * `start` may be partly filled and should be used only when the returned text is empty. SeedSave
 * then writes the values by their stored type.
 */
#include "app/record/session_start.h"

#include <limits>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/engine_setup.h"

namespace burglar {

using Json = nlohmann::json;

std::string SessionStartLine(const SessionStart& start) {
  // Fields in the order a reader expects them; stored strings that are not UTF-8 are written
  // with replacement characters rather than refused.
  nlohmann::ordered_json save = nlohmann::ordered_json::object();
  for (const auto& [key, value] : start.save) {
    auto& slot = save[key];
    // The visitor assigns whichever type the value holds, so numbers stay JSON numbers and text
    // stays text, which is how the reader tells them apart.
    std::visit([&slot](const auto& v) { slot = v; }, value);
  }
  nlohmann::ordered_json session = nlohmann::ordered_json::object();
  session["scene"] = start.scene;
  session["seed"] = start.seed;
  session["save"] = std::move(save);
  nlohmann::ordered_json line = nlohmann::ordered_json::object();
  line["session"] = std::move(session);
  return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string ReadSessionStart(const Json& session, SessionStart& start) {
  if (!session.is_object()) return "\"session\" must be an object with scene, seed and save";
  for (const auto& [key, value] : session.items()) {
    if (key != "scene" && key != "seed" && key != "save")
      return fmt::format("unknown session field {}", Json(key).dump());
  }
  // `session` is const, and indexing a const JSON object with a missing key is undefined, so
  // contains() has to come before each lookup.
  if (!session.contains("scene")) return "the session line has no \"scene\"";
  const Json& scene = session["scene"];
  // An unsigned value too large for int64_t wraps to a negative one, so 18446744073709551615
  // becomes -1 and is refused by the first comparison.
  if (!scene.is_number_integer() || scene.get<int64_t>() < 0 || scene.get<int64_t>() > kLastScene)
    return fmt::format("session \"scene\" must be a scene number from 0 to {}", kLastScene);
  start.scene = scene.get<int>();

  if (!session.contains("seed")) return "the session line has no \"seed\"";
  const Json& seed = session["seed"];
  // A negative number, a fraction or a number too large for 64 bits is not parsed as unsigned, so
  // this one test covers the whole range.
  if (!seed.is_number_unsigned())
    return "session \"seed\" must be a whole number from 0 to 18446744073709551615";
  start.seed = seed.get<uint64_t>();

  if (!session.contains("save")) return "the session line has no \"save\"";
  const Json& save = session["save"];
  if (!save.is_object()) return "session \"save\" must be an object of stored values";
  start.save.clear();
  for (const auto& [key, value] : save.items()) {
    if (key.empty()) return "session \"save\" has an empty key";
    if (value.is_string()) {
      start.save[key] = value.get<std::string>();
      continue;
    }
    // Parsed whole numbers are unsigned when not negative.
    constexpr int64_t kLow = std::numeric_limits<int32_t>::min();
    constexpr uint64_t kHigh = std::numeric_limits<int32_t>::max();
    // The unsigned test must come first because is_number_integer is true for unsigned values too.
    // 2147483647 fits and 2147483648 does not, but the second would pass the lower-bound test
    // alone.
    const bool fits = value.is_number_unsigned()  ? value.get<uint64_t>() <= kHigh
                      : value.is_number_integer() ? value.get<int64_t>() >= kLow
                                                  : false;
    // Cutting the key to 60 bytes can split a UTF-8 character, hence the replacing error handler
    // in the message.
    if (!fits)
      return fmt::format(
          "session \"save\" value of {} must be a string or a 32-bit whole number",
          Json(key.substr(0, 60)).dump(-1, ' ', false, Json::error_handler_t::replace));
    start.save[key] = value.get<int32_t>();
  }
  return "";
}

void SeedSave(engine::StoredSettings& save, const SessionStart& start) {
  // The batch must stay in scope until the loop ends so that it spans every write.
  engine::SettingsBatch batch(save);
  for (const auto& [key, value] : start.save) {
    if (const auto* number = std::get_if<int32_t>(&value))
      save.SetInt(key, *number);
    else
      save.SetString(key, std::get<std::string>(value));
  }
}

}  // namespace burglar
