#pragma once

// The engine's immediate-mode GUI, as the debug window and the developer tools use it.
//
// Components draw in Component::OnGui. Once a GUI host runs (GuiHost::Install), the engine runs
// OnGui of every live component several times a frame, once per GUI event: a Layout pass, one
// pass per input event of the frame (pointer down/up/drag, key down/up), then a Repaint pass,
// after which the host draws what was laid out over the frame (pipeline and UI included).
// Event::current() tells which pass runs. Controls answer their clicks in the pass of the event
// that completes them, as the engine's own GUI does; a caller never needs to look at the event.
//
// Coordinates are GUI units, origin at the top left, y down; Gui::scale() scales them to
// pixels (the debug window lays out a virtual screen 720 units high). The scale is uniform and
// applies to every control drawn after SetScale; each component's OnGui starts at 1 with a
// white tint, as the engine's does. Fixed-position rectangles are relative to the innermost
// window, area or scroll view content.
//
// Layout: controls and groups stretch to the width they are given; in a horizontal group the
// stretching ones share what the fixed ones and spaces leave (as measured in the pass before),
// narrower than their text if need be, so that the row fits. Scroll views fill the height that
// bounds them; drawn straight on the screen (no window or area), an unsized one is as tall as
// its content, at most the rest of the screen. Controls sit kSpacing (4) units apart.
//
// A style draws as the skin style of its `name` ("button" frames, "box" panels, "toggle" check
// boxes, "label" plain text), so a copy of a skin style keeps its look.
//
// Texts of labels, buttons, toggles and captions are rich text: <b>...</b>,
// <color=#RRGGBB>...</color>, <color=#RRGGBBAA>...</color> and named colours
// (<color=yellow>...</color>), nested. Any character, CJK included, draws from the shell's
// face ("Font/simhei"); glyphs are added to the atlas as they first appear.
//
// Built on Dear ImGui; nothing of it shows through this header.

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/engine/Application.h"  // engine::Rect
#include "platform/engine/Input.h"        // engine::KeyCode

namespace gfx {
class Texture2D;
}

namespace gui {

using engine::Rect;

enum class EventType {
  Layout,
  MouseDown,
  MouseUp,
  MouseDrag,
  KeyDown,
  KeyUp,
  ScrollWheel,
  Repaint,
  Used
};

using KeyCode = engine::KeyCode;

// The event of the pass that runs now.
class Event {
 public:
  static const Event& current();
  EventType type() const { return type_; }
  KeyCode keyCode() const { return keyCode_; }
  glm::vec2 mousePosition() const { return mousePosition_; }  // GUI units
  // Marks the event as handled; later controls in this pass ignore it.
  void Use() const;

  EventType type_ = EventType::Layout;
  KeyCode keyCode_ = KeyCode::None;
  glm::vec2 mousePosition_{0, 0};
};

enum class Align { TopLeft, TopCenter, TopRight, MiddleLeft, MiddleCenter, MiddleRight };

struct StyleState {
  // Drawn behind the control, tinted by Gui::backgroundTint(); nullptr draws the style's own
  // frame (buttons, boxes, toggles) or nothing (labels).
  const gfx::Texture2D* background = nullptr;
  glm::vec4 textColor{1, 1, 1, 1};
};

struct Style {
  std::string name;
  StyleState normal;
  int fontSize = 0;  // 0: the skin's default size
  Align alignment = Align::TopLeft;
  bool wordWrap = false;

  // Size that a text needs in this style (GUI units, padding included).
  glm::vec2 CalcSize(std::string_view text) const;
  // Height that a text needs at `width` (wrapping when wordWrap is on).
  float CalcHeight(std::string_view text, float width) const;
};

// The shared default skin. Styles by name: "label", "button", "box", "toggle", "textfield",
// "textarea", "window".
class Skin {
 public:
  Style label, button, box, toggle, textField, textArea, window;
  // nullptr for an unknown name.
  Style* FindStyle(std::string_view name);
};

// Width, height and expansion of one control in a layout.
struct LayoutOption {
  enum class Kind {
    Width,
    Height,
    MinWidth,
    MaxWidth,
    MinHeight,
    MaxHeight,
    ExpandWidth,
    ExpandHeight
  };
  Kind kind;
  float value;
};
using Options = std::initializer_list<LayoutOption>;

// Fixed-position controls.
class Gui {
 public:
  static Skin& skin();

  // Tint of everything drawn after it; background tint of buttons, boxes and style backgrounds.
  static glm::vec4 tint();
  static void SetTint(glm::vec4 c);
  static glm::vec4 backgroundTint();
  static void SetBackgroundTint(glm::vec4 c);

  // Uniform scale from GUI units to pixels (the only transform the host supports).
  static float scale();
  static void SetScale(float uniformScale);

  // A window: draws `content` inside `rect` and returns the rectangle moved by a drag of its
  // drag strip (see DragStrip). `id` tells windows apart across passes.
  static Rect Window(int id, Rect rect, const std::function<void(int id)>& content,
                     std::string_view title);
  // Inside a window's content: dragging within `rect` (window-relative) moves the window.
  static void DragStrip(Rect rect);

