// Rich text of labels, buttons and captions: <b>, <color=#RRGGBB[AA]>, <color=name>, nested.
// A tag that does not parse, or a closing tag that does not match the open one, is text.

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/gui/internal/GuiState.h"

namespace gui::detail {
namespace {

// A tag opened beyond this depth is not consumed and shows as plain text.
constexpr int kMaxDepth = 16;
// Lines from the 65th on are drawn at the left edge, whatever the alignment.
constexpr int kMaxAlignedLines = 64;
// A tab is a fixed advance of four spaces, not a jump to a tab stop.
constexpr float kTabSpaces = 4;

// Names must be lower case, because EqualsNoCase lowers only the text it compares with them; `rgb`
// is 0xRRGGBB.
struct NamedColor {
  const char* name;
  unsigned rgb;
};
constexpr NamedColor kNamedColors[] = {
    {"aqua", 0x00ffff},    {"black", 0x000000},    {"blue", 0x0000ff},      {"brown", 0xa52a2a},
    {"cyan", 0x00ffff},    {"darkblue", 0x0000a0}, {"fuchsia", 0xff00ff},   {"green", 0x008000},
    {"grey", 0x808080},    {"gray", 0x808080},     {"lightblue", 0xadd8e6}, {"lime", 0x00ff00},
    {"magenta", 0xff00ff}, {"maroon", 0x800000},   {"navy", 0x000080},      {"olive", 0x808000},
    {"orange", 0xffa500},  {"purple", 0x800080},   {"red", 0xff0000},       {"silver", 0xc0c0c0},
    {"teal", 0x008080},    {"white", 0xffffff},    {"yellow", 0xffff00},
};

bool EqualsNoCase(std::string_view a, const char* b) {
  std::size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
  return true;
}

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Writes `*out` only on success. Accepts #RRGGBB, #RRGGBBAA or a listed name, each optionally in
// double quotes.
bool ParseColor(std::string_view v, ImVec4* out) {
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  if (!v.empty() && v[0] == '#') {
    if (v.size() != 7 && v.size() != 9) return false;
    float c[4] = {1, 1, 1, 1};
    // Seven characters give k = 0 to 2 and leave alpha at 1; nine also give k = 3, the alpha.
    // #FF8000 becomes 1, 128/255 and 0.
    for (std::size_t k = 0; k * 2 + 1 < v.size(); ++k) {
      int hi = Hex(v[1 + k * 2]), lo = Hex(v[2 + k * 2]);
      if (hi < 0 || lo < 0) return false;
      c[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    *out = ImVec4(c[0], c[1], c[2], c[3]);
    return true;
  }
  for (const NamedColor& n : kNamedColors)
    if (EqualsNoCase(v, n.name)) {
      *out = ImVec4(((n.rgb >> 16) & 255) / 255.0f, ((n.rgb >> 8) & 255) / 255.0f,
                    (n.rgb & 255) / 255.0f, 1);
      return true;
    }
  return false;
}

// The open tags while walking a text.
struct TagStack {
  // `kind` and `color` are parallel; a colour entry is set only where the kind is 'c'.
  char kind[kMaxDepth];
  ImVec4 color[kMaxDepth];
  int depth = 0;
  // A count, not a flag: after <b><b>x</b> the text is still bold.
  int bold = 0;

  // Consumes a tag at text[i] == '<'; false when it is text.
  bool Consume(std::string_view text, std::size_t& i) {
    std::size_t close = text.find('>', i);
    if (close == std::string_view::npos) return false;
    std::string_view tag = text.substr(i + 1, close - i - 1);
    if (tag == "b") {
      if (depth == kMaxDepth) return false;
      kind[depth++] = 'b';
      ++bold;
    } else if (tag == "/b") {
      // Only the innermost open tag can be closed, so in <b><color=red>x</b> the </b> is drawn as
      // text.
      if (depth == 0 || kind[depth - 1] != 'b') return false;
      --depth;
      --bold;
    } else if (tag.size() > 6 && tag.substr(0, 6) == "color=") {
      ImVec4 c;
      if (depth == kMaxDepth || !ParseColor(tag.substr(6), &c)) return false;
      kind[depth] = 'c';
      color[depth++] = c;
    } else if (tag == "/color") {
      if (depth == 0 || kind[depth - 1] != 'c') return false;
      --depth;
    } else {
      return false;
    }
    // The position moves only once a tag is accepted; on a false return the caller draws the '<'
    // as a character.
    i = close + 1;
    return true;
  }

  // The innermost colour tag wins, with bold entries skipped. It replaces the base colour
  // entirely, alpha included.
  ImVec4 Color(ImVec4 base) const {
    for (int k = depth - 1; k >= 0; --k)
      if (kind[k] == 'c') return color[k];
    return base;
  }
};

// Outside a frame (a size asked for before the first pass) the atlas's first face.
ImFont* CurrentFont() {
  ImFont* f = GImGui->Font;
  return f ? f : ImGui::GetIO().Fonts->Fonts[0];
}

// Returns the fallback glyph for a character the atlas lacks and queues that character for
// GrowAtlasIfNeeded. The `asked` bit keeps it from being queued again in every pass; control
// characters are not queued.
const ImFontGlyph* Glyph(ImFont* font, unsigned c) {
  const ImFontGlyph* g = c <= 0xFFFF ? font->FindGlyphNoFallback(static_cast<ImWchar>(c)) : nullptr;
  if (!g) {
    State& s = state();
    if (c <= 0xFFFF && c >= 32 && !s.asked.test(c)) {
      s.asked.set(c);
      s.missing.push_back(static_cast<ImWchar>(c));
    }
    g = font->FallbackGlyph;
  }
  return g;
}

// Walks the text glyph by glyph: glyph(x, y, glyphPtr, bold, colorFromTags) and lineEnd(width).
template <class GlyphFn, class LineFn>
void Walk(std::string_view text, float size, float wrapWidth, ImVec4 base, GlyphFn&& glyph,
          LineFn&& lineEnd) {
  ImFont* font = CurrentFont();
  // Converts advances from the atlas size to the drawn size: with a 20-pixel face and size 30, an
  // advance of 10 becomes 15.
  const float k = size / font->FontSize;
  TagStack tags;
  float x = 0, y = 0;
  const char* end = text.data() + text.size();
  std::size_t i = 0;
  while (i < text.size()) {
    char ch = text[i];
    if (ch == '<' && tags.Consume(text, i)) continue;
    if (ch == '\n') {
      lineEnd(x);
      x = 0;
      y += size;
      ++i;
      continue;
    }
    unsigned c = 0;
    int n = ImTextCharFromUtf8(&c, text.data() + i, end);
    // Moves at least one byte, so malformed input cannot stall the loop.
    i += n > 0 ? n : 1;
    if (c == '\r') continue;
    float advance;
    const ImFontGlyph* g = nullptr;
    if (c == '\t') {
      advance = font->FindGlyph(' ')->AdvanceX * k * kTabSpaces;
    } else {
      g = Glyph(font, c);
      advance = g ? g->AdvanceX * k : size * 0.5f;
    }
    // Wraps at any character, not at word boundaries. At width 50 with advances of 20, the third
    // character (40 + 20 > 50) starts a new line. Requiring x > 0 gives each line at least one
    // character, however narrow the width.
    if (wrapWidth > 0 && x > 0 && x + advance > wrapWidth) {
      lineEnd(x);
      x = 0;
      y += size;
      if (c == ' ') continue;  // a wrapped line does not start with the space it broke at
    }
    if (g) glyph(x, y, g, static_cast<ImWchar>(c), tags.bold > 0, tags.Color(base));
    x += advance;
  }
  // The last line is reported even when empty, so "" counts as one line and "a\n" as two.
  lineEnd(x);
}

}  // namespace

ImVec2 MeasureRich(std::string_view text, float size, float wrapWidth) {
  State& s = state();
  // Measuring also registers the size, so the atlas can grow for text that has only been laid out.
  s.largestTextPixels = std::max(s.largestTextPixels, size);
  float width = 0;
  int lines = 0;
  Walk(
      text, size, wrapWidth, ImVec4(),
      [](float, float, const ImFontGlyph*, ImWchar, bool, ImVec4) {},
      [&](float w) {
        width = std::max(width, w);
        ++lines;
      });
  return ImVec2(std::ceil(width), lines * size);
}

// Walks the text twice with the same size and width, so that the line breaks behind the measured
// widths are those of the drawing.
void DrawRich(ImDrawList* list, std::string_view text, float size, const ImRect& box, Align anchor,
              bool wrap, ImVec4 baseColor, ImVec4 tint) {
  if (text.empty()) return;
  State& s = state();
  s.largestTextPixels = std::max(s.largestTextPixels, size);
  const float wrapWidth = wrap ? box.GetWidth() : 0;
  // First walk: line widths for the alignment.
  float widths[kMaxAlignedLines];
  int lines = 0;
  Walk(
      text, size, wrapWidth, baseColor,
      [](float, float, const ImFontGlyph*, ImWchar, bool, ImVec4) {},
      [&](float w) {
        if (lines < kMaxAlignedLines) widths[lines] = w;
        ++lines;
      });
  const float height = lines * size;
  float top = box.Min.y;
  // Text taller than the box gets a negative offset and sticks out equally above and below: 40 in
  // a box of 20 starts 10 above it. Flooring keeps the offset in whole pixels.
  if (anchor == Align::MiddleLeft || anchor == Align::MiddleCenter || anchor == Align::MiddleRight)
    top += std::floor((box.GetHeight() - height) * 0.5f);
  const bool center = anchor == Align::TopCenter || anchor == Align::MiddleCenter;
  const bool right = anchor == Align::TopRight || anchor == Align::MiddleRight;
  auto lineLeft = [&](int line) {
    if (line >= kMaxAlignedLines || (!center && !right)) return box.Min.x;
    float free = box.GetWidth() - widths[line];
    return box.Min.x + std::floor(center ? free * 0.5f : free);
  };
  // A clip rectangle stores left, top, right and bottom in x, y, z and w; without one, a huge
  // rectangle lets everything through.
  const ImVec4 clip =
      list->_ClipRectStack.Size ? list->_ClipRectStack.back() : ImVec4(-1e9f, -1e9f, 1e9f, 1e9f);
  ImFont* font = CurrentFont();
  int line = 0;
  float left = lineLeft(0);
  Walk(
      text, size, wrapWidth, baseColor,
      [&](float x, float y, const ImFontGlyph* g, ImWchar c, bool bold, ImVec4 color) {
        const float gy = top + y;
        if (gy > clip.w || gy + size < clip.y || !g->Visible) return;
        if (g == font->FallbackGlyph && c != font->FallbackChar) return;  // added next frame
        ImU32 col = ImGui::ColorConvertFloat4ToU32(
            ImVec4(color.x * tint.x, color.y * tint.y, color.z * tint.z, color.w * tint.w));
        font->RenderChar(list, size, ImVec2(left + x, gy), col, c);
        // Bold is a second copy one pixel to the right. The advance stays the same, so MeasureRich
        // need not tell bold from plain text.
        if (bold) font->RenderChar(list, size, ImVec2(left + x + 1, gy), col, c);
      },
      [&](float) { left = lineLeft(++line); });
}

}  // namespace gui::detail
