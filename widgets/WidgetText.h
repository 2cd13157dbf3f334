#pragma once

#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "widgets/kit/GlyphSource.h"

namespace widgets {

// How a text is printed.
struct TextSettings {
  widgets::kit::GlyphSource* font = nullptr;
  int fontSize = 16;
  int spacingX = 0;
  int spacingY = 0;
  float maxWidth = 0.0f;  // wrap wider lines; 0: never wrap
  int maxLines = 0;       // 0: no limit
  bool encoding = true;   // read colour codes
  glm::vec4 color{1.0f};  // of text outside colour codes
};

struct PrintedGlyph {
  glm::vec2 v0, v1;  // relative to the text's top-left corner, y up
  glm::vec2 uv0, uv1;
  glm::vec4 color;
  int line;
  bool coded;  // the colour comes from a colour code (else it is the settings' colour)
};

struct TextLayout {
  std::vector<PrintedGlyph> glyphs;
  std::vector<float> lineWidths;
  glm::vec2 size{0.0f};  // widest line, and the lines' height with the spacing between them
  bool fits = true;      // false when lines were cut off by maxLines
  int lineCount() const { return static_cast<int>(lineWidths.size()); }
};

// Text layout of the widget toolkit. Colour codes: "[rrggbb]" and "[rrggbbaa]" set the colour,
// "[-]" goes back to the one before, "[[]" prints a "[". Lines break at line-break characters
// and, when a width is set, before the character that would not fit: after the last space of
// the line, or anywhere between CJK characters.
class WidgetText {
 public:
  static std::u32string Decode(std::string_view utf8);
  // Makes every "[" print as itself, so that the text cannot open a colour code.
  static std::string EscapeSymbols(std::string_view text);
  static void Print(std::u32string_view text, const TextSettings& settings, TextLayout* out);
};

}  // namespace widgets