  static void Label(Rect rect, std::string_view text, const Style* style = nullptr);
  static bool Button(Rect rect, std::string_view text, const Style* style = nullptr);
  static void Box(Rect rect, std::string_view text, const Style* style = nullptr);

  // A region placed at `rect` in which Layout lays out.
  static void BeginRegion(Rect rect);
  static void EndRegion();

  // Keyboard focus by control name: the next control drawn takes the name.
  static void NameNextControl(std::string_view name);
  static std::string focusedControl();
  // "" takes the focus away from every control.
  static void Focus(std::string_view name);
};

// Automatically laid-out controls, one after the other in the current group.
class Layout {
 public:
  static LayoutOption Width(float w) { return {LayoutOption::Kind::Width, w}; }
  static LayoutOption Height(float h) { return {LayoutOption::Kind::Height, h}; }
  static LayoutOption MinWidth(float w) { return {LayoutOption::Kind::MinWidth, w}; }
  static LayoutOption MaxWidth(float w) { return {LayoutOption::Kind::MaxWidth, w}; }
  static LayoutOption MinHeight(float h) { return {LayoutOption::Kind::MinHeight, h}; }
  static LayoutOption MaxHeight(float h) { return {LayoutOption::Kind::MaxHeight, h}; }
  static LayoutOption ExpandWidth(bool e) {
    return {LayoutOption::Kind::ExpandWidth, e ? 1.f : 0.f};
  }
  static LayoutOption ExpandHeight(bool e) {
    return {LayoutOption::Kind::ExpandHeight, e ? 1.f : 0.f};
  }

  static void Label(std::string_view text, Options options = {});
  static void Label(std::string_view text, const Style& style, Options options = {});
  static bool Button(std::string_view text, Options options = {});
  static bool Button(std::string_view text, const Style& style, Options options = {});
  static void Box(std::string_view text, Options options = {});
  // Returns the new value; a click flips it.
  static bool Toggle(bool value, std::string_view text, Options options = {});
  static bool Toggle(bool value, std::string_view text, const Style& style, Options options = {});
  // One row of buttons; returns the selected index (a click selects another).
  static int Toolbar(int selected, const std::vector<std::string>& texts, Options options = {});
  // Buttons in rows of `xCount`; returns the selected index.
  static int Grid(int selected, const std::vector<std::string>& texts, int xCount,
                  Options options = {});
  static int Grid(int selected, const std::vector<std::string>& texts, int xCount,
                  const Style& style, Options options = {});
  static float Slider(float value, float leftValue, float rightValue, Options options = {});
  // Single-line and multi-line text fields; return the edited text.
  static std::string TextField(std::string_view text, Options options = {});
  static std::string TextArea(std::string_view text, Options options = {});

  static void Space(float pixels);
  static void Stretch();

  static void BeginRow(Options options = {});
  static void BeginRow(const Style& style, Options options = {});
  static void EndRow();
  static void BeginColumn(Options options = {});
  static void BeginColumn(const Style& style, Options options = {});
  static void EndColumn();

  // A scrolling region; returns the scroll position after this pass's input.
  static glm::vec2 BeginScroll(glm::vec2 scrollPosition, Options options = {});
  static void EndScroll();

  // Reserves a rectangle in the current layout big enough for `text` in `style`.
  static Rect ReserveRect(std::string_view text, const Style& style, Options options = {});
  // The rectangle of the last control drawn (valid in every pass).
  static Rect LastRect();
};

// Long lists inside a scroll view: only the rows that can be seen are laid out. The space of
// the rows before and after is reserved, so the scroll range is that of all rows.
//   auto clip = ListClipper::Begin(count, rowHeight);
//   for (int i = clip.first; i < clip.last; ++i) DrawRow(i);
//   ListClipper::End(clip);
// `rowHeight` (units) is a first estimate of the distance from one row's top to the next; from
// the next pass on the clipper uses the distance the drawn rows really took (spacing included).
// Rows are expected to be of one height. Outside a GUI pass every row is "visible".
//
// Rows of several heights: `top(i)` is the height (units) of the rows before row i, without the
// spacing between rows, which the clipper adds; it is asked for i from 0 to count (the whole
// list), must not decrease, and is called only a few dozen times a pass (a halving search).
struct ListClipper {
  int count = 0;
  float rowHeight = 0;
  int first = 0;
  int last = 0;
  static ListClipper Begin(int count, float rowHeight);
  static ListClipper Begin(int count, const std::function<float(int)>& top);
  static void End(const ListClipper& clip);

  // Internal to the host.
  unsigned id_ = 0;
  float pitch_ = 0;
  float start_ = 0;
  float rest_ = -1;  // rows of several heights: the space after the last drawn row, units
};

class Clipboard {
 public:
  // The system clipboard (headless: a process-wide text).
  static std::string Get();
  static void Set(std::string_view text);
};

}  // namespace gui
