/*
 * Checks a scene that is already loaded against what the game's behaviours rely on, and appends a
 * problem for each rule it breaks. CheckLevelScene makes one Rules object, which carries the
 * engine, the file name and the problem list through the Check functions. It needs exactly one
 * GameLogic to go on, and takes the burglar model from that object's Player field. The model may
 * be null, and later checks then leave out their comparisons with it. A finding ends a check early
 * only where the next steps need the thing that was not found.
 */
#include "app/content_rules.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include <fmt/format.h>

#include "app/box_volume.h"
#include "engine/anim/animation_controller.h"
#include "engine/anim/clip_animation.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/load_result.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/navigation_world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/particle_effect.h"
#include "engine/render/renderer.h"
#include "engine/render/trail.h"
#include "engine/scene/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "game/audio/audio_play.h"
#include "game/audio/sound_clips.h"
#include "game/core/animation_names.h"
#include "game/core/game_logic.h"
#include "game/core/level_loader.h"
#include "game/core/object_names.h"
#include "game/core/settings_button.h"
#include "game/core/stored_keys.h"
#include "game/core/tags.h"
#include "game/player/camera_fallow.h"
#include "game/player/player_controller.h"
#include "game/props/door_logic.h"
#include "game/residents/npc_controller.h"
#include "game/residents/npc_dog.h"
#include "game/residents/player_check_bot.h"
#include "game/residents/state_detection.h"
#include "game/services/my_analytics.h"
#include "game/theft/check_won.h"
#include "game/theft/hidden_object_add.h"
#include "game/theft/interaction_objects.h"

namespace burglar {

namespace {

using engine::AnimatorParameterType;
using engine::SceneObject;
namespace core = game::core;

// Only the burglar's start is sampled with this distance; the reachability checks pass none.
constexpr float kOnMesh = 1.0f;  // [Units: world units] how far a point may be from the mesh

// Climbs from the object to its root and puts each parent's name in front, so "Television" under
// "HiddenObject" becomes "HiddenObject/Television".
std::string PathOf(const SceneObject& o) {
  std::string path = o.name();
  for (const engine::Transform* t = o.transform().parent(); t; t = t->parent())
    path = t->object().name() + "/" + path;
  return path;
}

// The walk begins at the object itself, so an object counts as under itself: a catch volume placed
// directly on the burglar model passes.
bool IsUnder(const SceneObject& o, const SceneObject& ancestor) {
  for (const engine::Transform* t = &o.transform(); t; t = t->parent())
    if (&t->object() == &ancestor) return true;
  return false;
}

// The rules for one scene file: each finding goes into `problems` with the file's name.
class Rules {
 public:
  // The engine and the problem list are held by reference and must outlive this object; the file
  // name is its own copy.
  Rules(engine::Engine& engine, std::string file, std::vector<ContentProblem>& problems)
      : engine_(engine), file_(std::move(file)), problems_(problems) {}

  // A null `at` leaves the path empty, which marks a problem of the whole file. Many messages
  // state the rule that should hold, so "the burglar model is tagged "Player"" means that it is
  // not.
  void Report(const SceneObject* at, std::string message) {
    problems_.push_back({file_, at ? PathOf(*at) : "", std::move(message)});
  }

  // The active object the game finds by `name`; reported when missing.
  SceneObject* Named(const char* name, const char* why) {
    // May be null. The count below still runs then, and callers must test the result before they
    // use it.
    SceneObject* o = engine_.FindObject(name);
    if (!o) Report(nullptr, fmt::format("no active object named \"{}\" ({})", name, why));
    // The game finds it by its name and takes the first: a second one of that name is ignored.
    std::set<const SceneObject*> named;  // those with a component: what a scene's objects have
    // The walk visits components, so an object with three of them comes up three times; the set
    // keeps it as one.
    engine_.ForEachComponent(
        [&](engine::Component& c) {
          if (c.object().name() == name && c.object().activeInHierarchy())
            named.insert(&c.object());
        },
        /*includeInactive=*/false);
    // A duplicate name is reported but does not stop the checks: the object the game would find is
    // still returned and examined.
    if (named.size() > 1)
      Report(o, fmt::format("{} active objects are named \"{}\" ({}); the game finds only one",
                            named.size(), name, why));
    return o;
  }

