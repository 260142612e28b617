/*
 * Covers materials in three roles: as plain state (tags, ints, keywords, queue), as something each
 * renderer owns by itself, and as JSON read with a scene. Fade and Opaque switch a material
 * between two states, and the tests read back what is left afterwards. The scene tests write files
 * into a MediaWorld, load scene text that refers to them, and then look at the components or at
 * the error text.
 */
#include "engine/render/material.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "engine/platform/allocation_count.h"
#include "engine/render/renderer.h"
#include "tests/support/media_world.h"

namespace {

using engine::Material;

// The two blend set-ups a wall switches between when it fades out of the way.
void Fade(Material& m) {
  m.SetOverrideTag("RenderType", "Transparent");
  m.SetInt("_SrcBlend", 5);
  m.SetInt("_DstBlend", 10);
  m.SetInt("_ZWrite", 0);
  // A material that arrives as cutout or premultiplied still carries its own keyword, so both are
  // switched off here and only _ALPHABLEND_ON remains.
  m.DisableKeyword("_ALPHATEST_ON");
  m.EnableKeyword("_ALPHABLEND_ON");
  m.DisableKeyword("_ALPHAPREMULTIPLY_ON");
  m.SetRenderQueue(3000);
}
// Writes the same tag, ints, keywords and queue as Fade, so nothing Fade set can survive it. An
// entry added to one of the two functions needs its counterpart in the other. The colour is left
// alone by both.
void Opaque(Material& m) {
  m.SetOverrideTag("RenderType", "");
  m.SetInt("_SrcBlend", 1);
  m.SetInt("_DstBlend", 0);
  m.SetInt("_ZWrite", 1);
  m.DisableKeyword("_ALPHATEST_ON");
  m.DisableKeyword("_ALPHABLEND_ON");
  m.DisableKeyword("_ALPHAPREMULTIPLY_ON");
  // With -1 the material names no queue of its own, and effectiveRenderQueue() gives
  // kGeometryQueue.
  m.SetRenderQueue(-1);
}

TEST(Material, FadeThenOpaqueLeavesTheOpaqueStateWhateverCameBefore) {
  struct Case {
    const char* before;
    std::function<void(Material&)> setup;
  } const cases[] = {
      {"fresh", [](Material&) {}},
      {"cutout",
       [](Material& m) {
         // Leaves a tag, a keyword and a queue that Fade must replace: the queue goes from 2450 to
         // 3000, then to -1 in Opaque.
         m.SetOverrideTag("RenderType", "TransparentCutout");
         m.EnableKeyword("_ALPHATEST_ON");
         m.SetRenderQueue(2450);
       }},
      {"premultiplied",
       [](Material& m) {
         // These ints already hold one value from each set-up: _SrcBlend goes 1, 5, 1 and
         // _DstBlend goes 10, 10, 0, so a write that changes nothing is covered too.
         m.EnableKeyword("_ALPHAPREMULTIPLY_ON");
         m.SetInt("_SrcBlend", 1);
         m.SetInt("_DstBlend", 10);
         m.SetRenderQueue(3100);
       }},
      {"faded twice",
       [](Material& m) {
         // With the call in the loop below this makes three fades in a row, which a single Opaque
         // must still undo.
         Fade(m);
         Fade(m);
       }},
  };
  for (const Case& c : cases) {
    Material m;
    // Alpha is set before either switch, so the last check can show that neither of them changes
    // it.
    m.color = {1, 1, 1, 0.4f};
    c.setup(m);
    Fade(m);
    EXPECT_EQ(m.GetTag("RenderType"), "Transparent") << c.before;
    EXPECT_TRUE(m.IsKeywordEnabled("_ALPHABLEND_ON")) << c.before;
    EXPECT_TRUE(m.isTransparent()) << c.before;
    EXPECT_EQ(m.renderQueue(), 3000) << c.before;
    Opaque(m);
    EXPECT_EQ(m.GetTag("RenderType", "unset"), "") << c.before << ": set to empty, not removed";
    EXPECT_EQ(m.GetInt("_SrcBlend"), 1) << c.before;
    EXPECT_EQ(m.GetInt("_DstBlend"), 0) << c.before;
    EXPECT_EQ(m.GetInt("_ZWrite"), 1) << c.before;
    EXPECT_FALSE(m.IsKeywordEnabled("_ALPHATEST_ON")) << c.before;
    EXPECT_FALSE(m.IsKeywordEnabled("_ALPHABLEND_ON")) << c.before;
    EXPECT_FALSE(m.IsKeywordEnabled("_ALPHAPREMULTIPLY_ON")) << c.before;
    // A disabled keyword has to leave the set, not stay in it marked as off.
    EXPECT_TRUE(m.keywords().empty()) << c.before;
    EXPECT_EQ(m.renderQueue(), -1) << c.before;
    EXPECT_EQ(m.effectiveRenderQueue(), Material::kGeometryQueue) << c.before;
    // Alpha is still 0.4 here, so a low alpha alone does not make a material transparent.
    EXPECT_FALSE(m.isTransparent()) << c.before;
    EXPECT_EQ(m.color.a, 0.4f) << c.before << ": colour is the caller's business";
  }
}

// A wall fades and comes back many times a level: once each entry exists, switching between the
// two set-ups changes entries in place.
TEST(Material, SwitchingBackAndForthAllocatesNothingOnceEachEntryExists) {
  Material m;
  // This first pair creates the tag, the three ints and the keyword entry. It has to run before
  // the meter exists, or those first allocations would be counted.
  Fade(m);
  Opaque(m);
  const engine::AllocationMeter meter;
  for (int i = 0; i < 10; ++i) {
    Fade(m);
    Opaque(m);
  }
  EXPECT_EQ(meter.count(), 0u);
  // One more fade shows that the reused entries hold the right values, so the zero count was not
  // reached by skipping writes. It comes after the count is read because the expected set below
  // allocates.
  Fade(m);
  EXPECT_EQ(m.keywords(), (std::set<std::string, std::less<>>{"_ALPHABLEND_ON"}));
  EXPECT_EQ(m.GetTag("RenderType"), "Transparent");
  EXPECT_EQ(m.GetInt("_DstBlend"), 10);
}

TEST(Material, UnsetValuesReadAsDefaults) {
  Material m;
  EXPECT_EQ(m.GetTag("RenderType"), "");
  EXPECT_EQ(m.GetTag("RenderType", "Opaque"), "Opaque");
  EXPECT_EQ(m.GetInt("_ZWrite"), 0);
  // Asked after GetInt on purpose: reading a missing int gives 0 and must not create the entry.
  EXPECT_FALSE(m.HasProperty("_ZWrite"));
  m.SetFloat("_Glossiness", 0.5f);
  EXPECT_EQ(m.GetFloat("_Glossiness"), 0.5f);
  // A queue below -1 reads back as -1.
  m.SetRenderQueue(-7);
  EXPECT_EQ(m.renderQueue(), -1);
}

TEST(Renderer, EachRendererChangesOnlyItsOwnMaterial) {
  test::MediaWorld w;
  auto* a = w.Make("WallA").AddComponent<engine::MeshRenderer>();
  Material shared;
  shared.color = {0.5f, 0.5f, 0.5f, 1.0f};
  a->SetMaterial(shared);
  // Cloned after SetMaterial, so both renderers start from the same state with alpha 1. What is
  // done to a from here on must not show in rb.
  engine::SceneObject& b = w.engine->Clone(a->object());
  auto* rb = b.GetComponent<engine::MeshRenderer>();
  ASSERT_NE(rb, nullptr);
  Fade(a->material());
  a->material().color.a = 0.4f;
  EXPECT_EQ(rb->material().color.a, 1.0f);
  EXPECT_EQ(rb->material().renderQueue(), -1);
  // No mesh was named for either renderer, so this is the default one.
  EXPECT_EQ(rb->mesh(), "cube");
}

}  // namespace

