/*
 * Feeds one arbitrary input to a loader and tests what comes back. Each check takes the same path:
 * load, hold a refusal to its own rules where it has any, hold an accepted result to its
 * invariants, then, for scenes, controllers, clips and models, run it in a QuietWorld. The first
 * broken rule is returned as a short text and ends the check. The worlds share one type registry,
 * while the game's statics are reset before and after each of them.
 */
#include "tests/support/input_checks.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>

#include <nlohmann/json.hpp>

#include "app/engine_setup.h"
#include "app/input_script.h"
#include "engine/anim/animation_controller.h"
#include "engine/anim/clip_animation.h"
#include "engine/audio/audio_clip.h"
#include "engine/log/game_log.h"
#include "engine/model/model.h"
#include "engine/model/model_asset.h"
#include "engine/model/model_pose.h"
#include "engine/storage/memory_settings.h"
#include "engine/storage/sqlite_settings.h"
#include "game/auction/sell_object.h"
#include "game/audio/audio_mixer.h"
#include "game/core/global.h"
#include "game/services/my_ads.h"
#include "game/services/my_analytics.h"
#include "game/theft/object_logic.h"

namespace test {

namespace {

namespace fs = std::filesystem;

// Built on the first call and kept until the process ends, so a run over many inputs registers the
// types once.
const engine::TypeRegistry& AllTypes() {
  static const std::unique_ptr<engine::TypeRegistry> types = burglar::CreateTypeRegistry();
  return *types;
}

// Static members outlive an engine. A game class that gains such state needs its reset here, or
// one input could change the result of the next.
void ResetGameState() {
  game::core::Global::ResetStatics();
  game::audio::AudioMixer::ResetStatics();
  game::auction::SellObject::ResetStatics();
  game::theft::ObjectLogic::ResetStatics();
  Quillmoor::Scripts::MyAnalytics::MyAnalytics::ResetStatics();
  Quillmoor::Scripts::MyAds::MyAds::ResetStatics();
}

// A headless game engine with quiet recording services. The game's process-wide state is put
// back to its start values around each world, so one input's outcome does not depend on the
// inputs checked before it.
class QuietWorld {
 public:
  QuietWorld() {
    ResetGameState();
    engine::Services services;
    services.log = &log_;
    services.diagnostics = &diagnostics_;
    services.settings = &settings_;
    game_ = burglar::CreateEngine(AllTypes(), services, burglar::DefaultContentDir());
  }
  ~QuietWorld() {
    // The engine goes before the reset, so whatever its teardown leaves in the statics is wiped
    // too.
    game_.engine.reset();
    ResetGameState();
  }
  // The services handed to the engine point at members of this object, so a copy would leave them
  // pointing at the original.
  QuietWorld(const QuietWorld&) = delete;
  QuietWorld& operator=(const QuietWorld&) = delete;

  engine::Engine& engine() { return *game_.engine; }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) game_.engine->Step(1.0f / 60.0f);
  }

 private:
  // The three recorders stand before game_ so that they are destroyed after it.
  engine::RecordingGameLog log_;
  engine::RecordingDiagnostics diagnostics_;
  engine::MemorySettings settings_;
  burglar::GameEngine game_;
};

