// The automatic-layout front end (Layout): controls placed one after another in rows, columns
// and scroll views.
#include <algorithm>

#include "platform/gui/internal/Controls.h"

namespace gui {

using namespace detail;

void Layout::Label(std::string_view text, Options options) {
  Label(text, state().skin.label, options);
}

void Layout::Label(std::string_view text, const Style& style, Options options) {
  if (!state().installed) return;
  // Place claims the slot and moves the group's cursor, so it is called exactly once per control;
  // background, text and trace all share the returned rectangle.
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

// Keeps no state: the caller must store the result and pass it in next time. The cell is drawn
// with the old value while the trace and the result carry the flipped one.
bool Layout::Toggle(bool value, std::string_view text, const Style& style, Options options) {
  if (!state().installed) return value;
  ImRect r = Place(NaturalSize(text, style), options);
  if (Cell(r, text, style, value)) value = !value;
  TraceAdd(TraceItem::Kind::Toggle, text, r, &style, value);
  return value;
}

int Layout::Toolbar(int selected, const std::vector<std::string>& texts, Options options) {
  if (!state().installed) return selected;
  // One column per text makes a single row. The minimum of 1 keeps an empty list from asking for
  // zero columns.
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

// Returns the value to keep, changed only while the thumb is held. At scale 1 a slider 110 wide
// has a travel of 100; a pointer 55 from its left edge gives (55 - 5) / 100 = 0.5, which is 5 on a
// range of 0 to 10.
float Layout::Slider(float value, float leftValue, float rightValue, Options options) {
  State& s = state();
  if (!s.installed) return value;
  const float sc = S();
  ImRect r = Place(ImVec2(20 * sc, NaturalSize("", s.skin.label).y), options);
  ImGuiID id = NextId();
  bool hovered = false, held = false;
  Behave(r, id, &hovered, &held);
  const float thumb = 10 * sc;
  // At least 1, because the pointer offset is divided by it even when the slider is no wider than
  // its thumb.
  const float travel = std::max(1.f, r.GetWidth() - thumb);
  // Once the event is marked Used, a held slider leaves the value alone.
  if (held && state().event.type() != EventType::Used) {
    float t = ImClamp((ImGui::GetIO().MousePos.x - r.Min.x - thumb * 0.5f) / travel, 0.f, 1.f);
    value = leftValue + t * (rightValue - leftValue);
  }
  const float span = rightValue - leftValue;
  // Equal ends would divide by zero, so the thumb rests at the left. Reversed ends work: from 10
  // to 0, a value of 7.5 gives -2.5 / -10 = 0.25. The clamp affects only the thumb; a value
  // outside the range is returned as it came unless the slider is held.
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

// Moves along the group's main axis only. The distance counts as fixed size, so expanding
// neighbours get less, but count stays the same and no extra spacing is charged for it. A space of
// 8 at scale 2 moves the cursor by 16.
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
  // Controls are placed with the group's own cursor, so ImGui must be told how far the content
  // reaches; a scroll view takes its scroll range from this.
  if (ImGuiWindow* w = ImGui::GetCurrentWindow())
    w->DC.CursorMaxPos = ImMax(w->DC.CursorMaxPos, g.cursor);
}

// An empty slot that expands along the main axis, so it takes one share of the free space. Where
// the group has no share to give, it takes nothing.
void Layout::Stretch() {
  if (!state().installed) return;
  Group& g = Top();
  Slot s = Allot(g, ImVec2(0, 0), {}, g.horizontal, !g.horizontal);
  Commit(g, s);
  // Commit added spacing and a count as for a real control. Both are undone, otherwise Share would
  // subtract a gap that is not there.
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

// Takes and returns positions in unscaled units, while ImGui scrolls in pixels. The caller passes
// the result back in the next pass.
glm::vec2 Layout::BeginScroll(glm::vec2 scrollPosition, Options options) {
  State& s = state();
  if (!s.installed) return scrollPosition;
  Group& parent = Top();
  ImGuiID id = NextId();
  Measure& m = MeasureOf(id);
  const float sc = S();
  // The height EndScroll measured last time, or 100 units before the first measurement.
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
    // With a room of 400, content of 900 gives a view of 400 and content of 250 one of 250; the
    // height limits in the options apply last.
    slot.r.Max.y = slot.r.Min.y + ImClamp(std::min(content, std::max(0.f, room)), o.minH, o.maxH);
  }
  Commit(parent, slot);
  // Only a position that differs from the last result is forced on ImGui. Setting it every time
  // could undo wheel or scrollbar movement that ImGui applied itself.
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
  // The content is measured under its own id, because the view's id already holds the view's size
  // and last scroll position.
  g.id = ImHashStr("content", 0, id);
  g.seed = id;
  // A negative root makes PushGroup treat the view as a root with its own id counter, so adding
  // controls inside it does not shift the ids of those outside.
  g.root = -1;
  g.endsImGuiWindow = true;
  // The origin moves against the scroll: a window at 100 scrolled by 30 starts its content at 70.
  g.origin = ImVec2(w->Pos.x - w->Scroll.x, w->Pos.y - w->Scroll.y);
  g.pos = g.origin;
  g.width = w->Size.x - (w->ScrollbarY ? w->ScrollbarSizes.x : 0);
  // Negative means unbounded, so nothing inside can expand to a height.
  g.height = -1;
  g.outer = slot.r;
  PushGroup(g);
  return result;
}

// Acts only when the scroll view is the innermost group, so rows and columns opened inside it must
// be ended first.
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
  // The floor of 20 units keeps an empty view's height above zero, which BeginScroll would take
  // for unmeasured and replace with 100.
  view.size = ImVec2(std::max(g.extent.x - g.pos.x, 20 * sc) + kScrollbarWidth * sc,
                     std::max(g.extent.y - g.pos.y, 20 * sc));
}

// --- reserved rectangles ---

Rect Layout::ReserveRect(std::string_view text, const Style& style, Options options) {
  if (!state().installed) return {};
  Place(NaturalSize(text, style), options);
  // Commit has just stored this slot relative to the group's origin and in unscaled units, unlike
  // the pixel rectangle Place returns.
  return state().lastRect;
}

Rect Layout::LastRect() {
  return state().lastRect;
}

}  // namespace gui