namespace {

TEST(MaterialScene, RenderersSharingAMaterialFileGetTheirOwnInstances) {
  test::MediaWorld w;
  // The colour has three numbers, so alpha must come out as 1.
  w.Write("materials/wall.material.json",
          R"({"color": [0.8, 0.8, 0.7], "ints": {"_ZWrite": 1}, "tags": {"RenderType": ""}})");
  // Shows both ways to give a material: a path, shared by the two walls, and an object written in
  // place for the floor.
  engine::LoadResult r = w.engine->LoadSceneFromText(R"({"objects": [
      {"name": "WallA", "tag": "wall", "components": [{"type": "MeshRenderer", "material": "materials/wall.material.json"}]},
      {"name": "WallB", "tag": "wall", "components": [{"type": "MeshRenderer", "mesh": "cylinder", "material": "materials/wall.material.json"}]},
      {"name": "Floor", "components": [{"type": "MeshRenderer", "mesh": "plane", "isEnabled": false,
        "material": {"color": [0.2, 0.2, 0.2, 1], "renderQueue": 1000, "keywords": ["_EMISSION"]}}]}]})",
                                                     "level3.json");
  ASSERT_TRUE(r.ok) << r.error.ToString();
  auto* a = w.engine->FindObject("WallA")->GetComponent<engine::MeshRenderer>();
  auto* b = w.engine->FindObject("WallB")->GetComponent<engine::MeshRenderer>();
  auto* floor = w.engine->FindObject("Floor")->GetComponent<engine::MeshRenderer>();
  // The file sets no name, so the material takes it from the file name, without the .material.json
  // ending.
  EXPECT_EQ(a->material().name, "wall");
  EXPECT_FLOAT_EQ(a->material().color.b, 0.7f);
  EXPECT_EQ(a->material().color.a, 1.0f);
  // Fade writes _ZWrite 0 on WallA. WallB must still read the 1 from the file, which it would not
  // if both held one instance.
  Fade(a->material());
  EXPECT_EQ(b->material().GetInt("_ZWrite"), 1);
  EXPECT_EQ(b->mesh(), "cylinder");
  EXPECT_FALSE(floor->isEnabled());
  EXPECT_EQ(floor->material().renderQueue(), 1000);
  EXPECT_TRUE(floor->material().IsKeywordEnabled("_EMISSION"));
}

