// The texts of the HUD, the settings panel, the win and lose screens and the auction keep the
// lines their content gives them: no line that could break between words runs past its
// rectangle, so none is broken further and no word is left alone on a line. Measured with the
// font the game draws with, at the text's own size (texts that are laid out again while the
// game runs, such as counters, are measured as the content gives them).
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/render_offscreen.h"
#include "engine/core/engine.h"
#include "engine/render/gl/font_cache.h"
#include "engine/scene/transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "game/core/game_logic.h"
#include "game/core/global.h"
#include "tests/support/game_run.h"

namespace {

engine::gl::FontFace FaceOf(engine::FontStyle style) {
  switch (style) {
    case engine::FontStyle::Bold:
      return engine::gl::FontFace::Bold;
    case engine::FontStyle::Italic:
      return engine::gl::FontFace::Oblique;
    case engine::FontStyle::BoldAndItalic:
      return engine::gl::FontFace::BoldOblique;
    default:
      return engine::gl::FontFace::Regular;
  }
}

float LineWidth(const engine::gl::BakedFont& font, std::string_view line) {
  float width = 0.0f;
  for (std::size_t i = 0; i < line.size();)
    if (const engine::gl::Glyph* g = font.Find(engine::gl::NextCodepoint(line, i)))
      width += g->advance;
  return width;
}

void CheckTexts(engine::gl::FontCache& fonts, engine::SceneObject& object,
                std::vector<std::string>& problems) {
  const auto* text = object.GetComponent<engine::Text>();
  const auto* rect = object.GetComponent<engine::UIRect>();
  if (text && rect && text->fontSize > 0 && !text->text.empty()) {
    const engine::gl::BakedFont* font = fonts.Get(FaceOf(text->fontStyle), text->fontSize);
    const float room = rect->rect().size().x;
    std::string_view rest = text->text;
    while (font) {
      const std::size_t end = rest.find('\n');
      const std::string_view line = rest.substr(0, end);
      const float width = LineWidth(*font, line);
      if (line.find(' ') != std::string_view::npos && width > room + 0.5f)
        problems.push_back(object.path() + ": \"" + std::string(line) + "\" is " +
                           std::to_string(width) + " wide in a rectangle of " +
                           std::to_string(room));
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
  }
  for (engine::Transform* child : object.transform().children())
    CheckTexts(fonts, child->object(), problems);
}

TEST(TextFit, AuthoredLinesFitTheirRectangles) {
  std::string error;
  // The fonts are baked into textures, so they need an OpenGL context.
  auto view = burglar::OffscreenView::Open(540, 960, BURGLAR_CONTENT_DIR, error);
  if (!view) GTEST_SKIP() << "no OpenGL 3.3 context here (" << error << ")";
  engine::gl::FontCache fonts(BURGLAR_CONTENT_DIR);
  for (const bool auction : {false, true}) {
    test::ResetGameStatics();
    test::GameRun run;
    for (const char* item : {"Piano", "Statue", "Television"}) run.save().SetInt(item, 1);
    run.Start(5);  // the level with the hint
    run.Play(0.5);
    if (auction) {
      game::core::GameLogic* logic = game::core::Global::GameLogic.get();
      ASSERT_NE(logic, nullptr);
      logic->LoadAuction();
      run.Play(0.5);
    }
    std::vector<std::string> problems;
    for (engine::SceneObject* root : run.engine().roots()) CheckTexts(fonts, *root, problems);
    ASSERT_TRUE(fonts.problem().empty()) << fonts.problem();
    for (const std::string& p : problems) ADD_FAILURE() << p;
  }
  test::ResetGameStatics();
}

}  // namespace
