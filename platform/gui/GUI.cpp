#include "platform/gui/GUI.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "platform/gfx/Texture.h"
#include "platform/gui/internal/GuiState.h"

#include <imgui_stdlib.h>

namespace gui {
namespace detail {
namespace {

// Look of one style, in units.
struct Metrics {
  ImVec4 padding;  // left, top, right, bottom
  ImVec4 background;
  bool frame;
};

enum class Look { Normal, Hover, Active, On };

Metrics MetricsOf(const Style& style) {
  const std::string& n = style.name;
  if (n == "button") return {{6, 3, 6, 3}, {0.30f, 0.30f, 0.30f, 1}, true};
  if (n == "box") return {{4, 4, 4, 4}, {0.08f, 0.08f, 0.08f, 0.6f}, true};
  if (n == "toggle") return {{2, 2, 2, 2}, {0.30f, 0.30f, 0.30f, 1}, false};
  if (n == "textfield" || n == "textarea") return {{3, 3, 3, 3}, {0.08f, 0.08f, 0.08f, 1}, true};
  if (n == "window") return {{8, 22, 8, 8}, {0.16f, 0.16f, 0.16f, 0.94f}, true};
  return {{2, 2, 2, 2}, {0, 0, 0, 0}, false};
}

ImVec4 Mul(ImVec4 a, glm::vec4 b) {
  return ImVec4(a.x * b.r, a.y * b.g, a.z * b.b, a.w * b.a);
}
ImVec4 ToIm(glm::vec4 v) {
  return ImVec4(v.r, v.g, v.b, v.a);
}
ImU32 U32(ImVec4 c) {
  return ImGui::ColorConvertFloat4ToU32(ImVec4(ImClamp(c.x, 0.f, 1.f), ImClamp(c.y, 0.f, 1.f),
                                               ImClamp(c.z, 0.f, 1.f), ImClamp(c.w, 0.f, 1.f)));
}

float S() {
  return state().scale;
}

float FontPixels(const Style& style) {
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

// Natural size of a text control, pixels.
ImVec2 NaturalSize(std::string_view text, const Style& style) {
  if (!state().installed) return ImVec2(0, 0);
  const float px = FontPixels(style);
  ImVec2 t = MeasureRich(text, px, 0);
  if (t.y < px) t.y = px;
  ImVec4 p = PaddingPixels(style);
  float extra = IsToggleStyle(style) ? px + 4 * S() : 0;
  return ImVec2(t.x + p.x + p.z + extra, t.y + p.y + p.w);
}

ImDrawList* List() {
  return ImGui::GetWindowDrawList();
}

void DrawBackground(const ImRect& r, const Style& style, Look look) {
  State& s = state();
  const glm::vec4 tint = s.backgroundColor * s.color;
  if (style.normal.background) {
    ImVec4 c = Mul(ImVec4(1, 1, 1, 1), tint);
    List()->AddImage(const_cast<gfx::Texture2D*>(style.normal.background), r.Min, r.Max,
                     ImVec2(0, 0), ImVec2(1, 1), U32(c));
    return;
  }
  Metrics m = MetricsOf(style);
  if (!m.frame) return;
  ImVec4 c = m.background;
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
  ImRect inner(r.Min.x + p.x, r.Min.y + p.y, r.Max.x - p.z, r.Max.y - p.w);
  DrawRich(List(), text, FontPixels(style), inner, style.alignment, style.wordWrap,
           ToIm(style.normal.textColor), ToIm(s.color));
}

// A check box at the left of a toggle-styled control, its text after it.
void DrawToggleLook(const ImRect& r, std::string_view text, const Style& style, bool on,
                    bool hovered) {
  State& s = state();
  const float px = FontPixels(style);
  ImVec4 p = PaddingPixels(style);
  ImVec2 boxMin(r.Min.x + p.x, std::floor(r.GetCenter().y - px * 0.5f));
  ImRect box(boxMin, ImVec2(boxMin.x + px, boxMin.y + px));
  glm::vec4 tint = s.backgroundColor * s.color;
  ImVec4 frame = hovered ? ImVec4(0.40f, 0.40f, 0.40f, 1) : ImVec4(0.30f, 0.30f, 0.30f, 1);
  List()->AddRectFilled(box.Min, box.Max, U32(Mul(frame, tint)));
  if (on) {
    float inset = std::max(2.f, px * 0.25f);
    List()->AddRectFilled(ImVec2(box.Min.x + inset, box.Min.y + inset),
                          ImVec2(box.Max.x - inset, box.Max.y - inset),
                          U32(Mul(ImVec4(0.9f, 0.9f, 0.9f, 1), s.color)));
  }
  ImRect textBox(box.Max.x + 4 * S(), r.Min.y, r.Max.x, r.Max.y);
  Style plain = style;
  plain.name = "label";
  ImVec4 lp = PaddingPixels(plain);
  DrawRich(List(), text, px, ImRect(textBox.Min.x, r.Min.y + lp.y, r.Max.x, r.Max.y - lp.w),
           Align::MiddleLeft, false, ToIm(style.normal.textColor), ToIm(s.color));
}

bool Repaint() {
  return state().event.type() == EventType::Repaint;
}

void TraceAdd(TraceItem::Kind kind, std::string_view text, const ImRect& r, const Style* style,
              bool on = false, int selected = -1, float value = 0) {
  State& s = state();
  if (!s.traceOn || !Repaint()) return;
  TraceItem item;
  item.kind = kind;
  item.text = std::string(text);
  item.rect = Rect{r.Min.x, r.Min.y, r.GetWidth(), r.GetHeight()};
  item.on = on;
  item.selected = selected;
  item.value = value;
  item.style = style ? style->name : std::string();
  s.trace.push_back(std::move(item));
}

// --- groups ---

Group& Stack(int i) {
  return state().groups[static_cast<std::size_t>(i)];
}

void PushRootWindow(const char* name, ImVec2 pos, ImVec2 size, ImGuiWindowFlags flags) {
  ImGui::SetNextWindowPos(pos);
  ImGui::SetNextWindowSize(size);
  ImGui::Begin(name, nullptr,
               flags | ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoBackground);
}

Group& PushGroup(Group g) {
  State& s = state();
  if (g.root < 0) {
    g.root = static_cast<int>(s.groups.size());
  }
  g.cursor = g.pos;
  g.extent = g.pos;
  s.groups.push_back(g);
  return s.groups.back();
}

// The group controls go into; outside any, the screen.
Group& Top() {
  State& s = state();
  if (s.groups.empty()) {
    ImGuiIO& io = ImGui::GetIO();
    PushRootWindow("##gui.screen", ImVec2(0, 0), io.DisplaySize,
                   ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoFocusOnAppearing);
    Group g;
    g.kind = Group::Kind::Screen;
    g.origin = g.pos = ImVec2(0, 0);
    g.width = io.DisplaySize.x;
    g.height = io.DisplaySize.y;
    g.seed = ImHashData(&s.component, sizeof s.component, 0x5C4EE17u);
    g.id = ImHashStr("content", 0, g.seed);
    g.endsImGuiWindow = true;
    PushGroup(g);
  }
  return s.groups.back();
}

ImGuiID NextId() {
  Group& top = Top();
  Group& root = Stack(top.root);
  unsigned n = root.counter++;
  return ImHashData(&n, sizeof n, root.seed);
}

void CloseImGuiOf(const Group& g) {
  if (!g.endsImGuiWindow) return;
  if (g.kind == Group::Kind::Scroll)
    ImGui::EndChild();
  else
    ImGui::End();
}

const Measure* PreviousMeasure(ImGuiID id) {
  auto& m = state().measures;
  auto it = m.find(id);
  return it == m.end() ? nullptr : &it->second;
}

Measure& MeasureOf(ImGuiID id) {
  auto& m = state().measures;
  auto it = m.find(id);
  if (it != m.end()) return it->second;
  return m.emplace(id, Measure{}).first->second;
}

struct OptionSet {
  float w = -1, h = -1;
  float minW = 0, maxW = FLT_MAX, minH = 0, maxH = FLT_MAX;
  int expandW = -1, expandH = -1;
};

OptionSet Read(Options options) {
  OptionSet o;
  const float s = S();
  for (const LayoutOption& opt : options) {
    using K = LayoutOption::Kind;
    switch (opt.kind) {
      case K::Width:
        o.w = opt.value * s;
        break;
      case K::Height:
        o.h = opt.value * s;
        break;
      case K::MinWidth:
        o.minW = opt.value * s;
        break;
      case K::MaxWidth:
        o.maxW = opt.value * s;
        break;
      case K::MinHeight:
        o.minH = opt.value * s;
        break;
      case K::MaxHeight:
        o.maxH = opt.value * s;
        break;
      case K::ExpandWidth:
        o.expandW = opt.value != 0;
        break;
      case K::ExpandHeight:
        o.expandH = opt.value != 0;
        break;
    }
  }
  return o;
}

struct Slot {
  ImRect r;
  bool expandW = false, expandH = false;  // as sized, along each axis
  bool fixedW = false, fixedH = false;
};

float Spacing() {
  return kSpacing * S();
}

// Space that an expanding control gets along the group's main axis, from the last pass; -1
// before the group was measured.
float Share(const Group& g) {
  const Measure* m = PreviousMeasure(g.id);
  const float avail = g.horizontal ? g.width : g.height;
  if (!m || m->expanding == 0 || avail < 0) return -1;
  float free = avail - m->fixedMain - Spacing() * static_cast<float>(std::max(0, m->count - 1));
  return std::max(0.f, free / static_cast<float>(m->expanding));
}

// `group`: the control is a layout group, whose width in a vertical group is that group's own
// (its last size would keep a row that once overflowed as wide for good).
Slot Allot(Group& g, ImVec2 natural, Options options, bool expandW, bool expandH,
           bool group = false) {
  OptionSet o = Read(options);
  Slot s;
  s.fixedW = o.w >= 0;
  s.fixedH = o.h >= 0;
  if (o.expandW >= 0) expandW = o.expandW;
  if (o.expandH >= 0) expandH = o.expandH;
  if (s.fixedW) expandW = false;
  if (s.fixedH) expandH = false;
  float w = s.fixedW ? o.w : natural.x;
  float h = s.fixedH ? o.h : natural.y;
  if (g.horizontal) {
    // Expanding controls share what the fixed ones and spaces leave, narrower than their text
    // if need be, so that the row fits.
    if (expandW) {
      const float share = Share(g);
      if (share >= 0) w = share;
    }
    if (expandH && g.height >= 0) h = std::max(h, g.height);
  } else {
    if (expandW) w = group ? g.width : std::max(w, g.width);
    if (expandH && g.height >= 0) h = std::max(h, Share(g));
  }
  w = ImClamp(w, o.minW, o.maxW);
  h = ImClamp(h, o.minH, o.maxH);
  s.expandW = expandW;
  s.expandH = expandH;
  s.r = ImRect(g.cursor, ImVec2(g.cursor.x + w, g.cursor.y + h));
  return s;
}

void Commit(Group& g, const Slot& s) {
  const float main = g.horizontal ? s.r.GetWidth() : s.r.GetHeight();
  const bool expMain = g.horizontal ? s.expandW : s.expandH;
  const bool expCross = g.horizontal ? s.expandH : s.expandW;
  if (expMain) {
    ++g.expanding;
    g.childExpandsMain = true;
  } else {
    g.fixedMain += main;
  }
  if (expCross) g.childExpandsCross = true;
  ++g.count;
  if (g.horizontal)
    g.cursor.x = s.r.Max.x + Spacing();
  else
    g.cursor.y = s.r.Max.y + Spacing();
  g.extent = ImMax(g.extent, s.r.Max);
  if (ImGuiWindow* w = ImGui::GetCurrentWindow())
    w->DC.CursorMaxPos = ImMax(w->DC.CursorMaxPos, s.r.Max);
  state().lastRect = Rect{(s.r.Min.x - g.origin.x) / S(), (s.r.Min.y - g.origin.y) / S(),
                          s.r.GetWidth() / S(), s.r.GetHeight() / S()};
}

ImRect Place(ImVec2 natural, Options options, bool expandW = true, bool expandH = false) {
  Group& g = Top();
  Slot s = Allot(g, natural, options, expandW, expandH);
  Commit(g, s);
  return s.r;
}

// A fixed-position rectangle of the current space, in pixels.
ImRect Fixed(Rect r) {
  Group& g = Top();
  const float s = S();
  ImVec2 min(g.origin.x + r.x * s, g.origin.y + r.y * s);
  ImRect out(min, ImVec2(min.x + r.width * s, min.y + r.height * s));
  state().lastRect = r;
  return out;
}

void BeginLayoutGroup(bool horizontal, const Style* style, Options options) {
  Group& parent = Top();
  ImGuiID id = NextId();
  const Measure* prev = PreviousMeasure(id);
  ImVec2 natural = prev ? prev->size : ImVec2(0, 0);
  // A group stretches along an axis when its contents did in the last pass.
  bool expandsHeight = prev && (horizontal ? prev->childExpandsCross : prev->childExpandsMain);
  const bool expandsWidth = true;  // groups take the width they are given, as the engine's do
  Slot slot = Allot(parent, natural, options, expandsWidth, expandsHeight, true);
  Group g;
  g.kind = horizontal ? Group::Kind::Horizontal : Group::Kind::Vertical;
  g.horizontal = horizontal;
  g.id = id;
  g.root = parent.root;
  g.origin = parent.origin;
  g.outer = slot.r;
  g.padding = style ? PaddingPixels(*style) : ImVec4(0, 0, 0, 0);
  g.pos = ImVec2(slot.r.Min.x + g.padding.x, slot.r.Min.y + g.padding.y);
  g.width = slot.r.GetWidth() - g.padding.x - g.padding.z;
  const bool boundedH = slot.fixedH || (slot.expandH && parent.height >= 0);
  g.height = boundedH ? slot.r.GetHeight() - g.padding.y - g.padding.w : -1;
  g.expandWidth = slot.expandW;
  g.expandHeight = slot.expandH;
  g.fixedWidth = slot.fixedW;
  g.fixedHeight = slot.fixedH;
  if (style) {
    ImRect box(slot.r.Min,
               ImVec2(slot.r.Max.x, slot.r.Min.y + std::max(slot.r.GetHeight(), natural.y)));
    if (boundedH) box.Max.y = slot.r.Max.y;
    DrawBackground(box, *style, Look::Normal);
    TraceAdd(TraceItem::Kind::Box, "", box, style);
  }
  PushGroup(g);
}

// What the group measured, for the next pass to share out the space.
Measure& Remember(const Group& g) {
  Measure& m = MeasureOf(g.id);
  m.fixedMain = g.fixedMain;
  m.expanding = g.expanding;
  m.count = g.count;
  m.childExpandsCross = g.childExpandsCross;
  m.childExpandsMain = g.childExpandsMain;
  return m;
}

void EndLayoutGroup(bool horizontal) {
  State& s = state();
  if (s.groups.empty() || s.groups.back().horizontal != horizontal ||
      (s.groups.back().kind != Group::Kind::Vertical &&
       s.groups.back().kind != Group::Kind::Horizontal))
    return;  // unmatched: nothing of ours to close
  Group g = s.groups.back();
  s.groups.pop_back();
  Measure& m = Remember(g);
  // Content size; the spacing after the last control is not part of it.
  ImVec2 content(g.extent.x - g.pos.x, g.extent.y - g.pos.y);
  ImVec2 outer(content.x + g.padding.x + g.padding.z, content.y + g.padding.y + g.padding.w);
  m.size = outer;
  Group& parent = Top();
  Slot slot;
  slot.expandW = g.expandWidth;
  slot.expandH = g.expandHeight;
  float w = (g.expandWidth || g.fixedWidth) ? g.outer.GetWidth() : outer.x;
  float h = (g.height >= 0 || g.fixedHeight) ? g.outer.GetHeight() : outer.y;
  slot.r = ImRect(g.outer.Min, ImVec2(g.outer.Min.x + w, g.outer.Min.y + h));
  Commit(parent, slot);
}

// A pressable rectangle. The control that holds the pointer stays alive across passes even when
// it is not laid out again (ImGui would drop it otherwise).
bool Behave(const ImRect& r, ImGuiID id, bool* hovered, bool* held) {
  ImGui::KeepAliveID(id);
  if (!ImGui::ItemAdd(r, id)) return false;
  return ImGui::ButtonBehavior(r, id, hovered, held);
}

// Buttons of toolbars and grids: one cell, true when clicked in this pass.
bool Cell(const ImRect& r, std::string_view text, const Style& style, bool on) {
  ImGuiID id = NextId();
  bool hovered = false, held = false, pressed = false;
  pressed = Behave(r, id, &hovered, &held);
  if (IsToggleStyle(style)) {
    DrawToggleLook(r, text, style, on, hovered);
  } else {
    DrawBackground(r, style,
                   on        ? Look::On
                   : held    ? Look::Active
                   : hovered ? Look::Hover
                             : Look::Normal);
    DrawText(r, text, style);
  }
  return pressed && state().event.type() != EventType::Used;
}

std::string Joined(const std::vector<std::string>& texts) {
  std::string out;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i) out += '|';
    out += texts[i];
  }
  return out;
}

int ButtonGrid(int selected, const std::vector<std::string>& texts, int xCount, const Style& style,
               Options options, TraceItem::Kind kind) {
  const int n = static_cast<int>(texts.size());
  xCount = std::max(1, xCount);
  const int rows = std::max(1, (n + xCount - 1) / xCount);
  ImVec2 cell(0, 0);
  for (const std::string& t : texts) cell = ImMax(cell, NaturalSize(t, style));
  if (cell.y <= 0) cell.y = NaturalSize("", style).y;
  const float gap = kind == TraceItem::Kind::Toolbar ? 0 : 2 * S();
  ImVec2 natural(cell.x * xCount + gap * (xCount - 1), cell.y * rows + gap * (rows - 1));
  ImRect r = Place(natural, options);
  const float cw = (r.GetWidth() - gap * (xCount - 1)) / xCount;
  const float ch = (r.GetHeight() - gap * (rows - 1)) / rows;
  int result = selected;
  for (int i = 0; i < n; ++i) {
    int col = i % xCount, row = i / xCount;
    ImVec2 min(r.Min.x + col * (cw + gap), r.Min.y + row * (ch + gap));
    if (Cell(ImRect(min, ImVec2(min.x + cw, min.y + ch)), texts[i], style, i == selected))
      result = i;
  }
  if (state().traceOn && Repaint()) TraceAdd(kind, Joined(texts), r, &style, false, result);
  return result;
}

NamedControl* FindName(std::string_view name) {
  for (NamedControl& n : state().names)
    if (n.name == name) return &n;
  return nullptr;
}

std::string Text(std::string_view text, Options options, bool multiline) {
  State& s = state();
  const Style& style = multiline ? s.skin.textArea : s.skin.textField;
  const float px = FontPixels(style);
  ImVec4 p = PaddingPixels(style);
  ImVec2 t = MeasureRich(text, px, 0);
  float lines = multiline ? std::max(1.f, t.y / px) : 1;
  ImVec2 natural(std::max(t.x, 20 * S()) + p.x + p.z, lines * px + p.y + p.w);
  ImRect r = Place(natural, options);
  // Kept in state so that a named field costs no allocation per pass.
  std::string& name = s.currentControlName;
  name.assign(s.nextControlName);
  s.nextControlName.clear();
  ImGuiID id = name.empty() ? NextId() : ImGui::GetID(name.data(), name.data() + name.size());
  std::string value(text);
  ImGui::PushID(static_cast<int>(id));
  ImGui::SetCursorScreenPos(r.Min);
  ImGui::SetWindowFontScale(px / ImGui::GetFont()->FontSize);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(p.x, p.y));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1);
  const glm::vec4 bg = s.backgroundColor * s.color;
  ImGui::PushStyleColor(ImGuiCol_FrameBg, U32(Mul(MetricsOf(style).background, bg)));
  ImGui::PushStyleColor(ImGuiCol_Border, U32(Mul(ImVec4(0.45f, 0.45f, 0.45f, 1), bg)));
  ImGui::PushStyleColor(ImGuiCol_Text, U32(Mul(ToIm(style.normal.textColor), s.color)));
  if (s.focusPending && !name.empty() && s.focusRequest == name) ImGui::SetKeyboardFocusHere();
  if (multiline)
    ImGui::InputTextMultiline("##text", &value, r.GetSize());
  else {
    ImGui::SetNextItemWidth(r.GetWidth());
    ImGui::InputText("##text", &value);
  }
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
    if (s.focusPending && s.focusRequest == name && ImGui::GetActiveID() == item)
      s.focusPending = false;
  }
  if (ImGuiWindow* w = ImGui::GetCurrentWindow())
    w->DC.CursorMaxPos = ImMax(w->DC.CursorMaxPos, r.Max);
  TraceAdd(multiline ? TraceItem::Kind::TextArea : TraceItem::Kind::TextField, value, r, &style);
  return value;
}

}  // namespace

