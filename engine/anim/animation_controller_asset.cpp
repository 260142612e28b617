/*
 * Builds controller assets from JSON, out of a file, a text or an object written in the scene.
 * Parse reads parameters, then states, then transitions, because each step looks up names from the
 * ones before and stores them as indices. The first problem is thrown as a JsonProblem pointing at
 * the bad value; ParseDocument turns it into error text, while an inline controller has it
 * reported at its place in the scene. Controllers named by path are kept by the AnimationSystem,
 * so fields with the same path share one asset.
 */
#include "engine/anim/animation_controller_asset.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/anim/animation_system.h"
#include "engine/core/engine.h"
#include "engine/core/json_document.h"
#include "engine/core/json_field.h"

namespace engine {

namespace {

using nlohmann::json;

// A problem with `at` (or with its member `key`), thrown to the reader's caller.
[[noreturn]] void Fail(const json& at, std::string message, std::string key = "") {
  // Keeps a pointer to the value, so the JSON must still be alive where this is caught. The key
  // names a member of that value, which may be one that is absent.
  throw JsonProblem{&at, std::move(key), std::move(message)};
}

AnimatorParameterType ParseType(const json& at) {
  const std::string s = at.get<std::string>();
  if (s == "float") return AnimatorParameterType::Float;
  if (s == "int") return AnimatorParameterType::Int;
  if (s == "bool") return AnimatorParameterType::Bool;
  if (s == "trigger") return AnimatorParameterType::Trigger;
  Fail(at, fmt::format("unknown parameter type '{}' (float, int, bool, trigger)", s));
}

AnimatorConditionMode ParseMode(const json& at) {
  const std::string s = at.get<std::string>();
  if (s == "if") return AnimatorConditionMode::If;
  if (s == "ifNot") return AnimatorConditionMode::IfNot;
  if (s == "greater") return AnimatorConditionMode::Greater;
  if (s == "less") return AnimatorConditionMode::Less;
  if (s == "equals") return AnimatorConditionMode::Equals;
  if (s == "notEqual") return AnimatorConditionMode::NotEqual;
  Fail(at,
       fmt::format("unknown condition mode '{}' (if, ifNot, greater, less, equals, notEqual)", s));
}

// Flag modes go with bool and trigger, number modes with float and int. "greater" on a bool
// compares true with false and is refused; on an int it compares false with false and fits.
bool ModeFits(AnimatorConditionMode mode, AnimatorParameterType type) {
  bool boolish = type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
  bool flag = mode == AnimatorConditionMode::If || mode == AnimatorConditionMode::IfNot;
  return boolish == flag;
}

// A string member that must be there, checked to be a string.
const json& RequiredString(const json& obj, std::string_view key) {
  // Returns the JSON value and not its text, so the caller can still point an error at it.
  const json& v = json_read::Require(obj, key);
  if (!v.is_string()) json_read::Expected(v, "a string");
  return v;
}

AnimatorTransition ParseTransition(const json& t, const AnimationControllerAsset& a,
                                   bool anyState) {
  json_read::Object(t);
  AnimatorTransition out;
  const json& to = RequiredString(t, "to");
  // Needs every state to be in the asset already, which is why Parse reads transitions in a second
  // pass.
  out.target = a.FindState(to.get<std::string>());
  if (out.target < 0) Fail(to, fmt::format("unknown state '{}'", to.get<std::string>()));
  // Writing an exitTime is enough to switch it on; an explicit hasExitTime of false still wins.
  // With hasExitTime true and no time given, the transition waits for one full pass of the state.
  out.hasExitTime = json_read::Bool(t, "hasExitTime", t.contains("exitTime"));
  out.exitTime = json_read::Float(t, "exitTime", 1.0f);
  // Read only for any-state transitions, the only ones for which the controller's Update looks at
  // it.
  if (anyState) out.canTransitionToSelf = json_read::Bool(t, "canTransitionToSelf", false);
  out.duration = json_read::Float(t, "duration", 0.15f);
  // Zero is allowed and means no cross-fade. The default passes this test, so when it fails the
  // member is present and can be indexed for the error.
  if (!(out.duration >= 0.0f) || !std::isfinite(out.duration))
    Fail(t["duration"], "expected a number of seconds, 0 or more");
  for (const json& cond : json_read::Array(t, "conditions")) {
    json_read::Object(cond);
    AnimatorCondition c;
    const json& parameter = RequiredString(cond, "parameter");
    const std::string name = parameter.get<std::string>();
    c.parameter = a.FindParameter(name);
    if (c.parameter < 0) Fail(parameter, fmt::format("unknown parameter '{}'", name));
    const json& mode = RequiredString(cond, "mode");
    c.mode = ParseMode(mode);
    // The index was checked just above, so the lookup is in range.
    AnimatorParameterType type = a.parameters[static_cast<std::size_t>(c.parameter)].type;
    if (!ModeFits(c.mode, type))
      Fail(mode, fmt::format("'{}' does not fit the {} parameter '{}'", mode.get<std::string>(),
                             ToString(type), name));
    bool needsThreshold =
        c.mode != AnimatorConditionMode::If && c.mode != AnimatorConditionMode::IfNot;
    // Without this check a forgotten threshold would quietly compare against 0.
    if (needsThreshold && !cond.contains("threshold"))
      Fail(cond, "missing \"threshold\"", "threshold");
    c.threshold = json_read::Float(cond, "threshold", 0.0f);
    out.conditions.push_back(c);
  }
  // Without either it would fire in every frame.
  if (out.conditions.empty() && !out.hasExitTime)
    Fail(t, "a transition needs a condition or an exit time");
  return out;
}

void ParseBlend(const json& b, const AnimationControllerAsset& a, AnimatorState& s) {
  json_read::Object(b);
  const json& parameter = RequiredString(b, "parameter");
  s.blendParameter = a.FindParameter(parameter.get<std::string>());
  // The index is tested first, since -1 must not reach the parameter list.
  if (s.blendParameter < 0 ||
      a.parameters[static_cast<std::size_t>(s.blendParameter)].type != AnimatorParameterType::Float)
    Fail(parameter, fmt::format("no float parameter '{}'", parameter.get<std::string>()));
  const json& motions = json_read::Array(b, "motions");
  // Told on the blend with the key, not on the list, because the list may not be written at all.
  if (motions.empty()) Fail(b, "a blend needs at least one clip", "motions");
  for (const json& motion : motions) {
    json_read::Object(motion);
    BlendMotion m{json_read::RequireString(motion, "clip"),
                  json_read::Float(motion, "threshold", 0.0f)};
    // Each threshold must be strictly above the one before, so 0, 0.5, 0.5 fails at the third.
    // Neighbours therefore never have a gap of 0 between them.
    if (!s.blend.empty() && !(m.threshold > s.blend.back().threshold))
      Fail(motion, "thresholds must increase", "threshold");
    s.blend.push_back(std::move(m));
  }
}

void Parse(const json& root, AnimationControllerAsset& a) {
  json_read::Object(root);
  for (const json& param : json_read::Array(root, "parameters")) {
    json_read::Object(param);
    AnimatorParameter p;
    p.name = json_read::RequireString(param, "name");
    // Lookups return the first match, so a second parameter of the same name could never be
    // reached.
    if (a.FindParameter(p.name) >= 0)
      Fail(param["name"], fmt::format("parameter '{}' is declared twice", p.name));
    p.type = ParseType(RequiredString(param, "type"));
    if (const json* d = json_read::Find(param, "default")) {
      // Only the default that belongs to the declared type is filled in.
      switch (p.type) {
        case AnimatorParameterType::Float:
          if (!d->is_number()) Fail(*d, "expected a number");
          p.defaultFloat = d->get<float>();
          break;
        case AnimatorParameterType::Int:
          // Stricter than the float case: 3.0 is refused here because it is written as a fraction,
          // while a float parameter accepts 3.
          if (!d->is_number_integer()) Fail(*d, "expected an integer");
          p.defaultInt = d->get<int32_t>();
          break;
        case AnimatorParameterType::Bool:
        case AnimatorParameterType::Trigger:
          if (!d->is_boolean()) Fail(*d, "expected true or false");
          p.defaultBool = d->get<bool>();
          break;
      }
    }
    a.parameters.push_back(std::move(p));
  }
  const json& states = json_read::Array(root, "states");
  if (states.empty()) Fail(root, "a controller needs at least one state", "states");
  // Names first, so transitions may point forward.
  for (const json& state : states) {
    json_read::Object(state);
    AnimatorState s;
    s.name = json_read::RequireString(state, "name");
    if (a.FindState(s.name) >= 0)
      Fail(state["name"], fmt::format("state '{}' is declared twice", s.name));
    s.clip = json_read::String(state, "clip", "");
    s.length = json_read::Float(state, "length", 1.0f);
    // The controller divides state time by this length, so 0 must not get through. The default of
    // 1 passes, so a failing length is one that was written.
    if (!(s.length > 0.0f)) Fail(state["length"], "must be greater than 0");
    s.speed = json_read::Float(state, "speed", 1.0f);
    s.loop = json_read::Bool(state, "loop", true);
    const std::string sp = json_read::String(state, "speedParameter", "");
    // An empty name is treated like a missing one: no parameter scales the speed.
    if (!sp.empty()) {
      s.speedParameter = a.FindParameter(sp);
      if (s.speedParameter < 0 || a.parameters[static_cast<std::size_t>(s.speedParameter)].type !=
                                      AnimatorParameterType::Float)
        Fail(state["speedParameter"], fmt::format("no float parameter '{}'", sp));
    }
    // Runs while s is still local; the next line moves it into the asset.
    if (const json* blend = json_read::Find(state, "blend")) ParseBlend(*blend, a, s);
    a.states.push_back(std::move(s));
  }
  // States were added one for one in file order, so index i is the same state in the JSON and in
  // the asset.
  for (std::size_t i = 0; i < states.size(); ++i)
    for (const json& t : json_read::Array(states[i], "transitions"))
      a.states[i].transitions.push_back(ParseTransition(t, a, false));
  for (const json& t : json_read::Array(root, "anyState"))
    a.anyStateTransitions.push_back(ParseTransition(t, a, true));
  // Without a name the index keeps its initial value, and the controller starts in the first state
  // if that value is out of range.
  const std::string def = json_read::String(root, "defaultState", "");
  if (!def.empty()) {
    a.defaultState = a.FindState(def);
    if (a.defaultState < 0) Fail(root["defaultState"], fmt::format("unknown state '{}'", def));
  }
}

// The controller written in `root`; a problem is thrown as a JsonProblem.
std::shared_ptr<AnimationControllerAsset> ParseValue(const json& root, const std::string& label) {
  auto asset = std::make_shared<AnimationControllerAsset>();
  asset->source = label;
  try {
    Parse(root, *asset);
  } catch (const json::exception& e) {
    // Errors raised by the JSON library itself carry no place, so they are put on the root.
    // Callers then have one kind of exception to catch.
    throw JsonProblem{&root, "", e.what()};
  }
  return asset;
}

ControllerAssetResult ParseDocument(const JsonDocument& doc) {
  // Text that is not valid JSON stops here with the document's own message.
  if (!doc.ok()) return {nullptr, doc.ErrorText()};
  try {
    return {ParseValue(doc.root(), doc.label()), ""};
  } catch (const JsonProblem& p) {
    // The result holds either an asset or a message. The text is made while doc, which the problem
    // points into, still exists.
    return {nullptr, doc.Describe(p)};
  }
}

// A content-relative path that stays inside the content folder.

}  // namespace

// Gives the same words that ParseType accepts, so messages match what is written in the file.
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

// Exact, case-sensitive search; -1 means not found, and callers test for it before using the
// index.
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
  return ParseDocument(JsonDocument::Parse(std::string(text), label));
}

