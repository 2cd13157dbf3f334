// Styles and the skin: the default skin, sizes of texts as a style draws them, the skin's styles
// by name, and ImGui's own style under them.
#include <algorithm>

#include "platform/gui/internal/Controls.h"
#include "platform/gui/internal/Host.h"

namespace gui {
namespace detail {

void SetUpStyle() {
  ImGuiStyle& style = ImGui::GetStyle();
  style.WindowPadding = ImVec2(0, 0);
  style.WindowRounding = 0;
  style.WindowBorderSize = 0;
  // ImGui's larger default would keep small windows from their given size.
  style.WindowMinSize = ImVec2(1, 1);
  style.ChildRounding = 0;
  style.ChildBorderSize = 0;
  style.FrameRounding = 0;
  style.ScrollbarRounding = 0;
  style.ItemSpacing = ImVec2(0, 0);
  style.Colors[ImGuiCol_ScrollbarBg] = ImVec4(0.05f, 0.05f, 0.05f, 0.5f);
  style.Colors[ImGuiCol_TextSelectedBg] = ImVec4(0.26f, 0.45f, 0.75f, 0.6f);
}

// FindStyle looks these names up and the trace records them.
Skin DefaultSkin() {
  Skin skin;
  skin.label.name = "label";
  skin.button.name = "button";
  skin.button.alignment = Align::MiddleCenter;
  skin.box.name = "box";
  skin.box.alignment = Align::TopCenter;
  skin.toggle.name = "toggle";
  skin.toggle.alignment = Align::MiddleLeft;
  skin.textField.name = "textfield";
  skin.textArea.name = "textarea";
  skin.window.name = "window";
  skin.window.alignment = Align::TopCenter;
  return skin;
}

}  // namespace detail

using namespace detail;

glm::vec2 Style::CalcSize(std::string_view text) const {
  // NaturalSize answers in pixels, so 120 by 40 at scale 2 becomes 60 by 20 units.
  ImVec2 n = NaturalSize(text, *this);
  return glm::vec2(n.x, n.y) / S();
}

float Style::CalcHeight(std::string_view text, float width) const {
  const float px = FontPixels(*this);
  ImVec4 p = PaddingPixels(*this);
  // At scale 2, a width of 100 units with 8 pixels of padding on each side wraps at 184. The floor
  // of 1 keeps wrapping on, since MeasureRich wraps only at widths above 0.
  float wrap = wordWrap ? std::max(1.f, width * S() - p.x - p.z) : 0;
  ImVec2 t = MeasureRich(text, px, wrap);
  // An empty text still gets the height of the font.
  return (std::max(t.y, px) + p.y + p.w) / S();
}

// The result points into this skin, so edits through it change the skin; null for an unknown name.
Style* Skin::FindStyle(std::string_view name) {
  for (Style* s : {&label, &button, &box, &toggle, &textField, &textArea, &window})
    if (s->name == name) return s;
  return nullptr;
}

}  // namespace gui
