#pragma once

#include <string>
#include <vector>

#include "debug/pages/DebugInfomationPanel.h"
#include "platform/gfx/Display.h"

namespace RJFramework {

// "Infomation/Screen": size, density, orientation and the display's modes.
class DebugScreenInfomationPanel : public DebugInfomationPanel {
 public:
  // "{width} x {height} @ {refreshRate}Hz".
  static std::string GetResolutionString(const gfx::Resolution& resolution);
  // Every mode so, joined by "; ".
  static std::string GetResolutionsString(const std::vector<gfx::Resolution>& resolutions);
  // "Never Sleep" for -1, "System Setting" for -2, else the seconds.
  static std::string GetSleepTimeoutDescription(int sleepTimeout);

 protected:
  void DrawContent() override;
};

}  // namespace RJFramework
