#pragma once

#include <string>
#include <vector>

#include "platform/gui/GUI.h"

namespace gui {

// What the GUI drew in the last Repaint pass, control by control, for tests: a page test reads
// its rows as (kind, text) pairs. Off unless a test switches it on; texts are as given (rich
// text tags included), rectangles in pixels.
struct TraceItem {
  enum class Kind {
    Window,
    Label,
    Button,
    Toggle,
    Toolbar,
    Grid,
    Slider,
    TextField,
    TextArea,
    Box,
    Space
  };
  Kind kind;
  std::string text;   // for toolbars and grids: the captions joined by '|'
  Rect rect;          // pixels, top-left origin
  bool on = false;    // toggles: the value; toolbars and grids: unused
  int selected = -1;  // toolbars and grids: the selected index
  std::string style;  // the style's name
  float value = 0;    // sliders: the value returned
};

class Trace {
 public:
  static void SetEnabled(bool on);
  static bool enabled();
  static const std::vector<TraceItem>& items();  // the last Repaint pass
  static void Clear();
};

}  // namespace gui