TEST(MaterialScene, BadMaterialsFailTheLoad) {
  struct Case {
    std::string material;
    std::string message;
  } const cases[] = {
      {R"("materials/none.material.json")", "materials/none.material.json: cannot open"},
      {R"({"ints": {"_ZWrite": 0.5}})", "ints._ZWrite: expected an integer"},
      {R"({"colour": [1, 1, 1]})", "unknown material key 'colour'"},
      {R"({"color": [1, 1]})", "color: expected [r, g, b] or [r, g, b, a]"},
  };
  for (const Case& c : cases) {
    test::MediaWorld w;
    // The material text is pasted in unquoted, so each case must be a complete JSON value: a
    // quoted path or an object.
    engine::LoadResult r = w.engine->LoadSceneFromText(
        R"({"objects": [{"name": "Wall", "components": [{"type": "MeshRenderer", "material": )" +
            c.material + "}]}]}",
        "level4.json");
    ASSERT_FALSE(r.ok) << c.material;
    // The error has to say which component field was being read as well as what was wrong in it.
    EXPECT_NE(r.error.ToString().find("field 'MeshRenderer.material'"), std::string::npos)
        << r.error.ToString();
    EXPECT_NE(r.error.ToString().find(c.message), std::string::npos) << r.error.ToString();
  }
}

}  // namespace

namespace {

TEST(MeshScene, SceneFilesNameOnlyPrimitiveMeshes) {
  struct Case {
    std::string mesh;
    std::string message;  // "" when the load succeeds
  } const cases[] = {
      {"capsule", ""},
      {"plane", ""},
      {"pyramid", "unknown mesh 'pyramid'"},
      {"meshes/wedge.mesh.json", "a shaped mesh comes from a model file through a Model"},
      {"models/wedge.glb#0.0", "unknown mesh 'models/wedge.glb#0.0'"},
  };
  for (const Case& c : cases) {
    test::MediaWorld w;
    // Written for each case, so the file is there when its path is refused: the refusal comes from
    // the rule about shaped meshes, not from a missing file.
    w.Write("meshes/wedge.mesh.json", R"({"vertices": [[0,0,0], [1,0,0], [0,1,0]]})");
    engine::LoadResult r = w.engine->LoadSceneFromText(
        R"({"objects": [{"name": "Sofa", "components": [{"type": "MeshRenderer", "mesh": ")" +
            c.mesh + R"("}]}]})",
        "level5.json");
    if (c.message.empty()) {
      ASSERT_TRUE(r.ok) << r.error.ToString();
      EXPECT_EQ(w.engine->FindObject("Sofa")->GetComponent<engine::MeshRenderer>()->mesh(), c.mesh);
      continue;
    }
    ASSERT_FALSE(r.ok) << c.mesh;
    EXPECT_NE(r.error.ToString().find("field 'MeshRenderer.mesh'"), std::string::npos)
        << r.error.ToString();
    EXPECT_NE(r.error.ToString().find(c.message), std::string::npos) << r.error.ToString();
  }
}

}  // namespace
