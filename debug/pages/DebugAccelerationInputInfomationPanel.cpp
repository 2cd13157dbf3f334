#include "debug/pages/DebugAccelerationInputInfomationPanel.h"

namespace RJFramework {

using device::Sensors;

std::string DebugAccelerationInputInfomationPanel::GetAccelerationEventString(
    const device::AccelerationEvent& event) {
  return Text(event.acceleration) + ", " + Text(event.deltaTime);
}

std::string DebugAccelerationInputInfomationPanel::GetAccelerationEventsString(
    const std::vector<device::AccelerationEvent>& events) {
  return Joined(events, GetAccelerationEventString);
}

void DebugAccelerationInputInfomationPanel::DrawContent() {
  const std::vector<device::AccelerationEvent>& events = Sensors::accelerationEvents();
  BeginPage("<b>Input Acceleration Information</b>");
  Row("Acceleration:", Sensors::acceleration());
  Row("Acceleration Event Count:", static_cast<int>(events.size()));
  Row("Acceleration Events:", GetAccelerationEventsString(events));
  EndBox();
}

}  // namespace RJFramework
