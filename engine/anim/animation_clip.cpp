#include "engine/anim/animation_clip.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/json_field.h"

namespace engine {

namespace {

using nlohmann::json;

// Does any component of `target` offer `operation`?
std::string CheckOperation(const Engine& engine, SceneObject& target,
                           const std::string& operation) {
  for (const auto& c : target.components()) {
    const TypeInfo* info = engine.types().Of(*c);
    if (info && info->FindOperation(operation)) return "";
  }
  return fmt::format("object '{}' has no component with an operation '{}'", target.path(),
                     operation);
}

struct Parsed {
  std::string error;
};

// Parses one clip from JSON; object references (event targets and object arguments) are handed
// to the loader to resolve once every object of the file exists.
std::string ParseClip(const json& j, AnimationClip& clip, LoadContext& ctx,
                      const std::string& label) {
  if (!j.is_object()) return label + ": expected a clip object";
  auto where = [&](const std::string& s) { return label + ": " + s; };
  if (!j.contains("name") || !j["name"].is_string()) return where("missing clip \"name\"");
  clip = AnimationClip{};
  clip.name = j["name"].get<std::string>();
  if (j.contains("wrap")) {
    if (!j["wrap"].is_string()) return where("wrap: expected \"once\", \"loop\" or \"clamp\"");
    std::string w = j["wrap"].get<std::string>();
    if (w == "once")
      clip.wrap = ClipWrap::Once;
    else if (w == "loop")
      clip.wrap = ClipWrap::Loop;
    else if (w == "clamp")
      clip.wrap = ClipWrap::Clamp;
    else
      return where("wrap: unknown wrap mode '" + w + "' (once, loop, clamp)");
  }
  float lastTime = 0.0f;
  if (j.contains("curves")) {
    if (!j["curves"].is_array()) return where("curves: expected an array");
    const json& curves = j["curves"];
    for (std::size_t i = 0; i < curves.size(); ++i) {
      std::string cw = fmt::format("curves[{}]", i);
      const json& c = curves[i];
      if (!c.is_object()) return where(cw + ": expected an object");
      ClipCurve curve;
      if (c.contains("path")) {
        if (!c["path"].is_string()) return where(cw + ".path: expected a string");
        curve.path = c["path"].get<std::string>();
      }
      if (!c.contains("property") || !c["property"].is_string())
        return where(cw + ": missing \"property\"");
      std::string prop = c["property"].get<std::string>();
      if (!ParseClipProperty(prop, curve.property))
        return where(cw + ".property: unknown property '" + prop +
                     "' (localPosition.x|y|z, localEulerAngles.x|y|z, localScale.x|y|z, active)");
      if (!c.contains("keys")) return where(cw + ": missing \"keys\"");
      std::string err = ReadCurve(FieldSource(&c["keys"]), curve.curve);
      if (!err.empty()) return where(cw + "." + err);
      if (curve.curve.length() == 0) return where(cw + ".keys: a curve needs at least one key");
      lastTime = std::max(lastTime, curve.curve.endTime());
      clip.curves.push_back(std::move(curve));
    }
  }
  if (j.contains("events")) {
    if (!j["events"].is_array()) return where("events: expected an array");
    const json& events = j["events"];
    for (std::size_t i = 0; i < events.size(); ++i) {
      std::string ew = fmt::format("events[{}]", i);
      const json& e = events[i];
      if (!e.is_object()) return where(ew + ": expected an object");
      AnimationEvent ev;
      if (!e.contains("time") || !e["time"].is_number()) return where(ew + ": missing \"time\"");
      ev.time = e["time"].get<float>();
      if (ev.time < 0.0f) return where(ew + ".time: must not be negative");
      if (!e.contains("operation") || !e["operation"].is_string() ||
          e["operation"].get<std::string>().empty())
        return where(ew + ": missing \"operation\"");
      ev.binding.operation = e["operation"].get<std::string>();
      if (e.contains("target") && !e["target"].is_null()) {
        if (!e["target"].is_string()) return where(ew + ".target: expected an object path");
        ev.ownObject = false;
      }
      if (e.contains("argument")) {
        std::string objectPath;
        if (std::string error = ReadBindingArgument(e["argument"], ev.binding.argument, objectPath);
            !error.empty())
          return where(ew + ".argument: " + error);
      }
      lastTime = std::max(lastTime, ev.time);
      clip.events.push_back(std::move(ev));
    }
  }
  clip.length = lastTime;
  if (j.contains("length")) {
    if (!j["length"].is_number() || j["length"].get<float>() < 0.0f)
      return where("length: expected a number of seconds, 0 or more");
    clip.length = j["length"].get<float>();
  }
  // Sort events by time, keeping the file order of events at the same time; then ask for the
  // objects they name, now that their addresses are settled.
  std::vector<std::pair<AnimationEvent, const json*>> paired;
  for (std::size_t i = 0; i < clip.events.size(); ++i)
    paired.emplace_back(clip.events[i], &j["events"][i]);
  std::stable_sort(paired.begin(), paired.end(),
                   [](const auto& a, const auto& b) { return a.first.time < b.first.time; });
  clip.events.clear();
  for (auto& p : paired) clip.events.push_back(p.first);
  Engine* engine = &ctx.engine();
  for (std::size_t i = 0; i < paired.size(); ++i) {
    const json& e = *paired[i].second;
    AnimationEvent* ev = &clip.events[i];
    if (!ev->ownObject) {
      std::string op = ev->binding.operation;
      ctx.ResolveObject(e["target"].get<std::string>(), [ev, engine, op](SceneObject& target) {
        std::string err = CheckOperation(*engine, target, op);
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
  return "";
}

}  // namespace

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
  std::string label;
  json root;
  if (s.isString()) {
    std::string path = s.asString();
    label = path;
    if (!SafeRelative(path)) {
      ctx.Error(path + ": a clip path must stay inside the content folder");
      return;
    }
    const auto file = ctx.engine().ResolveResource(path, "", ResourceFolder::Content);
    std::ifstream in;
    if (file) in.open(*file, std::ios::binary);
    if (!file || !in) {
      ctx.Error(path + ": cannot open the clip file");
      return;
    }
    std::ostringstream text;
    text << in.rdbuf();
    root = json::parse(text.str(), nullptr, false);
    if (root.is_discarded()) {
      ctx.Error(path + ": not valid JSON");
      return;
    }
  } else if (s.isObject()) {
    label = "clip";
    root = JsonOf(s);
  } else {
    ctx.Error("expected a clip object or the path of a clip file");
    return;
  }
  std::string err = ParseClip(root, v, ctx, label);
  if (!err.empty()) ctx.Error(err);
}

}  // namespace engine
