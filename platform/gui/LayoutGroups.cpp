// Layout groups: where each control goes in the open rows, columns, windows, areas and scroll
// views, and what each group measured for the next pass.
#include <algorithm>

#include "platform/gui/internal/Controls.h"

namespace gui::detail {

// Opens a window that must be matched by ImGui::End; Top arranges that by setting endsImGuiWindow,
// which CloseImGuiOf checks.
void PushRootWindow(const char* name, ImVec2 pos, ImVec2 size, ImGuiWindowFlags flags) {
  ImGui::SetNextWindowPos(pos);
  ImGui::SetNextWindowSize(size);
  ImGui::Begin(name, nullptr,
               flags | ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoBackground);
}

// The caller sets pos first, as cursor and extent start from it. A negative root makes the group
// its own root, at the index it is about to occupy; nested rows and columns pass their parent's
// root instead.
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

Group& Top() {
  State& s = state();
  // The screen group is opened on first need, so a caller that places nothing gets no window.
  if (s.groups.empty()) {
    ImGuiIO& io = ImGui::GetIO();
    PushRootWindow("##gui.screen", ImVec2(0, 0), io.DisplaySize,
                   ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoFocusOnAppearing);
    Group g;
    g.kind = Group::Kind::Screen;
    g.origin = g.pos = ImVec2(0, 0);
    g.width = io.DisplaySize.x;
    g.height = io.DisplaySize.y;
    // Hashing s.component gives each component its own sequence of ids, though they draw into a
    // window of the same name.
    g.seed = ImHashData(&s.component, sizeof s.component, 0x5C4EE17u);
    g.id = ImHashStr("content", 0, g.seed);
    g.endsImGuiWindow = true;
    PushGroup(g);
  }
  return s.groups.back();
}

// An id is the root's seed hashed with a running number, so it depends on call order alone. A
// control added before others in the same root shifts their ids, and with them their measures and
// held state. Labels take no number.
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

// Unlike MeasureOf, this adds no entry; null means the id has no stored measure yet.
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

// Sizes come out in pixels. When an option is given twice, the later one wins.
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
        // Stored as 0 or 1 while Allot reads a negative as not given, so an explicit false can
        // override the caller's default.
        o.expandW = opt.value != 0;
        break;
      case K::ExpandHeight:
        o.expandH = opt.value != 0;
        break;
    }
  }
  return o;
}

// The main-axis size for each expanding child, from the last measured counts. With 400 available,
// 100 fixed, 3 children, 2 of them expanding, and a spacing of 4, it is (400 - 100 - 8) / 2 = 146.
// It is -1 when there is no measure, nothing expands or the axis is unbounded, and 0 when the
// fixed children already overflow.
float Share(const Group& g) {
  const Measure* m = PreviousMeasure(g.id);
  const float avail = g.horizontal ? g.width : g.height;
  if (!m || m->expanding == 0 || avail < 0) return -1;
  float free = avail - m->fixedMain - Spacing() * static_cast<float>(std::max(0, m->count - 1));
  return std::max(0.f, free / static_cast<float>(m->expanding));
}

// Works out a slot without moving the cursor; Commit does that. A fixed size beats an expand
// option, which beats the caller's default.
Slot Allot(Group& g, ImVec2 natural, Options options, bool expandW, bool expandH, bool group) {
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
    // A group's natural width is what it measured last time, when its children may have filled it.
    // Taking the larger of the two would keep it from ever narrowing again.
    if (expandW) w = group ? g.width : std::max(w, g.width);
    // A Share of -1 is harmless here, as the natural height wins.
    if (expandH && g.height >= 0) h = std::max(h, Share(g));
  }
  // The limits come last and so also bind fixed and shared sizes.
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
  // An expanding child's size stays out of fixedMain. Counting it would leave no free space to
  // share in the next pass.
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
  // Relative to the origin and unscaled: a slot at 130 pixels with its origin at 100 and a scale
  // of 2 gives 15.
  state().lastRect = Rect{(s.r.Min.x - g.origin.x) / S(), (s.r.Min.y - g.origin.y) / S(),
                          s.r.GetWidth() / S(), s.r.GetHeight() / S()};
}

ImRect Place(ImVec2 natural, Options options, bool expandW, bool expandH) {
  Group& g = Top();
  Slot s = Allot(g, natural, options, expandW, expandH);
  Commit(g, s);
  return s.r;
}

// Leaves cursor, extent and counts alone, so automatic controls are laid out as if this rectangle
// were not there.
ImRect Fixed(Rect r) {
  Group& g = Top();
  const float s = S();
  ImVec2 min(g.origin.x + r.x * s, g.origin.y + r.y * s);
  ImRect out(min, ImVec2(min.x + r.width * s, min.y + r.height * s));
  state().lastRect = r;
  return out;
}

// Allots the group's slot but does not commit it: the final height is known only after the
// contents, so EndLayoutGroup commits. Until then the parent's cursor stays at the group's start.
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
  // Sharing the parent's root and origin keeps one id sequence and one coordinate base across
  // nested rows and columns.
  g.root = parent.root;
  g.origin = parent.origin;
  g.outer = slot.r;
  g.padding = style ? PaddingPixels(*style) : ImVec4(0, 0, 0, 0);
  g.pos = ImVec2(slot.r.Min.x + g.padding.x, slot.r.Min.y + g.padding.y);
  g.width = slot.r.GetWidth() - g.padding.x - g.padding.z;
  const bool boundedH = slot.fixedH || (slot.expandH && parent.height >= 0);
  // Without a bound the height is -1, and children cannot expand vertically.
  g.height = boundedH ? slot.r.GetHeight() - g.padding.y - g.padding.w : -1;
  g.expandWidth = slot.expandW;
  g.expandHeight = slot.expandH;
  g.fixedWidth = slot.fixedW;
  g.fixedHeight = slot.fixedH;
  if (style) {
    // The background has to be drawn before the contents, so an unbounded group uses the height
    // measured last time.
    ImRect box(slot.r.Min,
               ImVec2(slot.r.Max.x, slot.r.Min.y + std::max(slot.r.GetHeight(), natural.y)));
    if (boundedH) box.Max.y = slot.r.Max.y;
    DrawBackground(box, *style, Look::Normal);
    TraceAdd(TraceItem::Kind::Box, "", box, style);
  }
  PushGroup(g);
}

// Leaves size to the callers: EndLayoutGroup stores it under this same id, EndScroll under the
// view's.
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
  // A copy, because pop_back destroys the element.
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
  // A bounded group occupies its slot's height even when its contents are taller; otherwise it is
  // as tall as what was placed in it.
  float h = (g.height >= 0 || g.fixedHeight) ? g.outer.GetHeight() : outer.y;
  slot.r = ImRect(g.outer.Min, ImVec2(g.outer.Min.x + w, g.outer.Min.y + h));
  Commit(parent, slot);
}

}  // namespace gui::detail
