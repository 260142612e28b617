// The inspector's edit path, picking and scene reload, on the real levels headless.
#include "app/inspector/inspector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/engine_setup.h"
#include "engine/core/engine.h"
#include "engine/model/model.h"
#include "engine/model/model_asset.h"
#include "engine/nav/nav_agent.h"
#include "engine/render/camera.h"
#include "engine/scene/transform.h"
#include "engine/storage/memory_settings.h"
#include "engine/ui/graphic.h"
#include "tests/support/game_run.h"
#include "tests/support/temp_dir.h"

namespace {

using burglar::Inspector;

// What ResidentWalk measures, taken from the resident's positions and not from the agent's own
// figures.
struct Walk {
  float distance = 0.0f;  // [Units: world units] on the ground
  float topSpeed = 0.0f;  // [Units: world units / s] over one frame
};

// How the resident of level 1 walks in `seconds` after its first 0.5 s, with his navigation
// agent's speed set through the inspector to `speed` (or left as loaded when 0).
Walk ResidentWalk(float speed, double seconds, float* loadedSpeed = nullptr) {
  // Game statics outlive a run, so they are reset before it and again after it; otherwise one walk
  // would start from the state left by the last.
  test::ResetGameStatics();
  test::GameRun run;
  run.Start(1);
  run.Play(0.5);
  Inspector inspector(run.engine());
  EXPECT_TRUE(inspector.Select("Resident1"));
  engine::SceneObject* resident = inspector.selected();
  auto* agent = resident ? resident->GetComponent<engine::NavAgent>() : nullptr;
  if (!agent) {
    ADD_FAILURE() << "level 1 has no Resident1 with a navigation agent";
    return {};
  }
  // Read before the edit below, so the caller gets the speed from the scene file whatever `speed`
  // is.
  if (loadedSpeed) *loadedSpeed = agent->speed;
  if (speed > 0.0f) {
    // An empty string means the edit was accepted.
    EXPECT_EQ(Inspector::SetField(*agent, "speed", speed), "");
  }
  Walk walk;
  glm::vec3 last = resident->transform().position();
  // Plays one frame at a time and adds up the steps, so a patrol that turns back still counts its
  // full length. Measuring from start to end would miss that.
  for (double t = 0.0; t < seconds; t += burglar::kFrameStep) {
    run.Play(burglar::kFrameStep);
    const glm::vec3 now = resident->transform().position();
    // Height is left out, so ground that rises or falls does not add to the distance.
    const float step = glm::length(glm::vec2(now.x - last.x, now.z - last.z));
    walk.distance += step;
    // Step length over frame time is the speed in that frame. The highest one is kept because
    // pauses and turns would pull an average down.
    walk.topSpeed = std::max(walk.topSpeed, step / static_cast<float>(burglar::kFrameStep));
    last = now;
  }
  test::ResetGameStatics();
  return walk;
}

// Three separate runs of the same patrol are compared: speed as loaded, doubled and halved.
TEST(Inspector, ASpeedEditedThroughTheInspectorChangesHowTheResidentWalks) {
  float loaded = 0.0f;
  const Walk asLoaded = ResidentWalk(0.0f, 6.0, &loaded);
  // Without a real walk to compare with, the ratios below would mean nothing.
  ASSERT_GT(asLoaded.distance, 3.0f) << "the resident should be walking his patrol";
  for (float factor : {2.0f, 0.5f}) {
    const Walk edited = ResidentWalk(loaded * factor, 6.0);
    // Waits at the waypoints take as long as before, so the distance changes less than the speed.
    if (factor > 1.0f)
      EXPECT_GT(edited.distance, asLoaded.distance * 1.1f) << factor;
    else
      EXPECT_LT(edited.distance, asLoaded.distance * 0.85f) << factor;
    // Top speed is free of the waits, so it must follow the edit to within a tenth: doubled, it
    // lies between 1.8 and 2.2 times the loaded speed.
    EXPECT_NEAR(edited.topSpeed, loaded * factor, loaded * factor * 0.1f) << factor;
  }
  EXPECT_NEAR(asLoaded.topSpeed, loaded, loaded * 0.1f);
}

// The cases cover a wrong type, a value that is not finite, a whole number for a float field,
// which is not converted, and a misspelt field name.
TEST(Inspector, RefusedEditsSayWhyAndLeaveTheFieldAlone) {
  test::ResetGameStatics();
  test::GameRun run;
  run.Start(1);
  engine::SceneObject* resident = burglar::FindAnyObject(run.engine(), "Resident1");
  ASSERT_NE(resident, nullptr);
  auto* agent = resident->GetComponent<engine::NavAgent>();
  ASSERT_NE(agent, nullptr);
  const float before = agent->speed;
  struct Case {
    const char* field;
    engine::FieldValue value;
    const char* said;
  } cases[] = {
      {"speed", std::string("fast"), "takes a value of another kind"},
      {"speed", std::nanf(""), "takes a value of another kind, or a finite one"},
      {"speed", int32_t{3}, "another kind"},
      {"sped", 2.0f, "NavAgent has no field 'sped'"},
  };
  for (const Case& c : cases) {
    const std::string said = Inspector::SetField(*agent, c.field, c.value);
    // Only a part of the message is compared, so its other wording may change.
    EXPECT_NE(said.find(c.said), std::string::npos) << c.field << ": " << said;
    EXPECT_EQ(agent->speed, before) << c.field;
  }
  test::ResetGameStatics();
}

// Every field every scene file can set reads back what the inspector writes into it, on a
// fresh component of each registered type; fields that are shown only refuse writes.
TEST(Inspector, EveryReflectedFieldReadsBackWhatIsWritten) {
  auto types = burglar::CreateTypeRegistry();
  int editable = 0;
  for (const engine::TypeInfo* type : types->All()) {
    std::unique_ptr<engine::Component> component = type->create();
    for (const engine::FieldInfo& field : type->fields) {
      // The value written is the one just read, which has the right kind for the field whatever
      // its type.
      const engine::FieldValue value = field.get(*component);
      // A FieldText value marks a field that is for display only, and its setter must return
      // false.
      const bool shown = std::holds_alternative<engine::FieldText>(value);
      EXPECT_EQ(field.set(*component, value), !shown) << type->name << "." << field.name;
      if (!shown) {
        ++editable;
        EXPECT_EQ(field.get(*component), value) << type->name << "." << field.name;
      }
    }
  }
  // Guards against passing with nothing tested, for instance with an empty registry.
  EXPECT_GT(editable, 0);
}

// A pick may land on a part below the named object or on a parent above it, so either direction
// counts as a hit.
bool SameBranch(const engine::SceneObject& a, const engine::SceneObject& b) {
  return a.transform().IsChildOf(b.transform()) || b.transform().IsChildOf(a.transform());
}

TEST(Inspector, PickingSelectsWhatIsUnderThePointerAndAgainWhatIsBehindIt) {
  test::ResetGameStatics();
  test::GameRun run;
  run.Start(1);
  run.Play(0.5);
  const engine::Camera* camera = engine::Camera::Main(run.engine());
  ASSERT_NE(camera, nullptr);
  Inspector inspector(run.engine());
  // Turns an object's position, raised by 0.8 so as to aim at its body and not its base, into a
  // screen point. A missing object fails the test but still gives a point, as a lambda that
  // returns a value cannot use ASSERT.
  const auto screenOf = [&](const char* name) {
    engine::SceneObject* o = burglar::FindAnyObject(run.engine(), name);
    EXPECT_NE(o, nullptr) << name;
    const glm::vec3 at = camera->WorldToScreenPoint(
        (o ? o->transform().position() : glm::vec3(0.0f)) + glm::vec3(0.0f, 0.8f, 0.0f));
    return glm::vec2(at.x, at.y);
  };

  // The car stands in the open.
  engine::SceneObject* car = burglar::FindAnyObject(run.engine(), "Car_01");
  engine::SceneObject* picked = inspector.Pick(screenOf("Car_01"));
  ASSERT_NE(picked, nullptr);
  EXPECT_TRUE(SameBranch(*picked, *car)) << picked->path();
  // Pick both returns the object and makes it the selection.
  EXPECT_EQ(inspector.selected(), picked);

  // The burglar starts inside the car's trigger volume, whose near side the ray meets first:
  // picking the same spot again goes on to what is behind, the burglar among them.
  engine::SceneObject* burglar = burglar::FindAnyObject(run.engine(), "Level/Burglar");
  // Worked out once, because going on to the object behind depends on picking at the same spot
  // again.
  const glm::vec2 spot = screenOf("Level/Burglar");
  engine::SceneObject* first = inspector.Pick(spot);
  ASSERT_NE(first, nullptr);
  bool reached = SameBranch(*first, *burglar);
  // Up to four more picks are allowed, as other objects may lie between the first hit and the
  // burglar.
  for (int again = 0; again < 4 && !reached; ++again) {
    engine::SceneObject* next = inspector.Pick(spot);
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, first) << "picking again goes on along the ray";
    reached = SameBranch(*next, *burglar);
  }
  EXPECT_TRUE(reached) << "the burglar was never picked";
  test::ResetGameStatics();
}

