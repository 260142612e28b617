#pragma once
// A behaviour with one field of every reflected kind, for scene file, prefab and clone tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/log/game_log.h"
#include "engine/log/trace.h"

namespace engine::testing {

class Widget : public Behaviour {
 public:
  enum class Mode { Off, On, Auto };

  int32_t count = 0;
  float speed = 0.0f;
  bool flag = false;
  std::string label;
  glm::vec2 size{0.0f};
  glm::vec3 axis{0.0f};
  glm::vec4 colour{1.0f};
  glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};
  Mode mode = Mode::Off;
  Ref<SceneObject> target;
  Ref<Widget> peer;
  std::vector<Ref<SceneObject>> others;
  std::vector<int32_t> numbers;
  Binding onUse;

  // Not reflected: a clone starts with these at their defaults.
  int bumps = 0;
  std::string said;
  std::string targetAtCreate = "<none>";
  bool created = false;
  bool started = false;

  static void Reflect(TypeBuilder<Widget>& t) {
    t.Field("count", &Widget::count)
        .Field("speed", &Widget::speed)
        .Field("flag", &Widget::flag)
        .Field("label", &Widget::label)
        .Field("size", &Widget::size)
        .Field("axis", &Widget::axis)
        .Field("colour", &Widget::colour)
        .Field("turn", &Widget::turn)
        .Field("mode", &Widget::mode)
        .Field("target", &Widget::target)
        .Field("peer", &Widget::peer)
        .Field("others", &Widget::others)
        .Field("numbers", &Widget::numbers)
        .Field("onUse", &Widget::onUse)
        .Operation("Bump", &Widget::Bump)
        .Operation("Say", &Widget::Say)
        .Operation("Poke", &Widget::Poke);
  }

  void Bump(int32_t n) { bumps += n; }
  void Say(std::string s) { said = std::move(s); }
  void Poke() { ++bumps; }

 protected:
  void OnCreate() override {
    created = true;
    targetAtCreate = target ? target->path() : "";
  }
  void OnStart() override { started = true; }
};

// An engine on the test content folder, with recording diagnostics and a trace.
struct SceneFixture {
  TypeRegistry types;
  RecordingDiagnostics diagnostics;
  Trace trace;
  std::unique_ptr<Engine> engine;

  SceneFixture() {
    types.Add<Widget>("Widget");
    EngineConfig config;
    config.contentDir = BURGLAR_TEST_DATA_DIR "/core";
    config.buildList = {"scenes/first.json", "scenes/second.json", "scenes/bad.json"};
    config.services.diagnostics = &diagnostics;
    config.services.trace = &trace;
    engine = std::make_unique<Engine>(std::move(config), types);
  }

  // Loads `json` as scene 0 and fails the test if it does not load.
  void Load(const std::string& json) {
    LoadResult r = engine->LoadSceneFromText(json, "scenes/test.json");
    ASSERT_TRUE(r.ok) << r.error.ToString();
  }
  Widget* W(std::string_view path) const {
    SceneObject* o = engine->FindObject(path);
    return o ? o->GetComponent<Widget>() : nullptr;
  }
};

}  // namespace engine::testing