void BeginPass(EventType type) {
  State& s = state();
  s.event.type_ = type;
  s.event.keyCode_ = KeyCode::None;
  s.groups.clear();
  s.component = 0;
  s.areaCounter = 0;
  if (type == EventType::Repaint) s.trace.clear();
}

void UnwindAll() {
  State& s = state();
  while (!s.groups.empty()) {
    Group g = s.groups.back();
    s.groups.pop_back();
    // The screen is measured like a window, so that what expands shares the rest of it.
    if (g.kind == Group::Kind::Screen) Remember(g);
    CloseImGuiOf(g);
  }
}

void BeginComponent() {
  State& s = state();
  UnwindAll();
  s.color = s.backgroundColor = glm::vec4(1, 1, 1, 1);
  s.scale = 1;
  s.event.mousePosition_ = glm::vec2(s.pointer.x, s.pointer.y);
  s.nextControlName.clear();
  ++s.component;
}

void EndPass() {
  UnwindAll();
  state().nextControlName.clear();
}

}  // namespace detail

using namespace detail;

// --- Event ---

const Event& Event::current() {
  return state().event;
}

void Event::Use() const {
  state().event.type_ = EventType::Used;
}

// --- styles ---

glm::vec2 Style::CalcSize(std::string_view text) const {
  ImVec2 n = NaturalSize(text, *this);
  return glm::vec2(n.x, n.y) / S();
}