// Sets every parameter anew, with values that change by round so conditions are met from both
// sides. Over rounds 0 to 5 a float alternates between 2.0 and -1.5, an int climbs from -1 to 4, a
// bool is true on even rounds, and triggers are set each time.
void Drive(engine::AnimationController& anim, const engine::AnimationControllerAsset& asset,
           int round) {
  for (const engine::AnimatorParameter& p : asset.parameters) {
    switch (p.type) {
      case engine::AnimatorParameterType::Float:
        anim.SetFloat(p.name, round % 2 ? -1.5f : 2.0f);
        break;
      case engine::AnimatorParameterType::Int:
        anim.SetInteger(p.name, round - 1);
        break;
      case engine::AnimatorParameterType::Bool:
        anim.SetBool(p.name, round % 2 == 0);
        break;
      case engine::AnimatorParameterType::Trigger:
        anim.SetTrigger(p.name);
        break;
    }
  }
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

std::string CheckSceneText(std::string_view text) {
  QuietWorld world;
  const engine::LoadResult loaded = world.engine().LoadSceneFromText(text, "fuzz.json", 1);
  if (!loaded) {
    // A refusal must explain itself and leave no half-built scene: the world was empty before the
    // load, so a root object now can only come from it.
    if (loaded.error.message.empty()) return "a failed load says nothing";
    if (!world.engine().roots().empty()) return "a failed load left objects in the world";
    return "";
  }
  world.Frames(3);
  return "";
}

std::string CheckControllerText(std::string_view text) {
  engine::ControllerAssetResult parsed = engine::ParseControllerAssetText(text, "fuzz");
  if (!parsed) return parsed.error.empty() ? "a refused controller says nothing" : "";
  const engine::AnimationControllerAsset& asset = *parsed.asset;
  // Without states there is no default to check and nothing to play.
  if (asset.states.empty()) return "";
  if (asset.defaultState < 0 || asset.defaultState >= static_cast<int>(asset.states.size()))
    return "default state out of range";

  QuietWorld world;
  engine::SceneObject& object = world.engine().CreateObject("Animated");
  auto* anim = object.AddComponent<engine::AnimationController>();
  anim->SetController(parsed.asset);
  for (int round = 0; round < 6; ++round) {
    Drive(*anim, asset, round);
    world.Frames(2);
    // A direct update on top of the two frames: a long step of 0.75 s, or in round 3 a step of
    // zero, which must not turn the state time into NaN.
    anim->Update(round == 3 ? 0.0f : 0.75f);
    if (asset.FindState(anim->currentState()) < 0) return "the current state is not a state";
    if (std::isnan(anim->stateTime())) return "state time is not a number";
  }
  return "";
}

std::string CheckClipText(std::string_view clip) {
  // The clip goes into the scene text as it is, so it must be one JSON value.
  if (!nlohmann::json::accept(clip)) return "";
  // Door carries the clip and has descendants Hinge and Leaf; Other is a second animated object
  // outside that hierarchy.
  const std::string scene =
      R"({"objects": [{"name": "Door", "components": [{"type": "ClipAnimation", "clips": [)" +
      std::string(clip) +
      R"(]}], "children": [{"name": "Hinge", "children": [{"name": "Leaf"}]}]},
       {"name": "Other", "components": [{"type": "ClipAnimation"}]}]})";
  QuietWorld world;
  // A clip the loader refuses is an acceptable outcome here; CheckSceneText holds the rules for
  // failed loads.
  if (!world.engine().LoadSceneFromText(scene, "clip.json", 1)) return "";
  engine::SceneObject* door = world.engine().FindObject("Door");
  if (!door) return "the loaded scene has no Door";
  auto* anim = door->GetComponent<engine::ClipAnimation>();
  if (!anim || anim->clipCount() != 1) return "the clip was not kept";
  // Copied, since the component that owns the clip may be gone by the time the name is used.
  const std::string name = anim->clips().front().name;
  anim->Play();
  world.Frames(20);
  // An event may have destroyed or stopped the animation meanwhile.
  if (door = world.engine().FindObject("Door"); door) {
    // Restarts by name after a third of a second, through a fresh lookup because the earlier
    // pointers may no longer be valid.
    if (auto* again = door->GetComponent<engine::ClipAnimation>()) again->Play(name);
  }
  world.Frames(70);
  return "";
}

std::string CheckModelBytes(std::span<const uint8_t> bytes) {
  const engine::ModelResult r = engine::ParseModel(bytes, "fuzz.glb");
  // rfind with position 0 matches only at the start, so this is a prefix test.
  if (!r) return r.error.rfind("fuzz.glb: ", 0) == 0 ? "" : "the error does not name the file";
  const engine::ModelAsset& m = *r.model;
  const std::size_t nodes = m.nodes.size();
  for (const engine::ModelNode& n : m.nodes) {
    // Only the upper bound is tested for parent, mesh and, further down, material: a negative
    // index stands for none, as the root check relies on for parents.
    if (n.parent >= static_cast<int>(nodes)) return "a parent out of range";
    if (n.mesh >= static_cast<int>(m.meshes.size())) return "a mesh out of range";
  }
  for (int root : m.roots)
    if (root < 0 || root >= static_cast<int>(nodes) ||
        m.nodes[static_cast<std::size_t>(root)].parent >= 0)
      return "a root that is not one";
  for (const engine::ModelMesh& mesh : m.meshes)
    for (const engine::ModelPrimitive& p : mesh.primitives) {
      if (p.indices.size() % 3 != 0) return "indices that make no whole triangles";
      for (uint32_t i : p.indices)
        if (i >= p.positions.size()) return "an index past the vertices";
      // Normals may be missing altogether, but if present there is one for each position.
      if (!p.normals.empty() && p.normals.size() != p.positions.size()) return "normals miscounted";
      if (p.material >= static_cast<int>(m.materials.size())) return "a material out of range";
    }
  // Builds a controller with one state per clip, named s0, s1 and so on, to play them all in turn.
  std::string controller = R"({"parameters": [], "states": [)";
  for (std::size_t i = 0; i < m.clips.size(); ++i) {
    const engine::ModelClip& clip = m.clips[i];
    for (const engine::ModelChannel& ch : clip.channels) {
      if (ch.times.size() != ch.values.size() || ch.times.empty()) return "keys miscounted";
      if (m.FindNode(ch.node) < 0) return "a channel on a node the model does not have";
    }
    // Each state hands over to the next a tenth of the way through, cross-fading.
    const std::string next = "s" + std::to_string((i + 1) % m.clips.size());
    controller += (i ? "," : "") +
                  nlohmann::json(
                      {{"name", "s" + std::to_string(i)},
                       {"clip", clip.name},
                       {"length", 1},
                       {"transitions", {{{"to", next}, {"hasExitTime", true}, {"exitTime", 0.1}}}}})
                      .dump();
  }
  if (m.clips.empty()) controller += R"({"name": "still"})";
  controller += "]}";
  // Shown under a Model and posed through every clip.
  QuietWorld world;
  engine::Engine& e = world.engine();
  engine::SceneObject& holder = e.CreateObject("Holder");
  // Kept inactive until both components have their assets, so they first become active fully set
  // up.
  holder.SetActive(false);
  auto* model = holder.AddComponent<engine::Model>();
  model->SetModel("fuzz.glb", r.model);
  auto* anim = holder.AddComponent<engine::AnimationController>();
  engine::ControllerAssetResult asset = engine::ParseControllerAssetText(controller, "fuzz");
  if (!asset) return "the clips' controller does not parse: " + asset.error;
  anim->SetController(asset.asset);
  holder.SetActive(true);
  // Eight frames per clip and one more: three clips give 25 frames, and a model without clips is
  // still posed once.
  for (std::size_t i = 0; i < m.clips.size() * 8 + 1; ++i) {
    world.Frames(1);
    engine::PoseModel(*anim);
  }
  return "";
}

