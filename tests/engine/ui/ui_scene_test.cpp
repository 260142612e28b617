/*
 * Loads a small menu scene from JSON text and checks both the error report for a bad button
 * binding and the behaviour of a good one. ButtonScene splices the binding into the button's
 * onClick list, so the tests differ in that one piece and share the object path Canvas/Panel/Play.
 * A good scene is then used live: the button is tapped, the bound operation runs on "Fx", and the
 * button is moved and cloned.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/render/particle_effect.h"
#include "tests/engine/ui/ui_world.h"

namespace {

// A scene with a canvas, a button bound to `binding`, and a particle effect "Fx".
std::string ButtonScene(const std::string& binding) {
  // The panel stretches over the whole canvas, so the button's anchor at (0.5, 0) is the middle of
  // the bottom screen edge. The fillAmount of 1.5 is out of range on purpose; a later test expects
  // it to load as 1.
  return R"({"objects": [
    {"name": "Fx", "components": [{"type": "ParticleEffect"}]},
    {"name": "Canvas", "components": [{"type": "UIRect"}, {"type": "Canvas"}], "children": [
      {"name": "Panel", "components": [{"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1],
                                         "sizeDelta": [0, 0]}], "children": [
        {"name": "Play", "components": [
          {"type": "UIRect", "sizeDelta": [300, 100], "anchorMin": [0.5, 0], "anchorMax": [0.5, 0],
           "anchoredPosition": [0, 200]},
          {"type": "Image", "color": [1, 0, 0, 1], "fillAmount": 1.5, "imageType": 2},
          {"type": "Button", "onClick": [)" +
         binding + R"(]}]}]}]}]})";
}

TEST(UIScene, ButtonBindingsAreCheckedAtLoad) {
  struct Case {
    std::string binding;
    std::string message;  // "" for a good binding
  } const cases[] = {
      {R"({"target": "Fx", "operation": "Play"})", ""},
      {R"({"target": "Fx", "operation": "Explode"})", "has operation 'Explode'"},
      {R"({"target": "Nowhere", "operation": "Play"})", "Nowhere"},
      {R"({"operation": "Play"})", "binding needs a \"target\""},
  };
  for (const Case& c : cases) {
    test::UIWorld w;
    engine::LoadResult r = w.engine->LoadSceneFromText(ButtonScene(c.binding), "menu.json");
    if (c.message.empty()) {
      EXPECT_TRUE(r.ok) << r.error.ToString();
      continue;
    }
    // Stops here when a bad binding loads, since the checks below read the error. That text must
    // name the scene, the object path, the field and the cause.
    ASSERT_FALSE(r.ok) << c.binding;
    const std::string text = r.error.ToString();
    EXPECT_NE(text.find("menu.json"), std::string::npos) << text;
    EXPECT_NE(text.find("Canvas/Panel/Play"), std::string::npos) << text;
    EXPECT_NE(text.find("Button.onClick"), std::string::npos) << text;
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
  }
}

TEST(UIScene, ALoadedButtonIsClickedAtItsLaidOutPlace) {
  test::UIWorld w;
  engine::LoadResult r = w.engine->LoadSceneFromText(
      ButtonScene(R"({"target": "Fx", "operation": "Play"})"), "menu.json");
  ASSERT_TRUE(r.ok) << r.error.ToString();
  engine::SceneObject* play = w.engine->FindObject("Canvas/Panel/Play");
  ASSERT_NE(play, nullptr);
  EXPECT_EQ(play->GetComponent<engine::Image>()->fillAmount(), 1.0f) << "kept within 0..1";
  auto* rect = play->GetComponent<engine::UIRect>();
  EXPECT_EQ(rect->anchoredPosition(), glm::vec2(0, 200));
  EXPECT_EQ(rect->ScreenCenter(), glm::vec2(540, 200));

  // The button is centred at (540, 200) and 100 high, so it covers y from 150 to 250 and the tap
  // 20 pixels above the centre hits it.
  w.Tap({540, 220});
  auto* fx = w.engine->FindObject("Fx")->GetComponent<engine::ParticleEffect>();
  EXPECT_TRUE(fx->isPlaying());

  // A clone of the live button keeps the place it was copied at.
  play->transform().SetPosition({800, 800, 0});
  // Cloned under the same parent, so the anchors refer to the same rectangle. A copy built from
  // the loaded layout instead of the live one would sit at (540, 200). The frame that follows
  // gives the layout a chance to run before the place is read.
  engine::SceneObject& copy = w.engine->Clone(*play, &play->transform().parent()->object());
  w.Frames(1);
  EXPECT_EQ(copy.GetComponent<engine::UIRect>()->ScreenCenter(), glm::vec2(800, 800));
}

}  // namespace
