#pragma once

// Internal to platform/gui: the state that the controls (internal/Controls.h), the rich-text
// printer and the host (internal/Host.h) share. Only these sources include ImGui.

#include <imgui.h>
#include <imgui_internal.h>

#include <bitset>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gui/GUI.h"
#include "platform/gui/Trace.h"

namespace gui::detail {

constexpr float kDefaultFontSize = 14;  // units, for styles with fontSize 0
constexpr float kSpacing = 4;           // units between two controls of a group
constexpr float kScrollbarWidth = 12;   // units

// One open layout group. Everything in pixels, top-left origin.
struct Group {
  enum class Kind { Screen, Window, Area, Scroll, Vertical, Horizontal };
  Kind kind = Kind::Vertical;
  bool horizontal = false;
  ImGuiID id = 0;
  ImVec2 origin;      // where fixed-position rectangles of this space start
  ImVec2 pos;         // top-left of the content box
  float width = 0;    // content width given to the group
  float height = -1;  // content height given to the group; -1: unbounded
  ImVec2 cursor;      // where the next control goes
  ImVec2 extent;      // bottom-right of what was placed so far
  ImRect outer;       // the group's rectangle in its parent (with padding)
  ImVec4 padding;     // left, top, right, bottom
  bool expandWidth = false, expandHeight = false;  // as the parent sized it
  bool fixedWidth = false, fixedHeight = false;
  // Measured this pass along the main axis: size of fixed controls, number of expanding ones.
  float fixedMain = 0;
  int expanding = 0;
  int count = 0;
  bool childExpandsCross = false;  // a control wants the whole cross axis
  bool childExpandsMain = false;
  // Roots (Screen, Window, Area, Scroll) number their controls for ImGui ids.
  ImGuiID seed = 0;
  unsigned counter = 0;
  int root = -1;  // index of the root group in the stack
  // Window: the drag of its strip in this pass (pixels).
  ImVec2 drag{0, 0};
  bool endsImGuiWindow = false;  // Screen/Window/Area: ImGui::End; Scroll: ImGui::EndChild
};

// What a group measured in its last pass, so that the next pass can share out the space.
struct Measure {
  float fixedMain = 0;
  int expanding = 0;
  int count = 0;
  bool childExpandsCross = false;
  bool childExpandsMain = false;
  ImVec2 size{0, 0};                         // outer size
  float lastScrollX = -1, lastScrollY = -1;  // scroll views: what the last pass returned
};

struct NamedControl {
  std::string name;
  ImGuiID id = 0;
};

struct State {
  bool installed = false;
  Event event;
  ImVec2 pointer{0, 0};  // pixels, top-left origin
  float scale = 1;
  glm::vec4 color{1, 1, 1, 1};
  glm::vec4 backgroundColor{1, 1, 1, 1};
  Skin skin;
  std::vector<Group> groups;
  std::unordered_map<ImGuiID, Measure> measures;
  int component = 0;  // ordinal of the component whose OnGui runs, for the screen's ids
  int areaCounter = 0;
  Rect lastRect;
  std::string nextControlName;
  std::string currentControlName;   // the name the text field being drawn took
  std::vector<NamedControl> names;  // last id seen per control name
  std::string focusRequest;
  bool focusPending = false;
  std::string clipboard;
  std::vector<TraceItem> trace;
  bool traceOn = false;
  // Glyphs asked for that the atlas lacks; the host adds them before the next frame.
  std::bitset<65536> asked;
  std::vector<ImWchar> missing;  // not ImVector: its copy of an empty one is a memcpy from null
  float largestTextPixels = 0;   // the biggest text drawn this frame, for the atlas size
};

State& state();

// Starts a pass of the given event; EndPass closes everything left open.
void BeginPass(EventType type);
void EndPass();
// Before each component's OnGui: no open group, white tint, unit scale.
void BeginComponent();
void UnwindAll();

// Rich text: size of `text` at `fontSize` pixels (wrapping at `wrapWidth` > 0) and drawing.
ImVec2 MeasureRich(std::string_view text, float fontSize, float wrapWidth);
// Draws inside `box` (pixels) with the anchor; `tint` multiplies every run's colour.
void DrawRich(ImDrawList* list, std::string_view text, float fontSize, const ImRect& box,
              Align anchor, bool wrap, ImVec4 baseColor, ImVec4 tint);

}  // namespace gui::detail
