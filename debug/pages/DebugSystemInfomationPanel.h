#pragma once

#include <string>

#include "debug/pages/DebugInfomationPanel.h"
#include "platform/device/SystemInfo.h"

namespace RJFramework {

// "Infomation/System": the machine, its battery and its facilities.
class DebugSystemInfomationPanel : public DebugInfomationPanel {
 public:
  // "Unavailable" below zero, else the whole percentage ("57%").
  static std::string GetBatteryLevelString(float batteryLevel);

 protected:
  void DrawContent() override;
};

}  // namespace RJFramework