// Searches depth first and returns the first match, or null. The pointer leads into the given
// tree, so writing through it changes that tree, and it is valid only while the tree stays as it
// is. The name is looked up on objects alone, since value() throws on other kinds of node.
nlohmann::json* FindNamed(nlohmann::json& node, const std::string& name) {
  if (node.is_object() && node.value("name", "") == name) return &node;
  if (node.is_object() || node.is_array())
    for (auto& child : node)
      if (nlohmann::json* found = FindNamed(child, name)) return found;
  return nullptr;
}

// A headless game over a copy of the content folder, which a test may change on disk.
struct CopiedContentGame {
  // The statics are reset before the engine exists, and the content is copied before the engine is
  // pointed at it.
  CopiedContentGame() {
    test::ResetGameStatics();
    std::filesystem::copy(BURGLAR_CONTENT_DIR, content, std::filesystem::copy_options::recursive);
    game = burglar::CreateEngine(*types, services.services(), content);
  }
  ~CopiedContentGame() {
    // The engine goes first, while the services, the save and the types it was made from still
    // exist, and before the statics are reset, so that nothing its objects do on the way out is
    // left in them.
    game.engine.reset();
    test::ResetGameStatics();
  }
  // The order of the members matters: content is made from dir, services from the trace, save and
  // diagnostics above it, and each must be ready first.
  test::TempDir dir;
  const std::filesystem::path content = dir / "content";
  engine::MemorySettings save;
  engine::Trace trace;
  engine::RecordingDiagnostics diagnostics;
  burglar::HeadlessServices services{trace, save, 1, diagnostics};
  std::unique_ptr<engine::TypeRegistry> types = burglar::CreateTypeRegistry();
  burglar::GameEngine game;
};

