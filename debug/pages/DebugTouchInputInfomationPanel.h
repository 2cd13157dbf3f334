#pragma once

#include <string>
#include <vector>

#include "debug/pages/DebugInfomationPanel.h"
#include "platform/device/InputInfo.h"

namespace RJFramework {

// "Infomation/Input/Touch": the touch screen and the current touches.
class DebugTouchInputInfomationPanel : public DebugInfomationPanel {
 public:
  // "{position}, {deltaPosition}, {rawPosition}, {pressure}, {phase}".
  static std::string GetTouchString(const device::Touch& touch);
  // Every touch so, joined by "; " (empty without touches).
  static std::string GetTouchesString(const std::vector<device::Touch>& touches);

 protected:
  void DrawContent() override;
};

}  // namespace RJFramework