  // Reports a component that is not there and returns null for it, so a caller can fetch and test
  // in one `if`.
  template <class T>
  T* Needs(SceneObject& o, const char* what) {
    T* c = o.GetComponent<T>();
    if (!c) Report(&o, fmt::format("needs {}", what));
    return c;
  }

  // The result lets callers chain with &&: what the reference points to is read only after this
  // returned true.
  template <class T>
  bool Set(const SceneObject& at, const engine::Ref<T>& ref, const char* field) {
    if (ref) return true;
    Report(&at, fmt::format("field {} is not set", field));
    return false;
  }

  // An animation controller with these parameters of this type.
  void Parameters(SceneObject& o, AnimatorParameterType type,
                  std::initializer_list<const char*> names, const char* who) {
    // No component and a component without a controller asset end the same way, with one report
    // instead of one for each parameter name.
    auto* anim = o.GetComponent<engine::AnimationController>();
    const engine::AnimationControllerAsset* asset = anim ? anim->controller() : nullptr;
    if (!asset) return Report(&o, fmt::format("{} needs an animation controller", who));
    for (const char* name : names) {
      const int i = asset->FindParameter(name);
      // The negative index has to be tested first, because the cast would turn -1 into a huge
      // index. A parameter with the right name but another type gets the same report as one that
      // does not exist.
      if (i < 0 || asset->parameters[static_cast<size_t>(i)].type != type)
        Report(&o, fmt::format("{}'s animation controller needs the {} parameter \"{}\"", who,
                               engine::ToString(type), name));
    }
  }

  void Clips(SceneObject& o, std::initializer_list<std::string> names, const char* who) {
    // Without the component there is nothing to look clips up in, so one report replaces the one
    // per clip name.
    auto* clips = o.GetComponent<engine::ClipAnimation>();
    if (!clips) return Report(&o, fmt::format("{} needs a clip animation", who));
    for (const std::string& name : names)
      if (!clips->GetClip(name)) Report(&o, fmt::format("{} needs the clip \"{}\"", who, name));
  }

  // Looks at the colliders on this very object, not on its children. One trigger among several
  // colliders is enough.
  bool HasTrigger(const SceneObject& o) const {
    for (const auto* c : o.GetComponents<engine::Collider>())
      if (c->isTrigger) return true;
    return false;
  }

