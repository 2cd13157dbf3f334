// Label text with the toolkit's colour codes ("[rrggbb]", "[rrggbbaa]", "[-]", "[[]") as it
// comes from tables and servers, laid out with a bitmap font.
// Input: four bytes of layout settings, then the text.
#include <cmath>
#include <string>

#include "FuzzSupport.h"
#include "widgets/UIFont.h"
#include "widgets/WidgetText.h"

namespace {

// The caller keeps the result in a static, so the glyph list is put together once.
std::shared_ptr<widgets::UIFont> Font() {
  static auto atlas = widgets::UIAtlas::Parse(
      R"({"width":128,"height":128,"sprites":[{"name":"s","width":128,"height":128}]})",
      "Atlas/text", {}, nullptr);
  // Printable ASCII and two CJK characters, 8 x 12 each.
  std::string glyphs;
  int n = 0;
  for (int c : {0x4E00, 0x5B57})
    glyphs += "{\"id\":" + std::to_string(c) +
              ",\"x\":0,\"y\":0,\"width\":12,\"height\":12,\"advance\":13},";
  // A grid of 16 cells a row: "A" (65) has n = 32 and lies at x 0, y 24. The last, "~" (126), has
  // n = 93 and lies at x 104, y 60, so it ends at 112 x 72, inside the 128 x 128 sprite.
  for (int c = 33; c < 127; ++c, ++n)
    glyphs += "{\"id\":" + std::to_string(c) + ",\"x\":" + std::to_string(n % 16 * 8) +
              ",\"y\":" + std::to_string(n / 16 * 12) +
              ",\"width\":8,\"height\":12,\"offsetY\":1,\"advance\":9},";
  // The space has an advance but no rectangle. It comes last because it carries no trailing comma,
  // which the closing of the list needs.
  glyphs += R"({"id":32,"advance":4})";
  static auto font =
      widgets::UIFont::Parse(R"({"sprite":"s","size":12,"ascent":10,"glyphs":[)" + glyphs + "]}",
                             "Font/text", atlas, nullptr);
  return font;
}

// Equality of place, not of look: colours and the coded mark are left out. The glyph counts are
// compared first, since the loop indexes both lists by the length of the first.
bool Same(const widgets::TextLayout& a, const widgets::TextLayout& b) {
  if (a.glyphs.size() != b.glyphs.size() || a.lineWidths != b.lineWidths || a.size != b.size)
    return false;
  for (std::size_t i = 0; i < a.glyphs.size(); ++i)
    if (a.glyphs[i].v0 != b.glyphs[i].v0 || a.glyphs[i].uv0 != b.glyphs[i].uv0 ||
        a.glyphs[i].line != b.glyphs[i].line)
      return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static auto font = Font();
  fuzz::Require(font != nullptr, "the test font reads");
  // Without this the settings would be read past the input, and size - 4 would wrap round to a
  // huge length.
  if (size < 4) return 0;
  widgets::TextSettings s;
  s.font = font.get();
  s.fontSize = 1 + data[0] % 48;
  // One byte value in four gives 0, the others stand as they are: 8 gives 0, 9 gives 9.
  s.maxWidth = static_cast<float>(data[1] % 4 == 0 ? 0 : data[1]);
  s.maxLines = data[2] % 4;
  // Both spacings come from one byte and range from -2 to 2, so lines and glyphs can also be drawn
  // together: 7 gives x = 0 and y = -1.
  s.spacingX = data[3] % 5 - 2;
  s.spacingY = data[3] / 5 % 5 - 2;
  // Half transparent, so that a code which raised the alpha would exceed it and fail the check
  // below.
  s.color = {1, 1, 1, 0.5f};
  const std::string_view text = fuzz::Text(data + 4, size - 4);
  const std::u32string chars = widgets::WidgetText::Decode(text);
  for (char32_t c : chars)
    fuzz::Require(c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF), "text decodes to characters");

  widgets::TextLayout coded;
  widgets::WidgetText::Print(chars, s, &coded);
  // Codes and dropped characters may make the glyphs fewer.
  fuzz::Require(coded.glyphs.size() <= chars.size(), "no more glyphs than characters");
  fuzz::Require(s.maxLines == 0 || coded.lineCount() <= s.maxLines, "no more lines than allowed");
  fuzz::Require(std::isfinite(coded.size.x) && std::isfinite(coded.size.y), "a size");
  for (const widgets::PrintedGlyph& g : coded.glyphs) {
    fuzz::Require(g.line >= 0 && g.line < coded.lineCount(), "glyphs are on the lines");
    for (int k = 0; k < 4; ++k)
      fuzz::Require(g.color[k] >= 0 && g.color[k] <= 1, "colours are colours");
    fuzz::Require(g.color.a <= s.color.a, "a code scales the text's alpha, never raises it");
    if (!g.coded) fuzz::Require(g.color == s.color, "uncoded text has the label's colour");
  }

  // Escaped, a text prints as itself: every "[" a character, no colour from the text.
  widgets::TextLayout plain, escaped;
  // With codes switched off this print is the reference. The switch must be on again before the
  // escaped text is laid out, or the escapes themselves would be printed.
  s.encoding = false;
  widgets::WidgetText::Print(chars, s, &plain);
  s.encoding = true;
  widgets::WidgetText::Print(widgets::WidgetText::Decode(widgets::WidgetText::EscapeSymbols(text)),
                             s, &escaped);
  // Since Same ignores colour, the loop after it checks separately that no glyph was coloured by a
  // code.
  fuzz::Require(Same(plain, escaped), "an escaped text prints as the text itself");
  for (const widgets::PrintedGlyph& g : escaped.glyphs)
    fuzz::Require(!g.coded, "an escaped text sets no colour");
  return 0;
}