float Style::CalcHeight(std::string_view text, float width) const {
  const float px = FontPixels(*this);
  ImVec4 p = PaddingPixels(*this);
  float wrap = wordWrap ? std::max(1.f, width * S() - p.x - p.z) : 0;
  ImVec2 t = MeasureRich(text, px, wrap);
  return (std::max(t.y, px) + p.y + p.w) / S();
}

Style* Skin::FindStyle(std::string_view name) {
  for (Style* s : {&label, &button, &box, &toggle, &textField, &textArea, &window})
    if (s->name == name) return s;
  return nullptr;
}

// --- GUI ---

Skin& Gui::skin() {
  return state().skin;
}

glm::vec4 Gui::tint() {
  return state().color;
}
void Gui::SetTint(glm::vec4 c) {
  state().color = c;
}
glm::vec4 Gui::backgroundTint() {
  return state().backgroundColor;
}
void Gui::SetBackgroundTint(glm::vec4 c) {
  state().backgroundColor = c;
}

float Gui::scale() {
  return state().scale;
}
void Gui::SetScale(float uniformScale) {
  State& s = state();
  s.scale = uniformScale > 0 ? uniformScale : 1;
  s.event.mousePosition_ = glm::vec2(s.pointer.x, s.pointer.y) / s.scale;
}