  engine::Engine& engine_;
  std::string file_;
  std::vector<ContentProblem>& problems_;
};

// No finding here stops the others. A field's target is inspected only once Set has confirmed that
// the reference is there.
void CheckController(Rules& r, game::core::GameLogic& logic) {
  SceneObject& at = logic.object();
  r.Set(at, logic.interface_losing, "interface_losing (the losing screen)");
  r.Set(at, logic.interface_won, "interface_won (the win screen)");
  r.Set(at, logic.HidenObjectText, "HidenObjectText (the loot counter)");
  r.Set(at, logic.LightObjects, "LightObjects (the highlight light)");
  r.Set(at, logic.levelFake, "levelFake (the level label)");
  if (r.Set(at, logic.GetItToTheCar, "GetItToTheCar (the prompt)") &&
      logic.GetItToTheCar->name() != "GetItToTheCar")
    r.Report(logic.GetItToTheCar.get(), "the prompt is named \"GetItToTheCar\"");
  // The comparison is exact: a fill of 0.99 is reported as well.
  if (r.Set(at, logic.ButtonBuster, "ButtonBuster (the booster button)") &&
      logic.ButtonBuster->fillAmount() != 1.0f)
    r.Report(&logic.ButtonBuster->object(), "the booster button starts fully charged (fill 1)");
  // The pairs hold pointers to the fields, so both toggles go through the same test without
  // copying a reference.
  for (auto [button, field] :
       {std::pair{&logic.b_sounds, "b_sounds"}, std::pair{&logic.b_vibro, "b_vibro"}}) {
    if (r.Set(at, *button, field) && (*button)->transform().childCount() < 2)
      r.Report(button->get(),
               "a toggle needs its \"on\" face (child 0) and \"off\" face (child 1)");
  }
  if (r.Set(at, logic.prefabBar, "prefabBar (the steal bar)")) {
    SceneObject& bar = *logic.prefabBar;
    r.Parameters(bar, AnimatorParameterType::Float, {core::kBarSpeedParam}, "the steal bar");
    // Null when the bar has no children; that and a first child without a trail give the same
    // report.
    const engine::Transform* first = bar.transform().GetChild(0);
    if (!first || !first->object().GetComponent<engine::Trail>())
      r.Report(&bar, "the steal bar's first child needs a trail");
  }
}

// The burglar: the model (first child, tagged "Player") with the mover, the animation
// parameters and "UO_parent"; a catch volume with PlayerCheckBot that moves with him.
SceneObject* CheckBurglar(Rules& r, game::core::GameLogic& logic) {
  // Returns the model, not the root that the Player field names. It is null when the field is
  // unset or the root has no child, and the checks that take the model must allow for that.
  if (!r.Set(logic.object(), logic.Player, "Player (the burglar)")) return nullptr;
  SceneObject& root = *logic.Player;
  const engine::Transform* first = root.transform().GetChild(0);
  if (!first) {
    r.Report(&root, "the burglar's first child is his model");
    return nullptr;
  }
  SceneObject& model = first->object();
  if (!model.CompareTag(core::kPlayerTag))
    r.Report(&model, "the burglar model is tagged \"Player\"");
  r.Parameters(model, AnimatorParameterType::Float, {core::kBlendParam}, "the burglar model");
  r.Parameters(model, AnimatorParameterType::Bool,
               {core::kStayParam, core::kThiefParam, core::kFallParam}, "the burglar model");
  if (!model.transform().Find(core::kLargeLootMountName))
    r.Report(&model, "the burglar model needs a child \"UO_parent\" for a carried item");
  // The count decides the branch: catchers[0] is read only when there is exactly one. The
  // placement is tested before the trigger, so a volume that breaks both rules shows only the
  // first until that is put right.
  const auto catchers = r.engine_.FindAll<game::residents::PlayerCheckBot>(true);
  if (catchers.size() != 1) {
    r.Report(nullptr,
             fmt::format("needs one PlayerCheckBot (the catch check), not {}", catchers.size()));
  } else if (!IsUnder(catchers[0]->object(), model)) {
    r.Report(&catchers[0]->object(), "the catch volume moves with the burglar model");
  } else if (!r.HasTrigger(catchers[0]->object())) {
    r.Report(&catchers[0]->object(), "the catch check needs a trigger volume");
  }
  // Returned even when rules about it were broken, so the position and reference checks can still
  // run.
  return &model;
}

// A wrong number of joysticks does not end the check: with two, both have their fields checked,
// and with none the loop does nothing.
void CheckControls(Rules& r, const SceneObject* model) {
  const auto joysticks = r.engine_.FindAll<game::player::PlayerController>(true);
  if (joysticks.size() != 1)
    r.Report(nullptr,
             fmt::format("needs one PlayerController (the joystick), not {}", joysticks.size()));
  SceneObject* controls = r.Named(core::kControlsCanvasName, "the drag canvas hidden at the win");
  for (auto* j : joysticks) {
    SceneObject& at = j->object();
    // With no model the comparison is left out, since CheckBurglar has already reported why there
    // is none.
    if (r.Set(at, j->player, "player") && model && j->player.get() != model)
      r.Report(&at, "player is the burglar model");
    r.Set(at, j->cameraController, "cameraController");
    r.Set(at, j->background, "background (the ring)");
    r.Set(at, j->pointer, "pointer (the knob)");
    // Tested only when the canvas was found; otherwise Named has already reported it.
    if (controls && !IsUnder(at, *controls))
      r.Report(&at, "the joystick sits on the drag canvas \"QJAMLC_Canvas\"");
  }
  if (!engine::Camera::Main(r.engine_)) r.Report(nullptr, "needs a main camera");
  for (auto* follow : r.engine_.FindAll<game::player::CameraFallow>(true))
    r.Set(follow->object(), follow->target, "target");
  if (SceneObject* canvas = r.Named(core::kCanvasName, "the auction screen opens under it"))
    r.Needs<engine::Canvas>(*canvas, "a canvas");
}

// The two players differ in the value their `music` field must have: false for "AudioMixerObject",
// true for "MusicMixerObject".
void CheckSoundPlayers(Rules& r) {
  for (auto [name, music] :
       {std::pair{"AudioMixerObject", false}, std::pair{"MusicMixerObject", true}}) {
    SceneObject* o = r.Named(name, "a standing sound player");
    if (!o) continue;
    r.Needs<engine::AudioSource>(*o, "an audio source");
    if (auto* play = r.Needs<game::audio::AudioPlay>(*o, "AudioPlay")) {
      if (!play->main) r.Report(o, "AudioPlay.main is set on a standing player");
      // Prints the value the field must have, not the one it holds: a MusicMixerObject with music
      // off reads "AudioPlay.music is true".
      if (play->music != music) r.Report(o, fmt::format("AudioPlay.music is {}", music));
    }
  }
}

// Each resident is checked in full before the next. An unset or badly made waypoint is reported,
// and the rest of his list is still looked at.
void CheckResidents(Rules& r, const SceneObject* model) {
  for (auto* npc : r.engine_.FindAll<game::residents::NpcController>(true)) {
    SceneObject& at = npc->object();
    r.Needs<engine::NavAgent>(at, "a navigation agent");
    r.Parameters(at, AnimatorParameterType::Bool,
                 {core::kStayParam, core::kWalkingParam, core::kRunParam}, "the resident");
    if (r.Set(at, npc->Player, "Player (the burglar)") && model && npc->Player.get() != model)
      r.Report(&at, "Player is the burglar model, which moves");
    const size_t n = npc->targetObjects.size();
    if (n == 0) r.Report(&at, "targetObjects lists no waypoint");
    // More waits than waypoints are accepted; only too few are reported.
    if (npc->time.size() < n) r.Report(&at, "time needs a wait for every waypoint");
    // Both StateNow and its sum with positionStateNow must be valid indices. With three waypoints,
    // 2 and -1 give 1 and pass, while 2 and 1 give 3 and are reported. The max with 1 lets index 0
    // pass for an empty list, which already has its own report above.
    if (npc->StateNow < 0 || static_cast<size_t>(npc->StateNow) >= std::max<size_t>(n, 1) ||
        npc->StateNow + npc->positionStateNow < 0 ||
        static_cast<size_t>(npc->StateNow + npc->positionStateNow) >= std::max<size_t>(n, 1))
      r.Report(&at, "StateNow and positionStateNow name a waypoint");
    for (size_t i = 0; i < n; ++i) {
      const auto& w = npc->targetObjects[i];
      // The unset case must come first, as the next branch reads the waypoint's components.
      if (!w) {
        r.Report(&at, fmt::format("targetObjects[{}] is not set", i));
      } else if (!w->GetComponent<game::residents::StateDetection>() || !r.HasTrigger(*w)) {
        r.Report(w.get(), "a waypoint needs StateDetection and a trigger volume");
      }
    }
    // A leg ends when he walks into his waypoint's volume: one who starts inside the volume of
    // his first waypoint never walks into it, so he stands there for good.
    const int64_t first = static_cast<int64_t>(npc->StateNow) + npc->positionStateNow;
    // The range is tested again because a bad index reported above does not stop the loop body. An
    // unset waypoint gives a null `w`, which the condition skips.
    if (first >= 0 && static_cast<size_t>(first) < n)
      if (const SceneObject* w = npc->targetObjects[static_cast<size_t>(first)].get();
          w && InsideBoxVolume(*w, at.transform().position(), 0.0f, true))
        r.Report(&at, fmt::format("starts inside the volume of his first waypoint \"{}\", so he "
                                  "never sets off",
                                  w->name()));
    // Tag and trigger must be on the same direct child: a tagged child without a trigger beside an
    // untagged one with a trigger does not count.
    bool bot = false;
    for (const engine::Transform* child : at.transform().children())
      bot = bot || (child->object().CompareTag(core::kBotTag) && r.HasTrigger(child->object()));
    if (!bot) r.Report(&at, "a resident needs a direct child tagged \"bot\" with a trigger");
  }
  for (auto* dog : r.engine_.FindAll<game::residents::NpcDog>(true)) {
    SceneObject& at = dog->object();
    r.Needs<engine::NavAgent>(at, "a navigation agent");
    r.Needs<engine::ParticleEffect>(at, "a particle effect");
    r.Parameters(at, AnimatorParameterType::Bool,
                 {core::kSleepParam, core::kRunParam, core::kBarkParam}, "the dog");
    // Unlike a resident, whose trigger sits on a tagged child, the dog carries the volume on its
    // own object.
    if (!r.HasTrigger(at)) r.Report(&at, "the dog needs a trigger volume");
  }
}

void CheckProps(Rules& r) {
  for (auto* device : r.engine_.FindAll<game::theft::InteractionObjects>(true)) {
    SceneObject& at = device->object();
    r.Set(at, device->bot, "bot (the resident it lures)");
    if (r.Set(at, device->prefabBar, "prefabBar"))
      r.Parameters(*device->prefabBar, AnimatorParameterType::Float,
                   {core::kInteractionBarSpeedParam}, "the device bar");
    // The kind serves as an index into the icons, so kind 2 needs at least three entries with the
    // third one set. A negative kind turns into a huge index in the cast and is reported too.
    const auto kind = static_cast<size_t>(device->ChooseIntaractive);
    if (kind >= device->IconsInteractive.size() || !device->IconsInteractive[kind])
      r.Report(&at, "IconsInteractive needs the icon of the device's kind");
    r.Needs<engine::Renderer>(at, "a renderer (hidden at the start)");
    if (!r.HasTrigger(at)) r.Report(&at, "a device needs a trigger volume");
  }
  for (auto* door : r.engine_.FindAll<game::props::DoorLogic>(true)) {
    // The clip is looked up on the door's parent, so a door at the root is reported and skipped
    // before the parent is read.
    const engine::Transform* parent = door->transform().parent();
    if (!parent) {
      r.Report(&door->object(), "a door sits under the object whose clip opens it");
      continue;
    }
    r.Clips(parent->object(), {door->animName}, "the door");
  }
  for (auto* settings : r.engine_.FindAll<game::core::SettingsButton>(true)) {
    auto* clips = settings->object().GetComponent<engine::ClipAnimation>();
    // Only the number of clips is tested; their names are not compared with anything.
    if (!clips || clips->clipCount() < 2)
      r.Report(&settings->object(), "the settings panel needs its slide-in and slide-out clips");
  }
}

// What a volume that a resident's "bot" sphere must not start in is, or null for any other.
const char* GameVolumeKind(const SceneObject& o) {
  // The first match wins, so an object with both components is called a device. Loot is known by
  // its direct parent's name alone; an object nested deeper inside a piece of loot gives null.
  if (o.GetComponent<game::theft::InteractionObjects>()) return "device";
  if (o.GetComponent<game::theft::CheckWon>()) return "car";
  const engine::Transform* parent = o.transform().parent();
  if (parent && parent->object().name() == "HiddenObject") return "loot";
  return nullptr;
}

// A resident whose "bot" sphere overlaps a device, a piece of loot or the car's volume at the
// start sets it off on the first physics step, before anything happened: a device sends him
// back to his first waypoint with its sound.
void CheckResidentStarts(Rules& r) {
  auto* physics = r.engine_.Get<engine::PhysicsWorld>();
  // Without a physics world there is nothing to query, and the rule is skipped with no report.
  if (!physics) return;
  for (auto* npc : r.engine_.FindAll<game::residents::NpcController>(true)) {
    for (const engine::Transform* child : npc->transform().children()) {
      const SceneObject& bot = child->object();
      if (!bot.CompareTag("bot")) continue;
      for (const auto* sphere : bot.GetComponents<engine::SphereCollider>()) {
        if (!sphere->isTrigger) continue;
        // The radius grows by the largest axis of the world scale, taken without its sign. A
        // radius of 0.5 under a scale of (1, -2, 1) becomes 1.0.
        const glm::vec3 s = glm::abs(bot.transform().lossyScale());
        const float radius = sphere->radius * std::max({s.x, s.y, s.z});
        const glm::vec3 centre = bot.transform().TransformPoint(sphere->center);
        // Triggers must be included in the query: CheckProps and CheckLootAndCar require the
        // device and car volumes to be triggers, so without this they would not turn up.
        for (const auto& hit : physics->OverlapSphere(centre, radius, engine::kAllLayers,
                                                      engine::QueryTriggers::Collide)) {
          const SceneObject* volume = hit ? &hit->object() : nullptr;
          // Hits that are no game volume, such as the resident's own colliders or the floor, give
          // null and are passed over.
          const char* kind = volume ? GameVolumeKind(*volume) : nullptr;
          if (kind)
            r.Report(&npc->object(),
                     fmt::format("the \"bot\" sphere of {} starts inside the {} volume \"{}\"",
                                 npc->object().name(), kind, PathOf(*volume)));
        }
      }
    }
  }
}

// The loot, the car with a twin per large item, and paths on the navigation mesh.
void CheckLootAndCar(Rules& r, const SceneObject* model, const std::set<std::string>& lots) {
  // The list and the car may each be null from here on; the steps below that need one of them test
  // for it.
  SceneObject* list = r.Named(core::kLootListName, "the loot list");
  SceneObject* car = r.Named(core::kCarName, "the getaway car");
  r.Named(core::kArrowName, "the guidance arrow");
  if (car) r.Clips(*car, {"new_car_DoorOpen", "new_car_goOn"}, "the car");
  const auto volumes = r.engine_.FindAll<game::theft::CheckWon>(true);
  // Stays null unless there is exactly one CheckWon, which also switches off the reachability test
  // for the car below.
  const SceneObject* volume = volumes.size() == 1 ? &volumes[0]->object() : nullptr;
  if (!volume) {
    r.Report(nullptr, fmt::format("needs one CheckWon (the car's volume), not {}", volumes.size()));
  } else if (!r.HasTrigger(*volume)) {
    r.Report(volume, "the car's CheckWon needs a trigger volume");
  } else if (model &&
             !InsideBoxVolume(*volume, model->transform().position() + glm::vec3(0, 1, 0))) {
    r.Report(volume, "the burglar does not start inside the car's volume");
  }

  // Stays empty when the loot list was not found, so the loops over it do nothing.
  std::vector<const SceneObject*> loot;
  if (list) {
    if (auto* add = r.Needs<game::theft::HiddenObjectAdd>(*list, "HiddenObjectAdd")) {
      if (r.Set(*list, add->part, "part (the burst effect)") &&
          !add->part->GetComponent<engine::ParticleEffect>())
        r.Report(add->part.get(), "the burst effect needs a particle effect at its root");
    }
    // Every direct child counts as loot, whatever its tag, and must be reachable; the name, lot
    // and twin rules below are for the large ones.
    for (const engine::Transform* child : list->transform().children())
      loot.push_back(&child->object());
    if (loot.empty()) r.Report(list, "the level has no loot");
  }
  for (const SceneObject* item : loot) {
    if (!item->CompareTag(core::kLargeLootTag)) continue;
    const std::string& name = item->name();
    // The object's name doubles as its key in the save, so a name the game already uses for
    // another value would make the two share one entry.
    if (game::core::IsReservedStoredKey(name))
      r.Report(item, fmt::format("a large item's name is its stored key; \"{}\" is taken", name));
    if (!lots.count(name))
      r.Report(item, fmt::format("the auction screen has no lot named \"{}\"", name));
    const engine::Transform* twin = car ? car->transform().Find(name) : nullptr;
    // A twin found deeper in the car fails the parent test. With no car this branch and the next
    // are both skipped, as the car already has its own report.
    if (car && (!twin || twin->parent() != &car->transform()))
      r.Report(item, fmt::format("\"Car_01\" needs a direct child \"{}\" (its twin)", name));
    else if (twin && twin->object().activeSelf())
      r.Report(&twin->object(), "a twin in the car starts inactive");
  }

  const auto* nav = r.engine_.Get<engine::NavigationWorld>();
  // The path rules need both a navigation world and the burglar's position; without either they
  // are skipped with no further report.
  if (!nav || !model) return;
  if (!nav->hasNavMesh()) return r.Report(nullptr, "no navigation mesh was built");
  const glm::vec3 start = model->transform().position();
  // Ends the check here, because a start off the mesh would make the loot and car tests below fail
  // for the same cause. The residents' waypoints are then not tested either.
  if (!nav->SamplePosition(start, kOnMesh))
    return r.Report(model, "the burglar starts off the navigation mesh");
  for (const SceneObject* item : loot)
    if (!nav->IsReachable(start, item->transform().position()))
      r.Report(item, "no path on the navigation mesh from the burglar's start");
  // Asked from the volume to the start, the opposite direction to the loot paths.
  if (volume && !nav->IsReachable(volume->transform().position(), start))
    r.Report(volume, "the car's volume is not reachable on the navigation mesh");
  for (auto* npc : r.engine_.FindAll<game::residents::NpcController>(true)) {
    const glm::vec3 home = npc->transform().position();
    // Each waypoint is tested from where the resident stands at the start, not from the waypoint
    // before it. Unset ones were reported in CheckResidents.
    for (const auto& w : npc->targetObjects)
      if (w && !nav->IsReachable(home, w->transform().position()))
        r.Report(w.get(), fmt::format("{} cannot walk to this waypoint", npc->object().name()));
  }
}

}  // namespace

std::string ContentProblem::ToString() const {
  // Goes through LoadError so that content problems print in the same form as loading errors; its
  // third field is left empty.
  return engine::LoadError{file, objectPath, "", message}.ToString();
}

const std::vector<std::string>& PlayedClipNames() {
  // Built on the first call and kept for the whole run, so callers may hold on to the reference.
  static const std::vector<std::string> clips(game::audio::kSoundClips.begin(),
                                              game::audio::kSoundClips.end());
  return clips;
}

// Works without Rules, since both findings are about the file as a whole and carry an empty object
// path.
void CheckLaunchScene(const engine::Engine& engine, const std::string& file,
                      std::vector<ContentProblem>& problems) {
  if (engine.FindAll<game::core::LevelLoader>().empty())
    problems.push_back({file, "", "the launch scene needs a LevelLoader"});
  if (engine.FindAll<Quillmoor::Scripts::MyAnalytics::MyAnalytics>().empty())
    problems.push_back({file, "", "the launch scene needs MyAnalytics (the analytics facade)"});
}

// A collider of no size, or of a negative one, meets nothing (or everything) as it should not.
void CheckColliderSizes(Rules& r) {
  for (auto* box : r.engine_.FindAll<engine::BoxCollider>(true))
    if (!(box->size.x > 0 && box->size.y > 0 && box->size.z > 0))
      r.Report(&box->object(), fmt::format("a box collider's size ({}, {}, {}) must be above zero",
                                           box->size.x, box->size.y, box->size.z));
  for (auto* sphere : r.engine_.FindAll<engine::SphereCollider>(true))
    if (!(sphere->radius > 0))
      r.Report(&sphere->object(),
               fmt::format("a sphere collider's radius {} must be above zero", sphere->radius));
  for (auto* capsule : r.engine_.FindAll<engine::CapsuleCollider>(true))
    if (!(capsule->radius > 0) || !(capsule->height > 0))
      r.Report(&capsule->object(),
               fmt::format("a capsule collider's radius {} and height {} must be above zero",
                           capsule->radius, capsule->height));
}

void CheckLevelScene(engine::Engine& engine, const std::string& file,
                     const std::set<std::string>& lots, std::vector<ContentProblem>& problems) {
  Rules r(engine, file, problems);
  // Runs ahead of the controller test so that collider faults are reported even for a scene that
  // stops there.
  CheckColliderSizes(r);
  const auto controllers = engine.FindAll<game::core::GameLogic>(true);
  if (controllers.size() != 1) {
    r.Report(nullptr,
             fmt::format("needs one GameLogic (the level controller), not {}", controllers.size()));
    // With none or several controllers it is not clear whose fields to follow, so the remaining
    // rules are not run.
    return;
  }
  CheckController(r, *controllers[0]);
  // Must come before the checks below that take the model; they accept null.
  const SceneObject* model = CheckBurglar(r, *controllers[0]);
  CheckControls(r, model);
  CheckSoundPlayers(r);
  CheckResidents(r, model);
  CheckResidentStarts(r);
  CheckProps(r);
  CheckLootAndCar(r, model, lots);
}

}  // namespace burglar
