#pragma once

// What the information pages share: the title line over a "box" group, the Enable / Disable
// buttons of the sensor pages, and the value texts. A page reads every value while it draws;
// nothing is kept between passes.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "debug/window/GUIPanel.h"

namespace RJFramework {

class DebugInfomationPanel : public GUIScrollPanel {
 public:
  static constexpr float SWITCH_BUTTON_HEIGHT = 30;

  // "True" / "False".
  static std::string Text(bool value);
  static std::string Text(int value);
  static std::string Text(long value);
  // The shortest decimal text that reads back as the same number.
  static std::string Text(float value);
  static std::string Text(double value);
  // "(x.xx, y.yy)" and "(x.xx, y.yy, z.zz)".
  static std::string Text(glm::vec2 value);
  static std::string Text(glm::vec3 value);
  static std::string Text(std::string_view value) { return std::string(value); }
  static std::string Text(const char* value) { return value; }

  void OnGUI() override;

 protected:
  // The bold title (or heading) label, then the opened "box" group of the rows.
  static void BeginPage(std::string_view title);
  static void BeginBox();
  static void EndBox();
  template <class T>
  void Row(std::string_view label, const T& value) {
    DrawItem(label, Text(value), TitleWidth(label));
  }
  // The title column's width for `title`: as wide as the page's widest title at the label's
  // font size (that of the last pass, and of this one so far), at least TITLE_WIDTH, so that
  // no title runs into its value.
  float TitleWidth(std::string_view title);
  // "Enable" and "Disable" side by side; a press calls `set` with true or false.
  static void SwitchButtons(const std::function<void(bool)>& set);
  // Each item's text, joined by "; ".
  template <class T, class F>
  static std::string Joined(const std::vector<T>& items, F text) {
    std::string out;
    for (const T& item : items) {
      if (!out.empty()) out += "; ";
      out += text(item);
    }
    return out;
  }

 private:
  float m_TitleWidth = 0;      // the widest title of the last pass
  float m_PassTitleWidth = 0;  // ... and of this pass so far
};

}  // namespace RJFramework