Rect Gui::Window(int id, Rect rect, const std::function<void(int id)>& content,
                 std::string_view title) {
  State& s = state();
  if (!s.installed) return rect;
  const float sc = S();
  char name[32];
  std::snprintf(name, sizeof name, "##gui.window.%d", id);
  ImVec2 pos(rect.x * sc, rect.y * sc), size(rect.width * sc, rect.height * sc);
  // A window on top of the stack's current root closes nothing: windows are roots of their own.
  PushRootWindow(name, pos, size, 0);
  Group g;
  g.kind = Group::Kind::Window;
  g.origin = pos;
  g.endsImGuiWindow = true;
  g.seed = ImGui::GetCurrentWindow()->ID;
  const Style& style = s.skin.window;
  g.padding = PaddingPixels(style);
  g.pos = ImVec2(pos.x + g.padding.x, pos.y + g.padding.y);
  g.width = size.x - g.padding.x - g.padding.z;
  g.height = size.y - g.padding.y - g.padding.w;
  g.id = ImHashStr("content", 0, g.seed);
  g.root = -1;
  const int depth = static_cast<int>(s.groups.size());
  PushGroup(g);
  ImRect frame(pos, ImVec2(pos.x + size.x, pos.y + size.y));
  DrawBackground(frame, style, Look::Normal);
  const float titlePx = FontPixels(style);
  DrawRich(List(), title, titlePx,
           ImRect(pos.x, pos.y + 3 * sc, pos.x + size.x, pos.y + 3 * sc + titlePx),
           Align::TopCenter, false, ToIm(style.normal.textColor), ToIm(s.color));
  TraceAdd(TraceItem::Kind::Window, title, frame, &style);
  content(id);
  // Close what the content left open, then the window itself.
  while (static_cast<int>(s.groups.size()) > depth + 1) {
    Group open = s.groups.back();
    s.groups.pop_back();
    CloseImGuiOf(open);
  }
  ImVec2 drag(0, 0);
  if (static_cast<int>(s.groups.size()) == depth + 1) {
    Group self = s.groups.back();
    s.groups.pop_back();
    Remember(self);
    drag = self.drag;
    CloseImGuiOf(self);
  }
  rect.x += drag.x / sc;
  rect.y += drag.y / sc;
  return rect;
}

