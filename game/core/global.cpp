/*
 * Switches a material between blended and opaque drawing, and restores the shared static state;
 * both switches write the same set of properties, so either may be called from whichever mode the
 * material is in.
 */
#include "game/core/global.h"

#include "engine/render/material.h"
#include "game/core/game_logic.h"

namespace game::core {

void Global::ToFadeMode(engine::Material& material) {
  material.SetOverrideTag("RenderType", "Transparent");
  material.SetInt("_SrcBlend", 5);   // source alpha
  material.SetInt("_DstBlend", 10);  // one minus source alpha
  // With depth writes off, the faded surface does not hide what is drawn behind it later.
  material.SetInt("_ZWrite", 0);
  material.DisableKeyword("_ALPHATEST_ON");
  material.EnableKeyword("_ALPHABLEND_ON");
  material.DisableKeyword("_ALPHAPREMULTIPLY_ON");
  material.SetRenderQueue(engine::Material::kTransparentQueue);
}

void Global::ToOpaqueMode(engine::Material& material) {
  material.SetOverrideTag("RenderType", "");
  material.SetInt("_SrcBlend", 1);  // one
  material.SetInt("_DstBlend", 0);  // zero
  material.SetInt("_ZWrite", 1);
  material.DisableKeyword("_ALPHATEST_ON");
  material.DisableKeyword("_ALPHABLEND_ON");
  material.DisableKeyword("_ALPHAPREMULTIPLY_ON");
  material.SetRenderQueue(engine::Material::kShaderDefaultQueue);
}

// Repeats the initial values from the header, so a new field must be added here too; the two
// factors return to 1, not 0.
void Global::ResetStatics() {
  GameLogic.Reset();
  Player.Reset();
  bar.Reset();
  StealTime = 1.0f;
  voryet = false;
  gruz = false;
  LevelLose = false;
  GameLoaded = false;
  stealProcessing = false;
  UO_name.clear();
  MultiplySpeed = 1.0f;
  ShowHind = false;
}

}  // namespace game::core