TEST(Inspector, ReloadTakesTheSceneFromDiskAndKeepsTheRunningOneOnAContentError) {
  CopiedContentGame copy;
  const std::filesystem::path level = copy.content / "scenes" / "level1.json";
  // Kept in memory because the file is about to be damaged; the valid edit later starts from this
  // text.
  const std::string original = test::ReadFile(level);
  engine::MemorySettings& save = copy.save;
  burglar::GameEngine& game = copy.game;
  ASSERT_TRUE(game.engine->LoadSceneNow(1));
  for (int i = 0; i < 3; ++i) game.engine->Step(burglar::kFrameStep);
  // A mark in the save, looked for after the reloads to show that they leave it alone.
  save.SetInt("sound", 1);
  Inspector inspector(*game.engine);
  ASSERT_TRUE(inspector.Select("Resident1"));
  engine::SceneObject* before = inspector.selected();
  // The plain pointer serves to compare identity while the object lives. This reference tests
  // false once the object is destroyed, so it can be asked after the reload, when the pointer must
  // not be followed.
  const engine::Ref<engine::SceneObject> beforeRef(before);

  // Half of the text is not valid JSON. The temporary stream closes here, so the reload sees the
  // cut file.
  std::ofstream(level) << original.substr(0, original.size() / 2);
  const std::string error = inspector.Reload();
  EXPECT_NE(error.find("level1.json"), std::string::npos) << error;
  EXPECT_EQ(inspector.contentError(), error);
  EXPECT_EQ(inspector.selected(), before) << "the running scene stays";
  // The scene must not only stay in place but still be able to run a frame.
  game.engine->Step(burglar::kFrameStep);

  nlohmann::json scene = nlohmann::json::parse(original);
  nlohmann::json* resident = FindNamed(scene, "Resident1");
  ASSERT_NE(resident, nullptr);
  (*resident)["overrides"]["."]["components"]["NavAgent"]["speed"] = 4.25;  // a prefab instance
  // The changed tree replaces the broken file whole, so this reload also shows that an earlier
  // content error does not block a later success.
  std::ofstream(level, std::ios::trunc) << scene.dump(1);
  EXPECT_EQ(inspector.Reload(), "");
  // A good reload clears the error that the failed one left.
  EXPECT_EQ(inspector.contentError(), "");
  game.engine->Step(burglar::kFrameStep);
  // The selection is a new object here, found again in the new scene, as the next check shows that
  // the old one is gone.
  ASSERT_NE(inspector.selected(), nullptr) << "the selection follows to the new scene";
  EXPECT_FALSE(beforeRef) << "the old scene's object is gone";
  auto* agent = inspector.selected()->GetComponent<engine::NavAgent>();
  ASSERT_NE(agent, nullptr);
  EXPECT_FLOAT_EQ(agent->speed, 4.25f);
  EXPECT_EQ(save.GetInt("sound"), 1) << "the save is kept";
  game.engine.reset();
  test::ResetGameStatics();
}