void Gui::DragStrip(Rect rect) {
  State& s = state();
  for (int i = static_cast<int>(s.groups.size()) - 1; i >= 0; --i) {
    Group& w = s.groups[static_cast<std::size_t>(i)];
    if (w.kind != Group::Kind::Window) continue;
    const float sc = S();
    ImGuiWindow* win = ImGui::GetCurrentWindow();
    ImVec2 min(w.origin.x + rect.x * sc, w.origin.y + rect.y * sc);
    ImVec2 max(std::min(min.x + rect.width * sc, win->Pos.x + win->Size.x),
               std::min(min.y + rect.height * sc, win->Pos.y + win->Size.y));
    ImRect strip(min, max);
    ImGuiID id = ImHashStr("drag", 0, w.seed);
    bool hovered = false, held = false;
    Behave(strip, id, &hovered, &held);
    // The pass that grabs the strip does not move it: only motion while held does.
    if (held && !ImGui::IsMouseClicked(0)) {
      w.drag.x += ImGui::GetIO().MouseDelta.x;
      w.drag.y += ImGui::GetIO().MouseDelta.y;
    }
    return;
  }
}

void Gui::Label(Rect rect, std::string_view text, const Style* style) {
  if (!state().installed) return;
  const Style& st = style ? *style : state().skin.label;
  ImRect r = Fixed(rect);
  DrawBackground(r, st, Look::Normal);
  DrawText(r, text, st);
  TraceAdd(TraceItem::Kind::Label, text, r, &st);
}

