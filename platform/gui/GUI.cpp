// The fixed-position front end (Gui): windows, areas, controls at given rectangles, tints and
// the scale, keyboard focus.
#include "platform/gui/GUI.h"

#include <algorithm>
#include <cstdio>

#include "platform/gui/internal/Controls.h"

namespace gui {

using namespace detail;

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
  // Zero and negative scales become 1, which keeps the division below valid.
  s.scale = uniformScale > 0 ? uniformScale : 1;
  // The pointer is kept in pixels, so the event's position has to follow the scale: pixel 300 at
  // scale 1.5 is unit 200.
  s.event.mousePosition_ = glm::vec2(s.pointer.x, s.pointer.y) / s.scale;
}

// The window's group goes on the stack, the frame and title are drawn, and content then adds its
// controls on top. A DragStrip call inside content leaves its movement in that group, which is
// read back at the end. Before the host is installed, content does not run and rect comes back
// unchanged.
Rect Gui::Window(int id, Rect rect, const std::function<void(int id)>& content,
                 std::string_view title) {
  State& s = state();
  if (!s.installed) return rect;
  const float sc = S();
  char name[32];
  // Named by id alone, so a changing title does not make ImGui see a different window.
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
  // Taken before the push, so it is also the index of the window's own group; the clean-up after
  // content relies on that.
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
  // True only if the window's own group is still on the stack; otherwise the drag stays zero.
  if (static_cast<int>(s.groups.size()) == depth + 1) {
    Group self = s.groups.back();
    s.groups.pop_back();
    Remember(self);
    drag = self.drag;
    CloseImGuiOf(self);
  }
  // The movement is in pixels and is divided by the scale read on entry, so a SetScale inside
  // content does not distort it: 30 pixels at 1.5 move the window by 20 units.
  rect.x += drag.x / sc;
  rect.y += drag.y / sc;
  return rect;
}

void Gui::DragStrip(Rect rect) {
  State& s = state();
  // Searches from the innermost group outwards, so a strip also works from inside rows or regions
  // of the window. Outside a window nothing happens.
  for (int i = static_cast<int>(s.groups.size()) - 1; i >= 0; --i) {
    // A reference, because the movement must reach the group on the stack that Window reads later.
    Group& w = s.groups[static_cast<std::size_t>(i)];
    if (w.kind != Group::Kind::Window) continue;
    const float sc = S();
    ImGuiWindow* win = ImGui::GetCurrentWindow();
    ImVec2 min(w.origin.x + rect.x * sc, w.origin.y + rect.y * sc);
    // Cut off at the right and bottom edges of the ImGui window, so a caller may pass a huge size
    // to cover everything: a strip 10000 wide in a 300-pixel window ends at its edge.
    ImVec2 max(std::min(min.x + rect.width * sc, win->Pos.x + win->Size.x),
               std::min(min.y + rect.height * sc, win->Pos.y + win->Size.y));
    ImRect strip(min, max);
    // Hashed from the window's seed rather than taken from NextId, so the grip survives when the
    // number of controls before it changes.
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
  // The background has to come first, or it would cover the text.
  DrawBackground(r, st, Look::Normal);
  DrawText(r, text, st);
  TraceAdd(TraceItem::Kind::Label, text, r, &st);
}

bool Gui::Button(Rect rect, std::string_view text, const Style* style) {
  if (!state().installed) return false;
  const Style& st = style ? *style : state().skin.button;
  ImRect r = Fixed(rect);
  // Cell both draws the button and decides the press; false means a plain button has no selected
  // state.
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

// With no group open, the region needs an ImGui window of its own. Inside another group it only
// shifts the origin within that group's window, so there is no ImGui window to end.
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
    // The flag keeps a newly appearing area from taking the focus from the window in use.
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
  // Hashes the bytes of the rectangle, so a region that moves or changes size gets a different id.
  g.id = ImHashData(&rect, sizeof rect, g.seed ? g.seed : NextId());
  PushGroup(g);
}

void Gui::EndRegion() {
  State& s = state();
  // Ignores a call without a matching region, and also one made while another kind of group is
  // innermost: that group must be closed first.
  if (s.groups.empty() || s.groups.back().kind != Group::Kind::Area) return;
  // Copied before the pop, which would leave a reference dangling; Remember and CloseImGuiOf still
  // need the values.
  Group g = s.groups.back();
  s.groups.pop_back();
  Remember(g);
  CloseImGuiOf(g);
}

void Gui::NameNextControl(std::string_view name) {
  // Held until Text takes it for the next field; a second call before that replaces the name.
  state().nextControlName.assign(name);
}

std::string Gui::focusedControl() {
  State& s = state();
  if (!s.installed) return {};
  ImGuiID active = ImGui::GetActiveID();
  // Finds only fields that Text has recorded under a name; an active control without one falls
  // through.
  if (active != 0)
    for (const NamedControl& n : s.names)
      if (n.id == active) return n.name;
  // A requested focus is reported before ImGui has applied it, so a caller that has just called
  // Focus already reads the new name.
  if (s.focusPending) return s.focusRequest;
  return {};
}

void Gui::Focus(std::string_view name) {
  State& s = state();
  if (!s.installed) return;
  if (name.empty()) {
    s.focusPending = false;
    s.focusRequest.clear();
    // Clearing takes effect at once, whereas a named request waits until Text draws that field.
    ImGui::ClearActiveID();
    return;
  }
  // Just one request is held, so a later one replaces it. It stays pending for as long as no field
  // of that name becomes active.
  s.focusRequest.assign(name);
  s.focusPending = true;
}

}  // namespace gui
