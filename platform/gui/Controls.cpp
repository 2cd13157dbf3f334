// Control behaviour: presses, button grids and text fields.
#include <algorithm>

#include "platform/gui/internal/Controls.h"

#include <imgui_stdlib.h>

namespace gui::detail {
namespace {

// One trace text for a whole grid: "A", "B" and "C" give "A|B|C", and an empty list gives "".
std::string Joined(const std::vector<std::string>& texts) {
  std::string out;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i) out += '|';
    out += texts[i];
  }
  return out;
}

// Null until a field of that name has been drawn once. The pointer goes into state().names, so use
// it before another name is added.
NamedControl* FindName(std::string_view name) {
  for (NamedControl& n : state().names)
    if (n.name == name) return &n;
  return nullptr;
}

}  // namespace

// False for a control that ItemAdd clips away; hovered and held then keep the values the caller
// gave them, which is why callers start them at false.
bool Behave(const ImRect& r, ImGuiID id, bool* hovered, bool* held) {
  ImGui::KeepAliveID(id);
  if (!ImGui::ItemAdd(r, id)) return false;
  return ImGui::ButtonBehavior(r, id, hovered, held);
}

bool Cell(const ImRect& r, std::string_view text, const Style& style, bool on) {
  ImGuiID id = NextId();
  bool hovered = false, held = false, pressed = false;
  pressed = Behave(r, id, &hovered, &held);
  if (IsToggleStyle(style)) {
    DrawToggleLook(r, text, style, on, hovered);
  } else {
    // The first match wins: a selected cell keeps its On look even while it is held or hovered.
    DrawBackground(r, style,
                   on        ? Look::On
                   : held    ? Look::Active
                   : hovered ? Look::Hover
                             : Look::Normal);
    DrawText(r, text, style);
  }
  // A press counts only while the event is unused, so an event that was marked as handled cannot
  // also trigger this cell.
  return pressed && state().event.type() != EventType::Used;
}

// Every cell gets the size of the largest text, and the rectangle that Place returns is then
// divided evenly. A click on the selected cell returns the same index.
int ButtonGrid(int selected, const std::vector<std::string>& texts, int xCount, const Style& style,
               Options options, TraceItem::Kind kind) {
  const int n = static_cast<int>(texts.size());
  xCount = std::max(1, xCount);
  // Rounds up: 7 texts in 3 columns give (7 + 2) / 3 = 3 rows. An empty list still counts as one
  // row, which keeps the division below valid.
  const int rows = std::max(1, (n + xCount - 1) / xCount);
  ImVec2 cell(0, 0);
  for (const std::string& t : texts) cell = ImMax(cell, NaturalSize(t, style));
  // With no texts to measure, the row takes the height of an empty one.
  if (cell.y <= 0) cell.y = NaturalSize("", style).y;
  const float gap = kind == TraceItem::Kind::Toolbar ? 0 : 2 * S();
  ImVec2 natural(cell.x * xCount + gap * (xCount - 1), cell.y * rows + gap * (rows - 1));
  ImRect r = Place(natural, options);
  // The gaps come off before dividing: 304 pixels with 3 columns and gaps of 2 give (304 - 4) / 3
  // = 100 per cell, starting at 0, 102 and 204.
  const float cw = (r.GetWidth() - gap * (xCount - 1)) / xCount;
  const float ch = (r.GetHeight() - gap * (rows - 1)) / rows;
  int result = selected;
  for (int i = 0; i < n; ++i) {
    int col = i % xCount, row = i / xCount;
    ImVec2 min(r.Min.x + col * (cw + gap), r.Min.y + row * (ch + gap));
    // Compares with the index passed in, not with result, so a click changes the highlight only
    // once the caller passes the new index back. The loop goes on after a press because later
    // cells must still be drawn and take their ids.
    if (Cell(ImRect(min, ImVec2(min.x + cw, min.y + ch)), texts[i], style, i == selected))
      result = i;
  }
  // Checked here so that the joined text is not built when nobody records it.
  if (state().traceOn && Repaint()) TraceAdd(kind, Joined(texts), r, &style, false, result);
  return result;
}

std::string Text(std::string_view text, Options options, bool multiline) {
  State& s = state();
  const Style& style = multiline ? s.skin.textArea : s.skin.textField;
  const float px = FontPixels(style);
  ImVec4 p = PaddingPixels(style);
  ImVec2 t = MeasureRich(text, px, 0);
  // Grows with the text: 42 measured pixels at a 14-pixel font ask for 3 lines. An empty text
  // still gets one.
  float lines = multiline ? std::max(1.f, t.y / px) : 1;
  ImVec2 natural(std::max(t.x, 20 * S()) + p.x + p.z, lines * px + p.y + p.w);
  ImRect r = Place(natural, options);
  // Kept in state so that a named field costs no allocation per pass.
  std::string& name = s.currentControlName;
  name.assign(s.nextControlName);
  // Cleared at once, or the following field would take the same name.
  s.nextControlName.clear();
  // A named field hashes its id from the name, so controls that come and go before it do not
  // disturb its editing state; an unnamed one depends on NextId.
  ImGuiID id = name.empty() ? NextId() : ImGui::GetID(name.data(), name.data() + name.size());
  std::string value(text);
  ImGui::PushID(static_cast<int>(id));
  ImGui::SetCursorScreenPos(r.Min);
  // ImGui draws at the font's own size times this factor: a 20-pixel font at 1.5 gives 30. It goes
  // back to 1 after the field, or later text in the window would scale too.
  ImGui::SetWindowFontScale(px / ImGui::GetFont()->FontSize);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(p.x, p.y));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1);
  const glm::vec4 bg = s.backgroundColor * s.color;
  ImGui::PushStyleColor(ImGuiCol_FrameBg, U32(Mul(MetricsOf(style).background, bg)));
  ImGui::PushStyleColor(ImGuiCol_Border, U32(Mul(ImVec4(0.45f, 0.45f, 0.45f, 1), bg)));
  ImGui::PushStyleColor(ImGuiCol_Text, U32(Mul(ToIm(style.normal.textColor), s.color)));
  // Acts on the next widget submitted, so it has to stay directly before the input.
  if (s.focusPending && !name.empty() && s.focusRequest == name) ImGui::SetKeyboardFocusHere();
  if (multiline)
    ImGui::InputTextMultiline("##text", &value, r.GetSize());
  else {
    ImGui::SetNextItemWidth(r.GetWidth());
    ImGui::InputText("##text", &value);
  }
  // Read while the input is still ImGui's last item. Gui::focusedControl later compares this id
  // with the active one.
  ImGuiID item = ImGui::GetItemID();
  ImGui::PopStyleColor(3);
  ImGui::PopStyleVar(2);
  ImGui::SetWindowFontScale(1);
  ImGui::PopID();
  if (!name.empty()) {
    NamedControl* n = FindName(name);
    if (!n) {
      s.names.push_back({name, item});
      n = &s.names.back();
    }
    n->id = item;
    // The request stays pending until ImGui has really made the field active; until then each pass
    // that draws the field asks again.
    if (s.focusPending && s.focusRequest == name && ImGui::GetActiveID() == item)
      s.focusPending = false;
  }
  if (ImGuiWindow* w = ImGui::GetCurrentWindow())
    w->DC.CursorMaxPos = ImMax(w->DC.CursorMaxPos, r.Max);
  TraceAdd(multiline ? TraceItem::Kind::TextArea : TraceItem::Kind::TextField, value, r, &style);
  return value;
}

}  // namespace gui::detail