bool Gui::Button(Rect rect, std::string_view text, const Style* style) {
  if (!state().installed) return false;
  const Style& st = style ? *style : state().skin.button;
  ImRect r = Fixed(rect);
  bool pressed = Cell(r, text, st, false);
  TraceAdd(TraceItem::Kind::Button, text, r, &st);
  return pressed;
}

void Gui::Box(Rect rect, std::string_view text, const Style* style) {
  if (!state().installed) return;
  const Style& st = style ? *style : state().skin.box;
  ImRect r = Fixed(rect);
  DrawBackground(r, st, Look::Normal);
  DrawText(r, text, st);
  TraceAdd(TraceItem::Kind::Box, text, r, &st);
}

void Gui::BeginRegion(Rect rect) {
  State& s = state();
  if (!s.installed) return;
  const float sc = S();
  Group g;
  g.kind = Group::Kind::Area;
  if (s.groups.empty()) {
    char name[32];
    std::snprintf(name, sizeof name, "##gui.area.%d", s.areaCounter++);
    ImVec2 pos(rect.x * sc, rect.y * sc);
    PushRootWindow(name, pos, ImVec2(rect.width * sc, rect.height * sc),
                   ImGuiWindowFlags_NoFocusOnAppearing);
    g.origin = pos;
    g.endsImGuiWindow = true;
    g.seed = ImGui::GetCurrentWindow()->ID;
    g.root = -1;
  } else {
    Group& parent = s.groups.back();
    g.origin = ImVec2(parent.origin.x + rect.x * sc, parent.origin.y + rect.y * sc);
    g.root = parent.root;
  }
  g.pos = g.origin;
  g.width = rect.width * sc;
  g.height = rect.height * sc;
  g.id = ImHashData(&rect, sizeof rect, g.seed ? g.seed : NextId());
  PushGroup(g);
}

void Gui::EndRegion() {
  State& s = state();
  if (s.groups.empty() || s.groups.back().kind != Group::Kind::Area) return;
  Group g = s.groups.back();
  s.groups.pop_back();
  Remember(g);
  CloseImGuiOf(g);
}

void Gui::NameNextControl(std::string_view name) {
  state().nextControlName.assign(name);
}

std::string Gui::focusedControl() {
  State& s = state();
  if (!s.installed) return {};
  ImGuiID active = ImGui::GetActiveID();
  if (active != 0)
    for (const NamedControl& n : s.names)
      if (n.id == active) return n.name;
  if (s.focusPending) return s.focusRequest;
  return {};
}

void Gui::Focus(std::string_view name) {
  State& s = state();
  if (!s.installed) return;
  if (name.empty()) {
    s.focusPending = false;
    s.focusRequest.clear();
    ImGui::ClearActiveID();
    return;
  }
  s.focusRequest.assign(name);
  s.focusPending = true;
}

// --- Layout ---

void Layout::Label(std::string_view text, Options options) {
  Label(text, state().skin.label, options);
}

void Layout::Label(std::string_view text, const Style& style, Options options) {
  if (!state().installed) return;
  ImRect r = Place(NaturalSize(text, style), options);
  DrawBackground(r, style, Look::Normal);
  DrawText(r, text, style);
  TraceAdd(TraceItem::Kind::Label, text, r, &style);
}

bool Layout::Button(std::string_view text, Options options) {
  return Button(text, state().skin.button, options);
}

bool Layout::Button(std::string_view text, const Style& style, Options options) {
  if (!state().installed) return false;
  ImRect r = Place(NaturalSize(text, style), options);
  bool pressed = Cell(r, text, style, false);
  TraceAdd(TraceItem::Kind::Button, text, r, &style);
  return pressed;
}

void Layout::Box(std::string_view text, Options options) {
  if (!state().installed) return;
  const Style& style = state().skin.box;
  ImRect r = Place(NaturalSize(text, style), options);
  DrawBackground(r, style, Look::Normal);
  DrawText(r, text, style);
  TraceAdd(TraceItem::Kind::Box, text, r, &style);
}

bool Layout::Toggle(bool value, std::string_view text, Options options) {
  return Toggle(value, text, state().skin.toggle, options);
}

bool Layout::Toggle(bool value, std::string_view text, const Style& style, Options options) {
  if (!state().installed) return value;
  ImRect r = Place(NaturalSize(text, style), options);
  if (Cell(r, text, style, value)) value = !value;
  TraceAdd(TraceItem::Kind::Toggle, text, r, &style, value);
  return value;
}

int Layout::Toolbar(int selected, const std::vector<std::string>& texts, Options options) {
  if (!state().installed) return selected;
  return ButtonGrid(selected, texts, static_cast<int>(std::max<std::size_t>(1, texts.size())),
                    state().skin.button, options, TraceItem::Kind::Toolbar);
}

