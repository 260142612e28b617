/*
 * Reads an animation clip from JSON, written either inline in a scene or in a clip file of its
 * own. Both forms go through ParseClip, which throws a JsonProblem at the first bad value;
 * FieldCodec::Read catches it and reports it in the way that suits the source. Curves and events
 * are read first, then the events are sorted, and last the objects they name are asked for. Those
 * requests are answered later through pointers into the clip's event list, so that list must not
 * grow or be reordered until the loader has resolved them.
 */
#include "engine/anim/animation_clip.h"

#include <algorithm>
#include <memory>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/anim/internal/curve_json.h"
#include "engine/core/engine.h"
#include "engine/core/json_document.h"
#include "engine/core/json_field.h"

namespace engine {

namespace {

using nlohmann::json;

// Does any component of `target` offer `operation`?
std::string CheckOperation(const Engine& engine, SceneObject& target,
                           const std::string& operation) {
  // The result is the error text, empty on success, which is the form the ResolveObject callback
  // hands back. Components whose type is not registered are passed over.
  for (const auto& c : target.components()) {
    const TypeInfo* info = engine.types().Of(*c);
    if (info && info->FindOperation(operation)) return "";
  }
  return fmt::format("object '{}' has no component with an operation '{}'", target.path(),
                     operation);
}

// Parses one clip; a problem is thrown as a JsonProblem naming its value. Object references
// (event targets and object arguments) are handed to the loader to resolve once every object of
// the file exists.
void ParseClip(const json& j, AnimationClip& clip, LoadContext& ctx) {
  if (!j.is_object()) json_read::Expected(j, "a clip object");
  const json* name = json_read::Find(j, "name");
  if (!name || !name->is_string()) throw JsonProblem{&j, "name", "missing clip \"name\""};
  // Clears what an earlier read left, so old curves and events do not mix with the new ones. The
  // name is checked first, so a clip without one leaves the target as it was.
  clip = AnimationClip{};
  clip.name = name->get<std::string>();
  if (const json* wrap = json_read::Find(j, "wrap")) {
    if (!wrap->is_string()) throw JsonProblem{wrap, "", "expected \"once\", \"loop\" or \"clamp\""};
    const std::string w = wrap->get<std::string>();
    if (w == "once")
      clip.wrap = ClipWrap::Once;
    else if (w == "loop")
      clip.wrap = ClipWrap::Loop;
    else if (w == "clamp")
      clip.wrap = ClipWrap::Clamp;
    else
      throw JsonProblem{wrap, "", "unknown wrap mode '" + w + "' (once, loop, clamp)"};
  }
  // The latest key or event time seen so far. It starts at 0, so a clip with neither gets length 0
  // unless it states one.
  float lastTime = 0.0f;
  for (const json& c : json_read::Array(j, "curves")) {
    json_read::Object(c);
    ClipCurve curve;
    curve.path = json_read::String(c, "path", "");
    const json* property = json_read::Find(c, "property");
    if (!property || !property->is_string())
      throw JsonProblem{&c, "property", "missing \"property\""};
    const std::string prop = property->get<std::string>();
    if (!ParseClipProperty(prop, curve.property))
      throw JsonProblem{property, "",
                        "unknown property '" + prop +
                            "' (localPosition.x|y|z, localEulerAngles.x|y|z, localScale.x|y|z, "
                            "active)"};
    const json& keys = json_read::Require(c, "keys");
    ReadCurveJson(keys, curve.curve);
    // Refused before endTime is asked for, so the time of a last key is only taken from a curve
    // that has one.
    if (curve.curve.length() == 0) throw JsonProblem{&keys, "", "a curve needs at least one key"};
    lastTime = std::max(lastTime, curve.curve.endTime());
    clip.curves.push_back(std::move(curve));
  }
  const json& events = json_read::Array(j, "events");
  for (const json& e : events) {
    json_read::Object(e);
    AnimationEvent ev;
    const json* time = json_read::Find(e, "time");
    if (!time || !time->is_number()) throw JsonProblem{&e, "time", "missing \"time\""};
    ev.time = time->get<float>();
    if (ev.time < 0.0f) throw JsonProblem{time, "", "must not be negative"};
    const json* operation = json_read::Find(e, "operation");
    if (!operation || !operation->is_string() || operation->get<std::string>().empty())
      throw JsonProblem{&e, "operation", "missing \"operation\""};
    ev.binding.operation = operation->get<std::string>();
    // A null target counts as no target: ownObject stays true and the event belongs to the
    // animation's own object.
    if (const json* target = json_read::Find(e, "target"); target && !target->is_null()) {
      if (!target->is_string()) throw JsonProblem{target, "", "expected an object path"};
      // Only the fact that there is a target is kept here. The path itself is read from the JSON
      // again after sorting, when the event has its final place.
      ev.ownObject = false;
    }
    if (const json* argument = json_read::Find(e, "argument")) {
      std::string objectPath;
      if (std::string error = ReadBindingArgument(*argument, ev.binding.argument, objectPath);
          !error.empty())
        throw JsonProblem{argument, "", error};
    }
    lastTime = std::max(lastTime, ev.time);
    clip.events.push_back(std::move(ev));
  }
  // With last keys at 1 and 0.5 and an event at 1.5, the length becomes 1.5.
  clip.length = lastTime;
  if (const json* length = json_read::Find(j, "length")) {
    if (!length->is_number() || length->get<float>() < 0.0f)
      throw JsonProblem{length, "", "expected a number of seconds, 0 or more"};
    // A written length wins even when it is shorter than the last key: length 1 with a key at 2
    // stays 1.
    clip.length = length->get<float>();
  }
  // Sort events by time, keeping the file order of events at the same time; then ask for the
  // objects they name, now that their addresses are settled.
  std::vector<std::pair<AnimationEvent, const json*>> paired;
  // Each JSON event gave exactly one clip event or ended the parse, so index i means the same
  // event in both lists. The pair keeps them together through the sort.
  for (std::size_t i = 0; i < clip.events.size(); ++i)
    paired.emplace_back(clip.events[i], &events[i]);
  // Times 0.5, 0.2, 0.5 become 0.2, 0.5, 0.5, with the two at 0.5 still in file order.
  std::stable_sort(paired.begin(), paired.end(),
                   [](const auto& a, const auto& b) { return a.first.time < b.first.time; });
  clip.events.clear();
  for (auto& p : paired) clip.events.push_back(p.first);
  Engine* engine = &ctx.engine();
  for (std::size_t i = 0; i < paired.size(); ++i) {
    const json& e = *paired[i].second;
    // This pointer outlives the loop, held by the callbacks below. Adding to clip.events after
    // this point could move the events and leave it dangling.
    AnimationEvent* ev = &clip.events[i];
    if (!ev->ownObject) {
      // Copied into the callback. The JSON of a clip file is gone once Read returns, so a callback
      // must not hold on to any of it.
      std::string op = ev->binding.operation;
      ctx.ResolveObject(e["target"].get<std::string>(), [ev, engine, op](SceneObject& target) {
        std::string err = CheckOperation(*engine, target, op);
        // The target is bound only when it offers the operation; otherwise the text goes back to
        // the loader as the error. Events on the animation's own object are not checked here.
        if (err.empty()) ev->binding.target = Ref<SceneObject>(&target);
        return err;
      });
    }
    if (std::holds_alternative<Ref<SceneObject>>(ev->binding.argument)) {
      // ReadBindingArgument accepted it: {"object": path}.
      ctx.ResolveObject(e["argument"]["object"].get<std::string>(), [ev](SceneObject& target) {
        ev->binding.argument = Ref<SceneObject>(&target);
        return std::string();
      });
    }
  }
}

}  // namespace

// Compares the whole name exactly, case included, and leaves out untouched when nothing matches.
bool ParseClipProperty(std::string_view name, ClipProperty& out) {
  static const std::pair<std::string_view, ClipProperty> kNames[] = {
      {"localPosition.x", ClipProperty::PositionX}, {"localPosition.y", ClipProperty::PositionY},
      {"localPosition.z", ClipProperty::PositionZ}, {"localEulerAngles.x", ClipProperty::EulerX},
      {"localEulerAngles.y", ClipProperty::EulerY}, {"localEulerAngles.z", ClipProperty::EulerZ},
      {"localScale.x", ClipProperty::ScaleX},       {"localScale.y", ClipProperty::ScaleY},
      {"localScale.z", ClipProperty::ScaleZ},       {"active", ClipProperty::Active},
  };
  for (const auto& [n, p] : kNames) {
    if (n == name) {
      out = p;
      return true;
    }
  }
  return false;
}

void FieldCodec<AnimationClip>::Read(const FieldSource& s, AnimationClip& v, LoadContext& ctx) {
  if (s.isObject()) {
    // Written in the scene file: a problem is told at its own value there.
    try {
      ParseClip(JsonOf(s), v, ctx);
    } catch (const JsonProblem& p) {
      ctx.ErrorAt(FieldSource(p.value), p.key, p.message);
    }
    // Reached after a failed parse as well, so an inline clip is never tried as a path.
    return;
  }
  if (!s.isString()) {
    ctx.Error("expected a clip object or the path of a clip file");
    return;
  }
  const std::optional<JsonDocument> doc = ReadFieldFile(s.asString(), "clip", ctx);
  if (!doc) return;
  try {
    ParseClip(doc->root(), v, ctx);
  } catch (const JsonProblem& p) {
    // The problem points into doc, so it has to be turned into text here while doc is alive. It is
    // reported on the scene field that named the file.
    ctx.Error(doc->Describe(p));
  }
}

}  // namespace engine
