/*
 * Turns UTF-8 text with inline colour codes into positioned, coloured glyph quads and line widths.
 * Decode yields the code points that Print takes; Print has Collect strip the codes through
 * ParseSymbol and fetch glyphs from the font, then breaks lines and places quads. The functions
 * keep no state of their own between calls. EscapeSymbols works on UTF-8, so it has to run before
 * Decode.
 */
#include "widgets/WidgetText.h"

#include <cmath>

#include "widgets/kit/Fields.h"

namespace widgets {
namespace {
struct Item {
  char32_t c;
  glm::vec4 color;
  bool coded;
  widgets::kit::GlyphInfo glyph;
  bool drawn;
};

// One broad range, so Hangul, kana and full-width punctuation allow a break on either side as
// well.
bool IsCjk(char32_t c) {
  return c >= 0x2E80 && c < 0xFFF0;
}

// A colour code at text[i], or nothing: the code's length and, for a colour, its value.
int ParseSymbol(std::u32string_view text, std::size_t i, bool* pop, glm::vec4* color) {
  // substr stops at the text's end, so a bracket among the last characters compares unequal
  // instead of reading past it.
  auto rest = text.substr(i);
  if (rest.substr(0, 3) == U"[[]") return -1;  // an escaped bracket: prints "["
  if (rest.substr(0, 3) == U"[-]") {
    *pop = true;
    return 3;
  }
  for (std::size_t n : {6u, 8u}) {
    // For "[ff000080]" the six-digit try finds '8' at index 7 and moves on; the eight-digit try
    // finds the closing bracket at index 9.
    if (rest.size() < n + 2 || rest[n + 1] != U']') continue;
    std::string hex;
    for (std::size_t k = 1; k <= n; ++k) {
      if (rest[k] > 0x7f) return 0;
      hex += static_cast<char>(rest[k]);
    }
    glm::vec4 c;
    if (!widgets::kit::ParseHexColor(hex, &c)) return 0;
    *color = c;
    *pop = false;
    return static_cast<int>(n + 2);
  }
  return 0;
}

// Characters with their colours and glyphs; colour codes are consumed.
void Collect(std::u32string_view text, const TextSettings& s, std::vector<Item>& items) {
  std::vector<glm::vec4> stack;
  glm::vec4 current = s.color;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (s.encoding && c == U'[') {
      bool pop = false;
      glm::vec4 code;
      int len = ParseSymbol(text, i, &pop, &code);
      if (len == -1) {
        i += 2;  // "[[]" -> "["
      } else if (len > 0) {
        if (pop) {
          // The stack holds the colours to return to, not the one in force; a "[-]" with nothing
          // to undo falls back to the settings' colour.
          current = stack.empty() ? s.color : stack.back();
          if (!stack.empty()) stack.pop_back();
        } else {
          stack.push_back(current);
          // A code sets the colour; its alpha (1 for six digits) scales the text's alpha.
          current = {code.r, code.g, code.b, code.a * s.color.a};
        }
        i += len - 1;
        continue;
      }
    }
    Item item{c, current, !stack.empty(), {}, false};
    if (c != U'\n') item.drawn = s.font->GetGlyph(c, s.fontSize, &item.glyph);
    items.push_back(item);
  }
}
}  // namespace

std::u32string WidgetText::Decode(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the length: 0xE4 >> 4 is 14, so three bytes, and the mask
    // 0x7f >> 3 keeps its low four bits. A stray continuation byte matches no case and gives 0.
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    char32_t c = len == 1 ? b : b & (0x7f >> len);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      auto n = static_cast<unsigned char>(s[i + k]);
      if ((n >> 6) != 2) ok = false;
      c = (c << 6) | (n & 0x3f);
    }
    // Only characters: no overlong form, no surrogate, nothing beyond U+10FFFF.
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (ok && (c < kLeast[len] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)) {
      out.push_back(0xFFFD);
      i += len;
      continue;
    }
    // After a bad continuation byte only the lead byte is consumed, so a valid character that
    // follows a cut-off sequence is still read. An overlong form such as C0 80 is consumed whole
    // above, as one U+FFFD.
    out.push_back(ok ? c : 0xFFFD);
    i += ok ? len : 1;
  }
  return out;
}

