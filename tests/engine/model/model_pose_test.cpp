// Animation controllers playing the clips of the models below them, as the window shows them.
#include <string>

#include <gtest/gtest.h>

#include "engine/anim/animation_controller.h"
#include "engine/model/model.h"
#include "engine/model/model_pose.h"
#include "tests/support/media_world.h"

namespace {

namespace fs = std::filesystem;

// The fixture figure's clips (tests/data/models/make_fixtures.py): "grow" scales Head from 1 to
// 3 over 2 s (its rest scale is 2), "wave" turns Arm, "hop" moves Body.
constexpr const char* kController = R"({
  "parameters": [{"name": "go", "type": "bool"}, {"name": "Speed", "type": "float"}],
  "states": [
    {"name": "rest", "clip": "grow", "length": 2,
     "transitions": [{"to": "waving", "conditions": [{"parameter": "go", "mode": "if"}],
                      "duration": 0.2}]},
    {"name": "waving", "clip": "wave", "length": 1,
     "transitions": [{"to": "mixed", "conditions": [{"parameter": "go", "mode": "ifNot"}],
                      "duration": 0}]},
    {"name": "mixed", "length": 2,
     "blend": {"parameter": "Speed", "motions": [{"clip": "hop", "threshold": 0},
                                                 {"clip": "grow", "threshold": 1}]}}
  ]})";

struct PoseWorld : test::MediaWorld {
  engine::AnimationController* anim = nullptr;
  engine::Transform* head = nullptr;

  PoseWorld() {
    fs::create_directories(content / "models");
    fs::copy_file(fs::path(BURGLAR_TEST_DATA_DIR) / "models/figure.glb",
                  content / "models/figure.glb");
    engine::LoadResult r =
        engine->LoadSceneFromText(std::string(R"({"objects": [{"name": "Dog", "components": [
          {"type": "AnimationController", "controller": )") +
                                      kController + R"(}], "children": [
          {"name": "Shape", "components": [{"type": "Model", "file": "models/figure.glb"}]}]}]})",
                                  "level1.json");
    EXPECT_TRUE(r.ok) << r.error.ToString();
    anim = engine->FindObject("Dog")->GetComponent<engine::AnimationController>();
    head = engine->FindObject("Dog")->transform().Find("Shape/Figure/Body/Head");
  }
  float HeadScale() {
    engine::PoseModel(*anim);
    return head->localScale().y;
  }
};

TEST(ModelPose, AStatePlaysItsClipByNameFromAModelBelowTheController) {
  PoseWorld w;
  ASSERT_TRUE(w.anim && w.head);
  w.Frames(30);  // half a second into "rest": a quarter of the way through "grow"
  const std::vector<engine::ShownClip> shown =
      engine::ShownClips(*w.anim, engine::DrivenModels(*w.anim));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].clip->name, "grow");
  EXPECT_NEAR(shown[0].time, 0.5f, 1e-4f);
  EXPECT_NEAR(w.HeadScale(), 1.5f, 1e-3f);
}

TEST(ModelPose, OnlyTheWindowPosesTheModel) {
  PoseWorld w;
  w.Frames(30);
  // Stepping keeps the controller's state; the nodes stay at rest until something draws.
  EXPECT_FLOAT_EQ(w.head->localScale().y, 2.0f);
  EXPECT_NEAR(w.HeadScale(), 1.5f, 1e-3f);
}

TEST(ModelPose, StatesCrossFadeOverTheTransitionsDuration) {
  PoseWorld w;
  w.Frames(30);
  const float before = 1.5f;
  w.anim->SetBool("go", true);
  w.Frames(1);  // takes the transition at 0.5 s + one frame of "grow"
  ASSERT_EQ(w.anim->currentState(), "waving");
  const float grown = w.HeadScale();
  EXPECT_NEAR(grown, before + 1.0f / 60.0f, 2e-3f);  // the fade has only begun
  w.Frames(6);                                       // half the 0.2 s fade
  EXPECT_NEAR(w.anim->fadeWeight(), 0.5f, 1e-3f);
  // "wave" leaves Head alone, so its share of Head is the rest pose (scale 2).
  const float oldGrow = 1.0f + (0.5f + 7.0f / 60.0f);
  EXPECT_NEAR(w.HeadScale(), 0.5f * oldGrow + 0.5f * 2.0f, 2e-3f);
  w.Frames(7);
  EXPECT_EQ(w.anim->fadingState(), -1);
  EXPECT_NEAR(w.HeadScale(), 2.0f, 1e-4f);
}

TEST(ModelPose, ABlendMixesItsClipsAlongItsParameter) {
  struct Case {
    float speed;
    float growShare;
  } const cases[] = {{-1.0f, 0.0f}, {0.0f, 0.0f}, {0.25f, 0.25f}, {1.0f, 1.0f}, {4.0f, 1.0f}};
  for (const Case& c : cases) {
    PoseWorld w;
    w.anim->SetBool("go", true);
    w.Frames(1);
    w.anim->SetBool("go", false);
    w.Frames(1);
    ASSERT_EQ(w.anim->currentState(), "mixed");
    w.anim->SetFloat("Speed", c.speed);
    w.Frames(30);  // a quarter of the way through "mixed", and so through "grow": scale 1.5
    const float grow = 1.5f;
    // "hop" leaves Head at its rest scale, 2.
    EXPECT_NEAR(w.HeadScale(), c.growShare * grow + (1.0f - c.growShare) * 2.0f, 1e-3f) << c.speed;
    const std::vector<engine::ShownClip> shown =
        engine::ShownClips(*w.anim, engine::DrivenModels(*w.anim));
    float total = 0.0f;
    for (const engine::ShownClip& s : shown) total += s.weight;
    EXPECT_NEAR(total, 1.0f, 1e-5f) << c.speed;
    EXPECT_EQ(shown.size(), c.growShare > 0.0f && c.growShare < 1.0f ? 2u : 1u) << c.speed;
  }
}

}  // namespace