// A reload reads again what the engine keeps after a first read: a resource prefab that is
// cloned when needed ("prefabs/auction") and the model files the scene's objects show.
TEST(Inspector, ReloadReadsChangedResourcePrefabsAndModelsAgain) {
  CopiedContentGame copy;
  const std::filesystem::path& content = copy.content;
  const engine::RecordingDiagnostics& diagnostics = copy.diagnostics;
  burglar::GameEngine& game = copy.game;
  ASSERT_TRUE(game.engine->LoadSceneNow(1));
  game.engine->Step(burglar::kFrameStep);
  Inspector inspector(*game.engine);

  // This first load makes the engine keep the prefab; without it the reload would have nothing old
  // to drop and the test would prove little.
  const engine::SceneObject* auction = game.engine->LoadPrefab("prefabs/auction");
  ASSERT_NE(auction, nullptr);
  ASSERT_NE(auction->GetComponent<engine::Graphic>(), nullptr);
  const float alpha = auction->GetComponent<engine::Graphic>()->color.a;
  // The resident's model, and another model file of a different shape to put in its place.
  ASSERT_TRUE(inspector.Select("Resident1"));
  const engine::Model* model = inspector.selected()->GetComponentInChildren<engine::Model>();
  ASSERT_NE(model, nullptr);
  ASSERT_NE(model->asset(), nullptr);
  // Copied as a string, because the model belongs to the running scene and the pointer to it is no
  // longer valid after the reload.
  const std::string file = model->file();
  const std::size_t nodesBefore = model->asset()->nodes.size();
  const std::filesystem::path other = content / "models" / "figure.glb";
  // Loaded directly from disk, outside the engine's scene, to learn the node count that the
  // resident's model should have later.
  const engine::ModelResult replacement = engine::LoadModelFile(other, "figure.glb");
  ASSERT_TRUE(replacement) << replacement.error;
  // The node count is how the two models are told apart, so equal counts would let the last check
  // pass without a reload.
  ASSERT_NE(replacement.model->nodes.size(), nodesBefore);

  const std::filesystem::path prefabFile = content / "resources" / "prefabs" / "auction.json";
  nlohmann::json prefab = nlohmann::json::parse(test::ReadFile(prefabFile));
  // The edit below goes by position, so this makes sure that the third component is still the
  // image.
  ASSERT_EQ(prefab["components"][2]["type"], "Image");
  // The fourth number of the colour is its alpha.
  prefab["components"][2]["color"][3] = 0.5;
  std::ofstream(prefabFile, std::ios::trunc) << prefab.dump(1);
  // The other model is written over the resident's file under the same name, so the scene still
  // asks for the same path and only the contents differ.
  std::filesystem::copy_file(other, content / file,
                             std::filesystem::copy_options::overwrite_existing);
  // The file on disk has changed already, but the kept copy must still answer with the old alpha.
  EXPECT_EQ(game.engine->LoadPrefab("prefabs/auction")->GetComponent<engine::Graphic>()->color.a,
            alpha)
      << "read once until the reload";

  ASSERT_EQ(inspector.Reload(), "");
  game.engine->Step(burglar::kFrameStep);
  const engine::SceneObject* edited = game.engine->LoadPrefab("prefabs/auction");
  ASSERT_NE(edited, nullptr) << (diagnostics.warnings.empty() ? "" : diagnostics.warnings.back());
  EXPECT_FLOAT_EQ(edited->GetComponent<engine::Graphic>()->color.a, 0.5f);
  // Selected again so that the model is looked up in the new scene.
  ASSERT_TRUE(inspector.Select("Resident1"));
  model = inspector.selected()->GetComponentInChildren<engine::Model>();
  ASSERT_NE(model, nullptr);
  ASSERT_NE(model->asset(), nullptr);
  // Same file name but the other model's node count: the contents were read again, not a different
  // path.
  EXPECT_EQ(model->file(), file);
  EXPECT_EQ(model->asset()->nodes.size(), replacement.model->nodes.size());
  // The engine is dropped before the statics are reset; the fixture's destructor then finds it
  // empty, which does no harm.
  game.engine.reset();
  test::ResetGameStatics();
}

}  // namespace
