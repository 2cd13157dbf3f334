#pragma once

#include <string>
#include <vector>

#include "debug/pages/DebugInfomationPanel.h"
#include "platform/device/Sensors.h"

namespace RJFramework {

// "Infomation/Input/Acceleration": the accelerometer and this frame's events.
class DebugAccelerationInputInfomationPanel : public DebugInfomationPanel {
 public:
  // "{acceleration}, {deltaTime}".
  static std::string GetAccelerationEventString(const device::AccelerationEvent& event);
  // Every event so, joined by "; ".
  static std::string GetAccelerationEventsString(
      const std::vector<device::AccelerationEvent>& events);

 protected:
  void DrawContent() override;
};

}  // namespace RJFramework
