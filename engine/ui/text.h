#pragma once
// Text: a label drawn inside the element's rectangle.
#include <cstdint>
#include <string>

#include "engine/ui/graphic.h"

namespace engine {

// Written 0..8: upper left, upper centre, upper right, middle left ... lower right.
enum class TextAlignment : uint8_t {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};
enum class FontStyle : uint8_t { Normal, Bold, Italic, BoldAndItalic };

class Text : public Graphic {
 public:
  static void Reflect(TypeBuilder<Text>& t) {
    t.Inherit<Graphic>()
        .Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("fontStyle", &Text::fontStyle)
        .Field("lineSpacing", &Text::lineSpacing);
  }

  std::string text;
  int32_t fontSize = 14;  // [Units: canvas units]
  TextAlignment alignment = TextAlignment::UpperLeft;
  FontStyle fontStyle = FontStyle::Normal;
  float lineSpacing = 1.0f;
};

}  // namespace engine