std::string WidgetText::EscapeSymbols(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '[')
      out += "[[]";
    else
      out += c;
  }
  return out;
}

void WidgetText::Print(std::u32string_view text, const TextSettings& s, TextLayout* out) {
  out->glyphs.clear();
  out->lineWidths.clear();
  out->size = {0, 0};
  out->fits = true;
  if (!s.font || s.fontSize <= 0) return;
  std::vector<Item> items;
  Collect(text, s, items);
  if (items.empty()) return;

  widgets::kit::FontMetrics m = s.font->Metrics(s.fontSize);
  float lineStep = static_cast<float>(s.fontSize + s.spacingY);
  std::size_t start = 0;
  int line = 0;
  auto advanceOf = [&](const Item& it) { return it.glyph.advance + s.spacingX; };
  while (start <= items.size()) {
    if (s.maxLines > 0 && line >= s.maxLines) {
      // Reached with start at the end when only the spaces skipped after a wrap were left, which
      // does not count as cut off.
      out->fits = start >= items.size();
      break;
    }
    // Find where this line ends.
    std::size_t end = start, lastBreak = start;
    float width = 0;
    bool forced = false;
    for (; end < items.size(); ++end) {
      const Item& it = items[end];
      if (it.c == U'\n') {
        forced = true;
        break;
      }
      // The test on end > start gives a line at least one character, so a width narrower than a
      // glyph cannot stall the loop. The letter spacing after the character is left out of the
      // comparison.
      if (s.maxWidth > 0 && end > start && width + it.glyph.advance > s.maxWidth + 0.01f) {
        // Without a break point in the line, the word is split right before the character that
        // does not fit.
        if (lastBreak > start) end = lastBreak;
        break;
      }
      width += advanceOf(it);
      if (it.c == U' ') lastBreak = end + 1;
      if (IsCjk(it.c)) lastBreak = end + 1;
      if (end + 1 < items.size() && IsCjk(items[end + 1].c)) lastBreak = end + 1;
    }
    // Place the line's glyphs; spaces at a wrapped line's end take no room.
    std::size_t last = end;
    while (!forced && last > start && items[last - 1].c == U' ') --last;
    float pen = 0, lineWidth = 0;
    float baseline = -line * lineStep - m.ascent;
    for (std::size_t i = start; i < last; ++i) {
      const Item& it = items[i];
      if (it.drawn && it.glyph.v1.x > it.glyph.v0.x) {
        // Only the drawn position is rounded; the pen keeps its fraction, so rounding errors do
        // not add up along the line.
        float x = std::round(pen);
        out->glyphs.push_back({{x + it.glyph.v0.x, baseline + it.glyph.v0.y},
                               {x + it.glyph.v1.x, baseline + it.glyph.v1.y},
                               it.glyph.uv0,
                               it.glyph.uv1,
                               it.color,
                               line,
                               it.coded});
      }
      // The spacing after the last character is not part of the width: two advances of 10 with
      // spacingX 2 give 12 + 10 = 22.
      lineWidth = pen + it.glyph.advance;
      pen += advanceOf(it);
    }
    out->lineWidths.push_back(std::ceil(lineWidth));
    ++line;
    if (end >= items.size()) break;
    start = forced ? end + 1 : end;
    if (!forced)
      while (start < items.size() && items[start].c == U' ')
        ++start;  // no leading spaces after a wrap
    if (forced && start == items.size()) {
      // A text ending in a line break has an empty last line, where there is room for one.
      if (s.maxLines > 0 && line >= s.maxLines) break;
      out->lineWidths.push_back(0);
      ++line;
      break;
    }
  }
  float widest = 0;
  for (float w : out->lineWidths) widest = std::max(widest, w);
  int lines = out->lineCount();
  // Three lines at size 16 with spacingY 4 are 3 * 16 + 2 * 4 = 56 high.
  out->size = {widest, lines > 0 ? lines * s.fontSize + (lines - 1) * s.spacingY : 0};
}

}  // namespace widgets
