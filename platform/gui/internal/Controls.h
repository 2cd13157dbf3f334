#pragma once

// Internal to platform/gui: what the controls' sources share. Drawing.cpp measures and draws a
// style, LayoutGroups.cpp places controls in the open groups, Controls.cpp gives them their
// behaviour; the front ends (GUI.cpp, Layout.cpp, ListClipper.cpp) are built from these.

#include <cfloat>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/internal/GuiState.h"

namespace gui::detail {

// --- metrics and drawing (Drawing.cpp) ---

// Look of one style, in units.
struct Metrics {
  ImVec4 padding;  // left, top, right, bottom
  ImVec4 background;
  bool frame;
};

enum class Look { Normal, Hover, Active, On };

Metrics MetricsOf(const Style& style);

inline ImVec4 Mul(ImVec4 a, glm::vec4 b) {
  return ImVec4(a.x * b.r, a.y * b.g, a.z * b.b, a.w * b.a);
}
inline ImVec4 ToIm(glm::vec4 v) {
  return ImVec4(v.r, v.g, v.b, v.a);
}
inline ImU32 U32(ImVec4 c) {
  return ImGui::ColorConvertFloat4ToU32(ImVec4(ImClamp(c.x, 0.f, 1.f), ImClamp(c.y, 0.f, 1.f),
                                               ImClamp(c.z, 0.f, 1.f), ImClamp(c.w, 0.f, 1.f)));
}
// Pixels per unit.
inline float S() {
  return state().scale;
}
inline ImDrawList* List() {
  return ImGui::GetWindowDrawList();
}
inline bool Repaint() {
  return state().event.type() == EventType::Repaint;
}

float FontPixels(const Style& style);
ImVec4 PaddingPixels(const Style& style);
bool IsToggleStyle(const Style& style);
// Natural size of a text control, pixels.
ImVec2 NaturalSize(std::string_view text, const Style& style);
void DrawBackground(const ImRect& r, const Style& style, Look look);
void DrawText(const ImRect& r, std::string_view text, const Style& style);
// A check box at the left of a toggle-styled control, its text after it.
void DrawToggleLook(const ImRect& r, std::string_view text, const Style& style, bool on,
                    bool hovered);
// Records what the Repaint pass drew, when the trace is on (Trace.cpp).
void TraceAdd(TraceItem::Kind kind, std::string_view text, const ImRect& r, const Style* style,
              bool on = false, int selected = -1, float value = 0);

// --- layout groups (LayoutGroups.cpp) ---

inline Group& Stack(int i) {
  return state().groups[static_cast<std::size_t>(i)];
}
inline float Spacing() {
  return kSpacing * S();
}

void PushRootWindow(const char* name, ImVec2 pos, ImVec2 size, ImGuiWindowFlags flags);
Group& PushGroup(Group g);
// The group controls go into; outside any, the screen.
Group& Top();
ImGuiID NextId();
void CloseImGuiOf(const Group& g);
const Measure* PreviousMeasure(ImGuiID id);
Measure& MeasureOf(ImGuiID id);

// Layout options in pixels; -1 (and the defaults of the limits): not given.
struct OptionSet {
  float w = -1, h = -1;
  float minW = 0, maxW = FLT_MAX, minH = 0, maxH = FLT_MAX;
  int expandW = -1, expandH = -1;
};
OptionSet Read(Options options);

struct Slot {
  ImRect r;
  bool expandW = false, expandH = false;  // as sized, along each axis
  bool fixedW = false, fixedH = false;
};

// Space that an expanding control gets along the group's main axis, from the last pass; -1
// before the group was measured.
float Share(const Group& g);
// `group`: the control is a layout group, whose width in a vertical group is that group's own
// (its last size would keep a row that once overflowed as wide for good).
Slot Allot(Group& g, ImVec2 natural, Options options, bool expandW, bool expandH,
           bool group = false);
void Commit(Group& g, const Slot& s);
ImRect Place(ImVec2 natural, Options options, bool expandW = true, bool expandH = false);
// A fixed-position rectangle of the current space, in pixels.
ImRect Fixed(Rect r);
void BeginLayoutGroup(bool horizontal, const Style* style, Options options);
// What the group measured, for the next pass to share out the space.
Measure& Remember(const Group& g);
void EndLayoutGroup(bool horizontal);

// --- controls (Controls.cpp) ---

// A pressable rectangle. The control that holds the pointer stays alive across passes even when
// it is not laid out again (ImGui would drop it otherwise).
bool Behave(const ImRect& r, ImGuiID id, bool* hovered, bool* held);
// Buttons of toolbars and grids: one cell, true when clicked in this pass.
bool Cell(const ImRect& r, std::string_view text, const Style& style, bool on);
int ButtonGrid(int selected, const std::vector<std::string>& texts, int xCount, const Style& style,
               Options options, TraceItem::Kind kind);
// A text field or area; gives the text as edited in this pass.
std::string Text(std::string_view text, Options options, bool multiline);

}  // namespace gui::detail
