#include "engine/anim/animation_controller_asset.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/anim/animation_system.h"
#include "engine/core/engine.h"
#include "engine/core/json_field.h"

namespace engine {

namespace {

using nlohmann::json;

struct Failure {
  std::string message;
};

const char* TypeName(const json& j) {
  return j.type_name();
}

std::string Str(const json& obj, const char* key, const std::string& where, bool required,
                std::string fallback = "") {
  if (!obj.contains(key)) {
    if (required) throw Failure{fmt::format("{}: missing \"{}\"", where, key)};
    return fallback;
  }
  const json& v = obj[key];
  if (!v.is_string())
    throw Failure{fmt::format("{}.{}: expected a string, found {}", where, key, TypeName(v))};
  return v.get<std::string>();
}

float Num(const json& obj, const char* key, const std::string& where, float fallback) {
  if (!obj.contains(key)) return fallback;
  const json& v = obj[key];
  if (!v.is_number())
    throw Failure{fmt::format("{}.{}: expected a number, found {}", where, key, TypeName(v))};
  return v.get<float>();
}

bool Bool(const json& obj, const char* key, const std::string& where, bool fallback) {
  if (!obj.contains(key)) return fallback;
  const json& v = obj[key];
  if (!v.is_boolean())
    throw Failure{fmt::format("{}.{}: expected true or false, found {}", where, key, TypeName(v))};
  return v.get<bool>();
}

const json& Arr(const json& obj, const char* key, const std::string& where) {
  static const json empty = json::array();
  if (!obj.contains(key)) return empty;
  const json& v = obj[key];
  if (!v.is_array())
    throw Failure{fmt::format("{}.{}: expected an array, found {}", where, key, TypeName(v))};
  return v;
}

void ExpectObject(const json& v, const std::string& where) {
  if (!v.is_object())
    throw Failure{fmt::format("{}: expected an object, found {}", where, TypeName(v))};
}

AnimatorParameterType ParseType(const std::string& s, const std::string& where) {
  if (s == "float") return AnimatorParameterType::Float;
  if (s == "int") return AnimatorParameterType::Int;
  if (s == "bool") return AnimatorParameterType::Bool;
  if (s == "trigger") return AnimatorParameterType::Trigger;
  throw Failure{
      fmt::format("{}.type: unknown parameter type '{}' (float, int, bool, trigger)", where, s)};
}

AnimatorConditionMode ParseMode(const std::string& s, const std::string& where) {
  if (s == "if") return AnimatorConditionMode::If;
  if (s == "ifNot") return AnimatorConditionMode::IfNot;
  if (s == "greater") return AnimatorConditionMode::Greater;
  if (s == "less") return AnimatorConditionMode::Less;
  if (s == "equals") return AnimatorConditionMode::Equals;
  if (s == "notEqual") return AnimatorConditionMode::NotEqual;
  throw Failure{fmt::format(
      "{}.mode: unknown condition mode '{}' (if, ifNot, greater, less, equals, notEqual)", where,
      s)};
}

bool ModeFits(AnimatorConditionMode mode, AnimatorParameterType type) {
  bool boolish = type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
  bool flag = mode == AnimatorConditionMode::If || mode == AnimatorConditionMode::IfNot;
  return boolish == flag;
}

AnimatorTransition ParseTransition(const json& t, const std::string& where,
                                   const AnimationControllerAsset& a, bool anyState) {
  ExpectObject(t, where);
  AnimatorTransition out;
  std::string to = Str(t, "to", where, true);
  out.target = a.FindState(to);
  if (out.target < 0) throw Failure{fmt::format("{}.to: unknown state '{}'", where, to)};
  out.hasExitTime = Bool(t, "hasExitTime", where, t.contains("exitTime"));
  out.exitTime = Num(t, "exitTime", where, 1.0f);
  if (anyState) out.canTransitionToSelf = Bool(t, "canTransitionToSelf", where, false);
  out.duration = Num(t, "duration", where, 0.15f);
  if (!(out.duration >= 0.0f) || !std::isfinite(out.duration))
    throw Failure{where + ".duration: expected a number of seconds, 0 or more"};
  const json& conds = Arr(t, "conditions", where);
  for (std::size_t i = 0; i < conds.size(); ++i) {
    std::string cw = fmt::format("{}.conditions[{}]", where, i);
    ExpectObject(conds[i], cw);
    AnimatorCondition c;
    std::string name = Str(conds[i], "parameter", cw, true);
    c.parameter = a.FindParameter(name);
    if (c.parameter < 0)
      throw Failure{fmt::format("{}.parameter: unknown parameter '{}'", cw, name)};
    c.mode = ParseMode(Str(conds[i], "mode", cw, true), cw);
    AnimatorParameterType type = a.parameters[c.parameter].type;
    if (!ModeFits(c.mode, type))
      throw Failure{fmt::format("{}.mode: '{}' does not fit the {} parameter '{}'", cw,
                                conds[i]["mode"].get<std::string>(), ToString(type), name)};
    bool needsThreshold =
        c.mode != AnimatorConditionMode::If && c.mode != AnimatorConditionMode::IfNot;
    if (needsThreshold && !conds[i].contains("threshold"))
      throw Failure{fmt::format("{}: missing \"threshold\"", cw)};
    c.threshold = Num(conds[i], "threshold", cw, 0.0f);
    out.conditions.push_back(c);
  }
  // Without either it would fire in every frame.
  if (out.conditions.empty() && !out.hasExitTime)
    throw Failure{fmt::format("{}: a transition needs a condition or an exit time", where)};
  return out;
}

void ParseBlend(const json& b, const std::string& where, const AnimationControllerAsset& a,
                AnimatorState& s) {
  ExpectObject(b, where);
  std::string name = Str(b, "parameter", where, true);
  s.blendParameter = a.FindParameter(name);
  if (s.blendParameter < 0 || a.parameters[s.blendParameter].type != AnimatorParameterType::Float)
    throw Failure{fmt::format("{}.parameter: no float parameter '{}'", where, name)};
  const json& motions = Arr(b, "motions", where);
  if (motions.empty()) throw Failure{where + ".motions: a blend needs at least one clip"};
  for (std::size_t i = 0; i < motions.size(); ++i) {
    std::string mw = fmt::format("{}.motions[{}]", where, i);
    ExpectObject(motions[i], mw);
    BlendMotion m{Str(motions[i], "clip", mw, true), Num(motions[i], "threshold", mw, 0.0f)};
    if (!s.blend.empty() && !(m.threshold > s.blend.back().threshold))
      throw Failure{mw + ".threshold: thresholds must increase"};
    s.blend.push_back(std::move(m));
  }
}

void Parse(const json& root, AnimationControllerAsset& a) {
  ExpectObject(root, "controller");
  const json& params = Arr(root, "parameters", "parameters");
  for (std::size_t i = 0; i < params.size(); ++i) {
    std::string where = fmt::format("parameters[{}]", i);
    ExpectObject(params[i], where);
    AnimatorParameter p;
    p.name = Str(params[i], "name", where, true);
    if (a.FindParameter(p.name) >= 0)
      throw Failure{fmt::format("{}.name: parameter '{}' is declared twice", where, p.name)};
    p.type = ParseType(Str(params[i], "type", where, true), where);
    if (params[i].contains("default")) {
      const json& d = params[i]["default"];
      switch (p.type) {
        case AnimatorParameterType::Float:
          if (!d.is_number()) throw Failure{where + ".default: expected a number"};
          p.defaultFloat = d.get<float>();
          break;
        case AnimatorParameterType::Int:
          if (!d.is_number_integer()) throw Failure{where + ".default: expected an integer"};
          p.defaultInt = d.get<int32_t>();
          break;
        case AnimatorParameterType::Bool:
        case AnimatorParameterType::Trigger:
          if (!d.is_boolean()) throw Failure{where + ".default: expected true or false"};
          p.defaultBool = d.get<bool>();
          break;
      }
    }
    a.parameters.push_back(std::move(p));
  }
  const json& states = Arr(root, "states", "states");
  if (states.empty()) throw Failure{"states: a controller needs at least one state"};
  // Names first, so transitions may point forward.
  for (std::size_t i = 0; i < states.size(); ++i) {
    std::string where = fmt::format("states[{}]", i);
    ExpectObject(states[i], where);
    AnimatorState s;
    s.name = Str(states[i], "name", where, true);
    if (a.FindState(s.name) >= 0)
      throw Failure{fmt::format("{}.name: state '{}' is declared twice", where, s.name)};
    s.clip = Str(states[i], "clip", where, false);
    s.length = Num(states[i], "length", where, 1.0f);
    if (!(s.length > 0.0f)) throw Failure{where + ".length: must be greater than 0"};
    s.speed = Num(states[i], "speed", where, 1.0f);
    s.loop = Bool(states[i], "loop", where, true);
    std::string sp = Str(states[i], "speedParameter", where, false);
    if (!sp.empty()) {
      s.speedParameter = a.FindParameter(sp);
      if (s.speedParameter < 0 ||
          a.parameters[s.speedParameter].type != AnimatorParameterType::Float)
        throw Failure{fmt::format("{}.speedParameter: no float parameter '{}'", where, sp)};
    }
    if (states[i].contains("blend")) ParseBlend(states[i]["blend"], where + ".blend", a, s);
    a.states.push_back(std::move(s));
  }
  for (std::size_t i = 0; i < states.size(); ++i) {
    std::string where = fmt::format("states[{}]", i);
    const json& ts = Arr(states[i], "transitions", where);
    for (std::size_t k = 0; k < ts.size(); ++k)
      a.states[i].transitions.push_back(
          ParseTransition(ts[k], fmt::format("{}.transitions[{}]", where, k), a, false));
  }
  const json& any = Arr(root, "anyState", "anyState");
  for (std::size_t k = 0; k < any.size(); ++k)
    a.anyStateTransitions.push_back(
        ParseTransition(any[k], fmt::format("anyState[{}]", k), a, true));
  std::string def = Str(root, "defaultState", "controller", false);
  if (!def.empty()) {
    a.defaultState = a.FindState(def);
    if (a.defaultState < 0) throw Failure{fmt::format("defaultState: unknown state '{}'", def)};
  }
}

ControllerAssetResult ParseJson(const json& root, const std::string& label) {
  auto asset = std::make_shared<AnimationControllerAsset>();
  asset->source = label;
  try {
    Parse(root, *asset);
  } catch (const Failure& f) {
    return {nullptr, label + ": " + f.message};
  } catch (const json::exception& e) {
    return {nullptr, label + ": " + e.what()};
  }
  return {std::move(asset), ""};
}

// A content-relative path that stays inside the content folder.

}  // namespace

std::string_view ToString(AnimatorParameterType type) {
  switch (type) {
    case AnimatorParameterType::Float:
      return "float";
    case AnimatorParameterType::Int:
      return "int";
    case AnimatorParameterType::Bool:
      return "bool";
    case AnimatorParameterType::Trigger:
      return "trigger";
  }
  return "?";
}

int AnimationControllerAsset::FindParameter(std::string_view name) const {
  for (std::size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimationControllerAsset::FindState(std::string_view name) const {
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

ControllerAssetResult ParseControllerAssetText(std::string_view text, const std::string& label) {
  json root = json::parse(text, nullptr, false);
  if (root.is_discarded()) return {nullptr, label + ": not valid JSON"};
  return ParseJson(root, label);
}

ControllerAssetResult ParseControllerAsset(const FieldSource& s, const std::string& label) {
  return ParseJson(JsonOf(s), label);
}

ControllerAssetResult LoadControllerAsset(const std::filesystem::path& file,
                                          const std::string& label) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {nullptr, label + ": cannot open the file"};
  std::ostringstream text;
  text << in.rdbuf();
  return ParseControllerAssetText(text.str(), label);
}

ControllerAssetResult AnimationSystem::LoadController(const std::string& path) {
  if (auto it = controllers_.find(path); it != controllers_.end()) return it->second;
  ControllerAssetResult r;
  if (!SafeRelative(path)) {
    r.error = path + ": a controller path must stay inside the content folder";
  } else {
    r = LoadControllerAsset(engine_.ResolveResource(path, "", ResourceFolder::Content)
                                .value_or(std::filesystem::path{}),
                            path);
  }
  controllers_.emplace(path, r);
  return r;
}

void FieldCodec<ControllerAssetRef>::Read(const FieldSource& s, ControllerAssetRef& v,
                                          LoadContext& ctx) {
  if (s.isNull()) {
    v = {};
    return;
  }
  ControllerAssetResult r;
  if (s.isString()) {
    std::string path = s.asString();
    if (path.empty()) {
      v = {};
      return;
    }
    if (AnimationSystem* anim = ctx.engine().Get<AnimationSystem>()) {
      r = anim->LoadController(path);
    } else if (!SafeRelative(path)) {
      r.error = path + ": a controller path must stay inside the content folder";
    } else {
      r = LoadControllerAsset(ctx.engine()
                                  .ResolveResource(path, "", ResourceFolder::Content)
                                  .value_or(std::filesystem::path{}),
                              path);
    }
    v.path = path;
  } else if (s.isObject()) {
    r = ParseControllerAsset(s, "inline controller");
    v.path.clear();
  } else {
    ctx.Error("expected a controller file path or an inline controller object");
    return;
  }
  if (!r) {
    ctx.Error(r.error);
    return;
  }
  v.asset = r.asset;
}

}  // namespace engine