std::string CheckInputScriptText(std::string_view text) {
  const burglar::InputScript script = burglar::ParseInputScript(text, "fuzz.jsonl");
  if (script.error) {
    if (!script.events.empty()) return "a refused script kept events";
    const auto lines = std::count(text.begin(), text.end(), '\n') + 1;
    if (script.error->line < 1 || script.error->line > lines) return "error line outside the text";
    if (script.error->message.empty()) return "an error says nothing";
    return "";
  }
  double last = 0.0;
  for (const burglar::InputEvent& e : script.events) {
    // Equal times are allowed. As last starts at 0, a negative first time fails as well.
    if (!std::isfinite(e.t) || e.t < last) return "event times out of order";
    last = e.t;
    if (e.op == burglar::InputEvent::Op::Click) {
      if (e.target.empty()) return "a click without a target";
    } else if (!std::isfinite(e.position.x) || !std::isfinite(e.position.y) || e.id < 0) {
      return "a pointer event with a bad position or id";
    }
  }
  return "";
}

std::string CheckWavBytes(std::span<const uint8_t> bytes) {
  const engine::AudioClipResult r = engine::ParseWav(bytes, "fuzz.wav", "fuzz");
  if (!r) return r.error.empty() ? "a refused file says nothing" : "";
  const engine::AudioClip& clip = *r.clip;
  if (clip.channels != 1 && clip.channels != 2) return "channel count";
  // The channel count is known to be 1 or 2 by now, so the remainder cannot divide by zero.
  if (clip.samples.size() % static_cast<size_t>(clip.channels) != 0) return "a part frame";
  // A sample takes at least one byte of the file, so more samples than bytes means a length was
  // believed without the data to back it.
  if (clip.samples.size() > bytes.size()) return "more samples than bytes";
  if (!std::isfinite(clip.lengthExact()) || clip.lengthExact() < 0) return "length";
  return "";
}

std::string CheckSettingsFile(std::span<const uint8_t> data, const fs::path& folder) {
  std::error_code ec;
  // Clears what an earlier input left, including files moved aside, so this store sees only its
  // own.
  for (const auto& entry : fs::directory_iterator(folder, ec)) fs::remove_all(entry.path(), ec);
  const fs::path file = folder / "settings.db";
  const std::string bytes(reinterpret_cast<const char*>(data.data()), data.size());
  // The temporary stream closes at the end of the statement, so the bytes are written out before
  // the store opens the file.
  std::ofstream(file, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

  bool saving = false;
  {
    // Declared before the store that points to it, so it outlives the store.
    engine::RecordingDiagnostics diagnostics;
    engine::SqliteSettings store(file, &diagnostics);
    const engine::SettingsStatus& status = store.status();
    if (status.problems.size() != diagnostics.warnings.size()) return "an unreported problem";
    if (status.movedAside && ReadAll(*status.movedAside) != bytes)
      return "the damaged file was not kept as it was";
    (void)store.GetInt("level");
    (void)store.GetString("version");
    store.SetInt("level", 7);
    store.SetString("version", "fuzz");
    if (store.GetInt("level") != 7 || store.GetString("version") != "fuzz")
      return "a value written is not read back";
    // Taken after the writes and copied out, because the store closes with this block and the
    // reopening below needs it closed.
    saving = store.status().saving;
  }
  // A store that says it is not saving promises nothing for the next opening, so only a saving one
  // is reopened.
  if (saving) {
    engine::SqliteSettings again(file);
    if (!again.status().problems.empty())
      return "a store it saved to reopens with problems: " + again.status().problems.front();
    if (again.GetInt("level") != 7 || again.GetString("version") != "fuzz")
      return "a saved value is lost on reopening";
  }
  return "";
}

}  // namespace test
