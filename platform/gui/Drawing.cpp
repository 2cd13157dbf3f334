// How a style looks: its metrics, its natural size and its drawing.
#include <algorithm>
#include <cmath>

#include "platform/gfx/Texture.h"
#include "platform/gui/internal/Controls.h"

namespace gui::detail {

// Chosen by the style's name alone. Padding is left, top, right, bottom in GUI units; the last
// value tells DrawBackground whether to fill a frame. Toggles have a colour but no frame, as
// DrawToggleLook draws their box itself.
Metrics MetricsOf(const Style& style) {
  const std::string& n = style.name;
  if (n == "button") return {{6, 3, 6, 3}, {0.30f, 0.30f, 0.30f, 1}, true};
  if (n == "box") return {{4, 4, 4, 4}, {0.08f, 0.08f, 0.08f, 0.6f}, true};
  if (n == "toggle") return {{2, 2, 2, 2}, {0.30f, 0.30f, 0.30f, 1}, false};
  if (n == "textfield" || n == "textarea") return {{3, 3, 3, 3}, {0.08f, 0.08f, 0.08f, 1}, true};
  // The 22 units at the top leave room for the title, which Gui::Window draws from 3 units below
  // the edge.
  if (n == "window") return {{8, 22, 8, 8}, {0.16f, 0.16f, 0.16f, 0.94f}, true};
  return {{2, 2, 2, 2}, {0, 0, 0, 0}, false};
}

float FontPixels(const Style& style) {
  // A size of zero or less means the default. The result is in pixels: size 20 at scale 1.5 gives
  // 30.
  return (style.fontSize > 0 ? style.fontSize : kDefaultFontSize) * S();
}

ImVec4 PaddingPixels(const Style& style) {
  ImVec4 p = MetricsOf(style).padding;
  float s = S();
  return ImVec4(p.x * s, p.y * s, p.z * s, p.w * s);
}

bool IsToggleStyle(const Style& style) {
  return style.name == "toggle";
}

ImVec2 NaturalSize(std::string_view text, const Style& style) {
  if (!state().installed) return ImVec2(0, 0);
  const float px = FontPixels(style);
  ImVec2 t = MeasureRich(text, px, 0);
  // An empty text still takes one line, so a button without a caption keeps its height.
  if (t.y < px) t.y = px;
  ImVec4 p = PaddingPixels(style);
  // Room for the check box, as wide as the font is high, and the 4-unit gap after it. At scale 1
  // with a 14-pixel font, a 50-pixel text needs 50 + 2 + 2 + 14 + 4 = 72.
  float extra = IsToggleStyle(style) ? px + 4 * S() : 0;
  return ImVec2(t.x + p.x + p.z + extra, t.y + p.y + p.w);
}

void DrawBackground(const ImRect& r, const Style& style, Look look) {
  State& s = state();
  const glm::vec4 tint = s.backgroundColor * s.color;
  // A background image replaces frame and border alike, and look has no effect on it.
  if (style.normal.background) {
    ImVec4 c = Mul(ImVec4(1, 1, 1, 1), tint);
    List()->AddImage(const_cast<gfx::Texture2D*>(style.normal.background), r.Min, r.Max,
                     ImVec2(0, 0), ImVec2(1, 1), U32(c));
    return;
  }
  Metrics m = MetricsOf(style);
  if (!m.frame) return;
  ImVec4 c = m.background;
  // Added to red, green and blue before tinting, with alpha left alone: a button's 0.30 becomes
  // 0.38 hovered, 0.22 held and 0.18 when on.
  float lift = look == Look::Hover    ? 0.08f
               : look == Look::Active ? -0.08f
               : look == Look::On     ? -0.12f
                                      : 0;
  c = ImVec4(c.x + lift, c.y + lift, c.z + lift, c.w);
  List()->AddRectFilled(r.Min, r.Max, U32(Mul(c, tint)));
  if (style.name == "button" || style.name == "textfield" || style.name == "textarea") {
    ImVec4 border =
        look == Look::On ? ImVec4(0.65f, 0.65f, 0.65f, 1) : ImVec4(0.45f, 0.45f, 0.45f, 1);
    List()->AddRect(r.Min, r.Max, U32(Mul(border, tint)));
  }
}

void DrawText(const ImRect& r, std::string_view text, const Style& style) {
  State& s = state();
  ImVec4 p = PaddingPixels(style);
  // Only the padding is taken off here; alignment and wrapping happen in DrawRich within what
  // remains. Text takes the general tint but not the background tint.
  ImRect inner(r.Min.x + p.x, r.Min.y + p.y, r.Max.x - p.z, r.Max.y - p.w);
  DrawRich(List(), text, FontPixels(style), inner, style.alignment, style.wordWrap,
           ToIm(style.normal.textColor), ToIm(s.color));
}

void DrawToggleLook(const ImRect& r, std::string_view text, const Style& style, bool on,
                    bool hovered) {
  State& s = state();
  const float px = FontPixels(style);
  ImVec4 p = PaddingPixels(style);
  // The box is a square of the font size, centred vertically and rounded down to a whole pixel.
  ImVec2 boxMin(r.Min.x + p.x, std::floor(r.GetCenter().y - px * 0.5f));
  ImRect box(boxMin, ImVec2(boxMin.x + px, boxMin.y + px));
  glm::vec4 tint = s.backgroundColor * s.color;
  ImVec4 frame = hovered ? ImVec4(0.40f, 0.40f, 0.40f, 1) : ImVec4(0.30f, 0.30f, 0.30f, 1);
  List()->AddRectFilled(box.Min, box.Max, U32(Mul(frame, tint)));
  if (on) {
    // A quarter of the box on each side, at least 2 pixels: a 20-pixel box gets an inset of 5 and
    // so a 10-pixel mark. The mark ignores the background tint, which colours only the box.
    float inset = std::max(2.f, px * 0.25f);
    List()->AddRectFilled(ImVec2(box.Min.x + inset, box.Min.y + inset),
                          ImVec2(box.Max.x - inset, box.Max.y - inset),
                          U32(Mul(ImVec4(0.9f, 0.9f, 0.9f, 1), s.color)));
  }
  // This gap of 4 units is the one NaturalSize reserves; change both together, or captions no
  // longer fit their rectangle.
  ImRect textBox(box.Max.x + 4 * S(), r.Min.y, r.Max.x, r.Max.y);
  Style plain = style;
  // The copy serves only to look up a label's vertical padding. Font size and colour still come
  // from the toggle's style, while its alignment and wrapping are not used.
  plain.name = "label";
  ImVec4 lp = PaddingPixels(plain);
  DrawRich(List(), text, px, ImRect(textBox.Min.x, r.Min.y + lp.y, r.Max.x, r.Max.y - lp.w),
           Align::MiddleLeft, false, ToIm(style.normal.textColor), ToIm(s.color));
}

}  // namespace gui::detail