ControllerAssetResult LoadControllerAsset(const std::filesystem::path& file,
                                          const std::string& label) {
  // Binary mode hands the bytes to the parser unchanged, without line-end conversion.
  std::ifstream in(file, std::ios::binary);
  // An empty path, which callers pass when the resource cannot be resolved, also ends here.
  if (!in) return {nullptr, label + ": cannot open the file"};
  std::ostringstream text;
  text << in.rdbuf();
  return ParseControllerAssetText(text.str(), label);
}

ControllerAssetResult AnimationSystem::LoadController(const std::string& path) {
  // Hands back an earlier result for the same path text, failures included, without going to disk.
  if (auto it = controllers_.find(path); it != controllers_.end()) return it->second;
  ControllerAssetResult r;
  // Checked before the path is resolved, so a path leading out of the content folder is never
  // opened.
  if (!SafeRelative(path)) {
    r.error = path + ": a controller path must stay inside the content folder";
  } else {
    r = LoadControllerAsset(engine_.ResolveResource(path, "", ResourceFolder::Content)
                                .value_or(std::filesystem::path{}),
                            path);
  }
  // Errors are stored too: a second field naming a missing file gets the same message without
  // another attempt.
  controllers_.emplace(path, r);
  return r;
}

void FieldCodec<ControllerAssetRef>::Read(const FieldSource& s, ControllerAssetRef& v,
                                          LoadContext& ctx) {
  // Null clears both path and asset, as an empty path does below.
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
      // Goes through the shared store. The branches below serve an engine without an animation
      // system, where the same checks apply but each field loads its own copy.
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
    // Written in the scene file: a problem is told at its own value there.
    try {
      // Each inline object makes an asset of its own, which is not shared.
      v.asset = ParseValue(JsonOf(s), "inline controller");
    } catch (const JsonProblem& p) {
      ctx.ErrorAt(FieldSource(p.value), p.key, p.message);
    }
    // An inline controller has no file, so a path from an earlier read must not remain.
    v.path.clear();
    return;
  } else {
    ctx.Error("expected a controller file path or an inline controller object");
    return;
  }
  // The one place where failures of all the path branches are reported.
  if (!r) {
    ctx.Error(r.error);
    return;
  }
  v.asset = r.asset;
}

}  // namespace engine