int Layout::Grid(int selected, const std::vector<std::string>& texts, int xCount, Options options) {
  return Grid(selected, texts, xCount, state().skin.button, options);
}

int Layout::Grid(int selected, const std::vector<std::string>& texts, int xCount,
                 const Style& style, Options options) {
  if (!state().installed) return selected;
  return ButtonGrid(selected, texts, xCount, style, options, TraceItem::Kind::Grid);
}

float Layout::Slider(float value, float leftValue, float rightValue, Options options) {
  State& s = state();
  if (!s.installed) return value;
  const float sc = S();
  ImRect r = Place(ImVec2(20 * sc, NaturalSize("", s.skin.label).y), options);
  ImGuiID id = NextId();
  bool hovered = false, held = false;
  Behave(r, id, &hovered, &held);
  const float thumb = 10 * sc;
  const float travel = std::max(1.f, r.GetWidth() - thumb);
  if (held && state().event.type() != EventType::Used) {
    float t = ImClamp((ImGui::GetIO().MousePos.x - r.Min.x - thumb * 0.5f) / travel, 0.f, 1.f);
    value = leftValue + t * (rightValue - leftValue);
  }
  const float span = rightValue - leftValue;
  float t = span != 0 ? ImClamp((value - leftValue) / span, 0.f, 1.f) : 0;
  const glm::vec4 tint = s.backgroundColor * s.color;
  float cy = r.GetCenter().y;
  List()->AddRectFilled(ImVec2(r.Min.x, cy - 2 * sc), ImVec2(r.Max.x, cy + 2 * sc),
                        U32(Mul(ImVec4(0.12f, 0.12f, 0.12f, 1), tint)));
  float tx = r.Min.x + t * travel;
  ImVec4 thumbColor = held      ? ImVec4(0.75f, 0.75f, 0.75f, 1)
                      : hovered ? ImVec4(0.65f, 0.65f, 0.65f, 1)
                                : ImVec4(0.55f, 0.55f, 0.55f, 1);
  List()->AddRectFilled(ImVec2(tx, r.Min.y + 2 * sc), ImVec2(tx + thumb, r.Max.y - 2 * sc),
                        U32(Mul(thumbColor, tint)));
  TraceAdd(TraceItem::Kind::Slider, "", r, nullptr, false, -1, value);
  return value;
}

std::string Layout::TextField(std::string_view text, Options options) {
  if (!state().installed) return std::string(text);
  return Text(text, options, false);
}

std::string Layout::TextArea(std::string_view text, Options options) {
  if (!state().installed) return std::string(text);
  return Text(text, options, true);
}

void Layout::Space(float pixels) {
  if (!state().installed) return;
  Group& g = Top();
  const float d = pixels * S();
  if (g.horizontal)
    g.cursor.x += d;
  else
    g.cursor.y += d;
  g.fixedMain += d;
  g.extent = ImMax(g.extent, g.cursor);
  if (ImGuiWindow* w = ImGui::GetCurrentWindow())
    w->DC.CursorMaxPos = ImMax(w->DC.CursorMaxPos, g.cursor);
}

void Layout::Stretch() {
  if (!state().installed) return;
  Group& g = Top();
  Slot s = Allot(g, ImVec2(0, 0), {}, g.horizontal, !g.horizontal);
  Commit(g, s);
  if (g.horizontal)
    g.cursor.x -= Spacing();
  else
    g.cursor.y -= Spacing();
  --g.count;
}

void Layout::BeginRow(Options options) {
  if (state().installed) BeginLayoutGroup(true, nullptr, options);
}
void Layout::BeginRow(const Style& style, Options options) {
  if (state().installed) BeginLayoutGroup(true, &style, options);
}
void Layout::EndRow() {
  if (state().installed) EndLayoutGroup(true);
}
void Layout::BeginColumn(Options options) {
  if (state().installed) BeginLayoutGroup(false, nullptr, options);
}
void Layout::BeginColumn(const Style& style, Options options) {
  if (state().installed) BeginLayoutGroup(false, &style, options);
}
void Layout::EndColumn() {
  if (state().installed) EndLayoutGroup(false);
}

glm::vec2 Layout::BeginScroll(glm::vec2 scrollPosition, Options options) {
  State& s = state();
  if (!s.installed) return scrollPosition;
  Group& parent = Top();
  ImGuiID id = NextId();
  Measure& m = MeasureOf(id);
  const float sc = S();
  const float content = m.size.y > 0 ? m.size.y : 100 * sc;
  // A view fills what bounds it; only where nothing does it is as tall as its content.
  ImVec2 natural(0, parent.height >= 0 ? 0 : content);
  Slot slot = Allot(parent, natural, options, true, true);
  // Straight on the screen, outside any window or area, it is as tall as its content, at most
  // the rest of the screen.
  if (Stack(parent.root).kind == Group::Kind::Screen && !slot.fixedH && parent.height >= 0) {
    float room = slot.r.GetHeight();
    if (!parent.horizontal && Share(parent) < 0)  // not measured yet: down to its bottom
      room = parent.pos.y + parent.height - slot.r.Min.y;
    const OptionSet o = Read(options);
    slot.r.Max.y = slot.r.Min.y + ImClamp(std::min(content, std::max(0.f, room)), o.minH, o.maxH);
  }
  Commit(parent, slot);
  if (scrollPosition.x != m.lastScrollX || scrollPosition.y != m.lastScrollY)
    ImGui::SetNextWindowScroll(ImVec2(scrollPosition.x * sc, scrollPosition.y * sc));
  ImGui::SetCursorScreenPos(slot.r.Min);
  ImGui::PushStyleVar(ImGuiStyleVar_ScrollbarSize, kScrollbarWidth * sc);
  ImGui::BeginChild(id, slot.r.GetSize(), false,
                    ImGuiWindowFlags_HorizontalScrollbar | ImGuiWindowFlags_NoNav |
                        ImGuiWindowFlags_NoBackground);
  ImGui::PopStyleVar();
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  glm::vec2 result(w->Scroll.x / sc, w->Scroll.y / sc);
  m.lastScrollX = result.x;
  m.lastScrollY = result.y;
  Group g;
  g.kind = Group::Kind::Scroll;
  g.id = ImHashStr("content", 0, id);
  g.seed = id;
  g.root = -1;
  g.endsImGuiWindow = true;
  g.origin = ImVec2(w->Pos.x - w->Scroll.x, w->Pos.y - w->Scroll.y);
  g.pos = g.origin;
  g.width = w->Size.x - (w->ScrollbarY ? w->ScrollbarSizes.x : 0);
  g.height = -1;
  g.outer = slot.r;
  PushGroup(g);
  return result;
}

void Layout::EndScroll() {
  State& s = state();
  if (!s.installed || s.groups.empty() || s.groups.back().kind != Group::Kind::Scroll) return;
  Group g = s.groups.back();
  s.groups.pop_back();
  Remember(g);
  CloseImGuiOf(g);
  // The view's natural size when nothing bounds it: its content.
  const float sc = S();
  Measure& view = MeasureOf(g.seed);
  view.size = ImVec2(std::max(g.extent.x - g.pos.x, 20 * sc) + kScrollbarWidth * sc,
                     std::max(g.extent.y - g.pos.y, 20 * sc));
}

// --- reserved rectangles ---

Rect Layout::ReserveRect(std::string_view text, const Style& style, Options options) {
  if (!state().installed) return {};
  Place(NaturalSize(text, style), options);
  return state().lastRect;
}

Rect Layout::LastRect() {
  return state().lastRect;
}

// --- ListClipper ---

ListClipper ListClipper::Begin(int count, float rowHeight) {
  ListClipper clip;
  clip.count = std::max(0, count);
  clip.rowHeight = rowHeight;
  State& s = state();
  if (!s.installed) {
    clip.last = clip.count;
    return clip;
  }
  Group& g = Top();
  clip.id_ = NextId();
  // The pitch the rows really took in the last pass wins over the caller's estimate.
  const Measure* m = PreviousMeasure(clip.id_);
  float pitch = m && m->size.y > 0 ? m->size.y : std::max(1.f, rowHeight * S());
  ImRect visible = ImGui::GetCurrentWindow()->ClipRect;
  int first = static_cast<int>(std::floor((visible.Min.y - g.cursor.y) / pitch));
  int last = static_cast<int>(std::ceil((visible.Max.y - g.cursor.y) / pitch));
  clip.first = ImClamp(first, 0, clip.count);
  clip.last = ImClamp(last, clip.first, clip.count);
  clip.pitch_ = pitch;
  Layout::Space(clip.first * pitch / S());
  clip.start_ = Top().horizontal ? 0 : Top().cursor.y;
  return clip;
}

ListClipper ListClipper::Begin(int count, const std::function<float(int)>& top) {
  ListClipper clip;
  clip.count = std::max(0, count);
  State& s = state();
  if (!s.installed) {
    clip.last = clip.count;
    return clip;
  }
  Group& g = Top();
  clip.id_ = NextId();
  // Where row i starts, pixels below the list's own start.
  auto at = [&](int i) { return (top(i) + kSpacing * static_cast<float>(i)) * S(); };
  const ImRect visible = ImGui::GetCurrentWindow()->ClipRect;
  const float above = visible.Min.y - g.cursor.y, below = visible.Max.y - g.cursor.y;
  // The first row that ends below the top of the view, then the first that starts below it.
  auto search = [&](int lo, int hi, auto&& past) {
    while (lo < hi) {
      const int mid = lo + (hi - lo) / 2;
      if (past(mid))
        hi = mid;
      else
        lo = mid + 1;
    }
    return lo;
  };
  clip.first = search(0, clip.count, [&](int i) { return at(i + 1) > above; });
  clip.last = search(clip.first, clip.count, [&](int i) { return at(i) >= below; });
  const float start = at(clip.first);
  clip.rest_ = (at(clip.count) - at(clip.last)) / S();
  Layout::Space(start / S());
  clip.start_ = Top().horizontal ? 0 : Top().cursor.y;
  return clip;
}

void ListClipper::End(const ListClipper& clip) {
  if (!state().installed || clip.id_ == 0) return;
  if (clip.rest_ >= 0) {
    Layout::Space(clip.rest_);
    return;
  }
  Group& g = Top();
  float pitch = clip.pitch_;
  const int drawn = clip.last - clip.first;
  if (drawn > 0 && g.cursor.y > clip.start_) {
    pitch = (g.cursor.y - clip.start_) / static_cast<float>(drawn);
    MeasureOf(clip.id_).size.y = pitch;
  }
  Layout::Space(static_cast<float>(clip.count - clip.last) * pitch / S());
}

// --- Clipboard ---

}  // namespace gui
